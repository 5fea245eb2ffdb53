/**
 * Turning a pdf.js page into what the viewer keeps: its picture (a canvas,
 * kept as it is drawn, never re-encoded), its text items and its web links.
 * The canvas comes from a factory so that tests can render in Node.
 */
import { pdfjsLib, withPdfJs, type PDFPageProxy, type PageViewport } from '../pdfjs'
import type { RenderTask } from 'pdfjs-dist'
import type { AnnotationRecord, PageRecord } from '../document/records'
import { recordsOnlyPage } from '../document/standardAnnotations'
import { canvasSize, MAX_CANVAS_PIXELS } from './layout'

export interface PictureCanvas {
  width: number
  height: number
  getContext(kind: '2d', options?: { alpha?: boolean }): unknown
}

export type CanvasFactory = (width: number, height: number) => PictureCanvas

export const domCanvas: CanvasFactory = (width, height) => {
  const canvas = document.createElement('canvas')
  canvas.width = width
  canvas.height = height
  return canvas
}

export interface PagePicture {
  canvas: PictureCanvas
  /** Canvas pixels. */
  width: number
  height: number
  /**
   * Canvas pixels per CSS pixel of the page on screen: the screen's pixel
   * ratio, or less where the canvas cap applied.
   */
  scale: number
}

/** Where the annotations of a page that must not be painted are noted (pdf.js's annotation storage). */
export interface HiddenAnnotations {
  setValue(id: string, value: { noView: boolean }): void
}

export interface RenderOptions {
  createCanvas?: CanvasFactory
  maxPixels?: number
  /** Device pixels per CSS pixel (window.devicePixelRatio). */
  pixelRatio?: number
  /**
   * The file's annotations are painted from their appearance streams, except
   * the program's own and the form widgets shown as live inputs (drawn by the
   * viewer's layers): their ids, and the document's annotation storage in
   * which they are marked as not viewed.
   */
  hidden?: { storage: HiddenAnnotations; ids: string[] }
  /**
   * Drawn to the end at once: pdf.js otherwise goes on with a page's drawing
   * only on animation frames (as its operators arrive, and every 15 ms of
   * drawing), so that a long page does not hold up scrolling; on opening, a
   * new view's first frames come 70 to 250 ms apart and page 1 waited for
   * each. What is drawn is the same.
   */
  immediate?: boolean
  /** Gives the drawing up (it fails with pdf.js's RenderingCancelledException). */
  signal?: AbortSignal
  /** Told once the drawing has been asked of pdf.js (its render task made). */
  onAsked?: () => void
}

/**
 * Renders a page at the zoom and rotation onto a white canvas, with the file's
 * own annotations, at the screen's pixel ratio within the canvas pixel cap.
 * The caller keeps the canvas and gives it back with `releasePicture`.
 */
export async function renderPagePicture(
  page: PDFPageProxy,
  zoom: number,
  rotation: number,
  options: RenderOptions = {},
): Promise<PagePicture> {
  const createCanvas = options.createCanvas ?? domCanvas
  const ratio = options.pixelRatio && options.pixelRatio > 0 ? options.pixelRatio : 1
  const full = page.getViewport({ scale: zoom, rotation })
  const size = canvasSize(
    full.width * ratio,
    full.height * ratio,
    options.maxPixels ?? MAX_CANVAS_PIXELS,
  )
  if (size.width < 1 || size.height < 1) throw new Error('The page has no area')
  const scale = ratio * size.scale
  const viewport = page.getViewport({ scale: zoom * scale, rotation })
  const { AnnotationMode } = await pdfjsLib()
  const canvas = createCanvas(size.width, size.height)
  try {
    const ctx = canvas.getContext('2d', { alpha: false }) as CanvasRenderingContext2D
    ctx.fillStyle = '#ffffff'
    ctx.fillRect(0, 0, size.width, size.height)
    for (const id of options.hidden?.ids ?? [])
      options.hidden!.storage.setValue(id, { noView: true })
    // Given up already: nothing is asked of pdf.js's worker.
    if (options.signal?.aborted) throw new Error('The drawing was given up')
    const task = page.render({
      canvas: canvas as unknown as HTMLCanvasElement,
      viewport,
      annotationMode: options.hidden ? AnnotationMode.ENABLE_STORAGE : AnnotationMode.ENABLE,
    })
    if (options.immediate) drawWithoutFrames(task)
    options.onAsked?.()
    const cancel = () => task.cancel()
    options.signal?.addEventListener('abort', cancel)
    try {
      await task.promise
    } finally {
      options.signal?.removeEventListener('abort', cancel)
    }
    return { canvas, width: size.width, height: size.height, scale }
  } catch (err) {
    releaseCanvas(canvas)
    throw err
  }
}

/**
 * Has a render task go on as soon as it can rather than on the next animation
 * frame. pdf.js chooses frames for every render but a print's (whose intent
 * also changes what is drawn); its task keeps that choice in a field it reads
 * each time it goes on, set before the page's drawing starts.
 */
function drawWithoutFrames(task: RenderTask): void {
  const internal = (
    task as unknown as { _internalRenderTask?: { _useRequestAnimationFrame?: boolean } }
  )._internalRenderTask
  if (internal && typeof internal._useRequestAnimationFrame === 'boolean')
    internal._useRequestAnimationFrame = false
}

function releaseCanvas(canvas: PictureCanvas): void {
  // Zero-sized, the canvas gives its pixels back at once, not when collected.
  canvas.width = 0
  canvas.height = 0
}

/** Gives a picture's pixels back; the picture is not shown again. */
export function releasePicture(picture: PagePicture | undefined): void {
  if (picture) releaseCanvas(picture.canvas)
}

/**
 * Shows a picture's pixels again. The web view paints a canvas from what was
 * last handed to its layer when it was drawn; a layer made anew (the canvas
 * put into another element, the pages around it gone or moved) shows white
 * until the canvas is drawn on again. One pixel copied onto itself hands the
 * whole picture over once more, unchanged.
 */
export function repaintPicture(picture: PagePicture | undefined): void {
  const canvas = picture?.canvas as HTMLCanvasElement | undefined
  if (!canvas || canvas.width < 1 || canvas.height < 1) return
  const ctx = canvas.getContext('2d', { alpha: false }) as CanvasRenderingContext2D | null
  ctx?.drawImage(canvas, 0, 0, 1, 1, 0, 0, 1, 1)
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

/**
 * Draws annotation records over a picture of their page (drawn from `view`,
 * pdf.js's view box of the page, at `scale` and turned by `rotation`), as a
 * reader draws their standard annotations: the picture is left as it is
 * around them.
 */
export async function paintRecordsOver(
  canvas: HTMLCanvasElement,
  view: readonly number[],
  scale: number,
  rotation: number,
  page: PageRecord,
  records: readonly AnnotationRecord[],
): Promise<void> {
  if (records.length === 0) return
  const bytes = await recordsOnlyPage(view, page, records)
  const { AnnotationMode } = await pdfjsLib()
  await withPdfJs(bytes, async (doc) => {
    const marks = await doc.getPage(1)
    await marks.render({
      canvas,
      viewport: marks.getViewport({ scale, rotation }),
      background: 'rgba(0,0,0,0)',
      annotationMode: AnnotationMode.ENABLE,
    }).promise
  })
}
