/**
 * Turning a pdf.js page into what the viewer keeps: its picture (a JPEG data
 * URL), its text items and its web links. The canvas comes from a factory so
 * that tests can render in Node.
 */
import { AnnotationMode, type PDFPageProxy, type PageViewport } from '../pdfjs'
import { canvasSize, MAX_CANVAS_PIXELS } from './layout'
import type { TextItem } from './viewCache'

export const JPEG_QUALITY = 0.92

export interface PictureCanvas {
  width: number
  height: number
  getContext(kind: '2d', options?: { willReadFrequently?: boolean }): unknown
  toDataURL(type: string, quality?: number): string
}

export type CanvasFactory = (width: number, height: number) => PictureCanvas

export const domCanvas: CanvasFactory = (width, height) => {
  const canvas = document.createElement('canvas')
  canvas.width = width
  canvas.height = height
  return canvas
}

export interface PagePicture {
  url: string
  /** Canvas pixels; below the page's size on screen when the cap applied. */
  width: number
  height: number
  scale: number
}

/**
 * Renders a page at the zoom and rotation onto a white canvas without the
 * file's own annotations, within the canvas pixel cap, and encodes it.
 */
export async function renderPagePicture(
  page: PDFPageProxy,
  zoom: number,
  rotation: number,
  createCanvas: CanvasFactory = domCanvas,
  maxPixels = MAX_CANVAS_PIXELS,
): Promise<PagePicture> {
  const full = page.getViewport({ scale: zoom, rotation })
  const size = canvasSize(full.width, full.height, maxPixels)
  if (size.width < 1 || size.height < 1) throw new Error('The page has no area')
  const viewport =
    size.scale === 1 ? full : page.getViewport({ scale: zoom * size.scale, rotation })
  const canvas = createCanvas(size.width, size.height)
  try {
    // A canvas kept in main memory: its pixels are read back once, to encode
    // them, and a GPU canvas would have to be copied back for that.
    const ctx = canvas.getContext('2d', { willReadFrequently: true }) as CanvasRenderingContext2D
    ctx.fillStyle = '#ffffff'
    ctx.fillRect(0, 0, size.width, size.height)
    await page.render({
      canvas: canvas as unknown as HTMLCanvasElement,
      viewport,
      annotationMode: AnnotationMode.DISABLE,
    }).promise
    return { url: canvas.toDataURL('image/jpeg', JPEG_QUALITY), ...size }
  } finally {
    // Give the pixels back at once; only the encoded picture is kept.
    canvas.width = 0
    canvas.height = 0
  }
}

interface PdfTextItem {
  str?: string
  transform?: number[]
  width?: number
  height?: number
  fontName?: string
}

/** The page's text runs with a non-empty text, as the text layer reads them. */
export function textItemsOf(items: unknown[]): TextItem[] {
  const out: TextItem[] = []
  for (const raw of items as PdfTextItem[]) {
    if (!raw.str) continue
    const transform = raw.transform ?? [1, 0, 0, 1, 0, 0]
    const fontSize = Math.abs(transform[0]) || 12
    const h = raw.height ?? 0
    out.push({
      str: raw.str,
      transform,
      width: raw.width ?? 0,
      height: h > 0 && h < 3 * fontSize ? h : fontSize,
      fontName: raw.fontName ?? '',
    })
  }
  return out
}

export interface PageLink {
  url: string
  x: number
  y: number
  width: number
  height: number
}

/** Web links of the page, in page units from the top-left corner of the page as shown. */
export function linksOf(annotations: unknown[], viewport: PageViewport, zoom: number): PageLink[] {
  const links: PageLink[] = []
  for (const a of annotations as Array<{ subtype?: string; url?: unknown; rect?: number[] }>) {
    if (a.subtype !== 'Link' || typeof a.url !== 'string' || !Array.isArray(a.rect)) continue
    const [x1, y1] = viewport.convertToViewportPoint(a.rect[0], a.rect[1]) as number[]
    const [x2, y2] = viewport.convertToViewportPoint(a.rect[2], a.rect[3]) as number[]
    links.push({
      url: a.url,
      x: Math.min(x1, x2) / zoom,
      y: Math.min(y1, y2) / zoom,
      width: Math.abs(x2 - x1) / zoom,
      height: Math.abs(y2 - y1) / zoom,
    })
  }
  return links
}
