/**
 * The page picture that recognition gets: 300 dpi, less for a scan of lower
 * resolution (never below 2 pixels a point on that account), never a side
 * longer than 4200 pixels, white behind the page, shown with the rotation given.
 */
import { pdfjsLib, type PdfJsDocument, type PdfJsPage } from '../../pdfjs'
import type { PageRecord } from '../../document/records'
import type { OcrPagePicture } from './ocrService'

export const OCR_MAX_SIDE = 4200
const AIM = 300 / 72

/** An image object of the page by name, or undefined when pdf.js has none ready. */
function imageOf(page: PdfJsPage, name: string): Promise<{ width?: number } | undefined> {
  return new Promise((resolve) => {
    const objs = (
      page as unknown as { objs: { get(id: string, cb: (v: unknown) => void): unknown } }
    ).objs
    const timer = setTimeout(() => resolve(undefined), 2000)
    try {
      objs.get(name, (v) => {
        clearTimeout(timer)
        resolve(v as { width?: number })
      })
    } catch {
      clearTimeout(timer)
      resolve(undefined)
    }
  })
}

/** The largest picture's pixels per point across the page shown `w1` points wide; 0 without one. */
export async function nativeImageScale(page: PdfJsPage, w1: number): Promise<number> {
  try {
    const { OPS } = await pdfjsLib()
    const list = await page.getOperatorList()
    let widest = 0
    for (let i = 0; i < list.fnArray.length; i++) {
      const op = list.fnArray[i]
      if (op !== OPS.paintImageXObject && op !== OPS.paintImageXObjectRepeat) continue
      const name = (list.argsArray[i] as unknown[])?.[0]
      if (typeof name !== 'string') continue
      try {
        const image = await imageOf(page, name)
        if (image && typeof image.width === 'number') widest = Math.max(widest, image.width)
      } catch {
        // This picture is passed over.
      }
    }
    return widest > 0 && w1 > 0 ? widest / w1 : 0
  } catch {
    return 0
  }
}

/** The scale the page is pictured at. */
export function ocrScale(w1: number, h1: number, native: number): number {
  let scale = AIM
  if (native > 0) scale = Math.min(AIM, Math.max(native, 2))
  const longer = Math.max(w1, h1) * scale
  if (longer > OCR_MAX_SIDE) scale = (scale * OCR_MAX_SIDE) / longer
  return scale
}

/** The page pictured for recognition with `rotation` (0, 90, 180, 270). */
export async function renderPageForOCR(page: PdfJsPage, rotation: number): Promise<OcrPagePicture> {
  const v1 = page.getViewport({ scale: 1, rotation })
  const scale = ocrScale(v1.width, v1.height, await nativeImageScale(page, v1.width))
  const viewport = page.getViewport({ scale, rotation })
  const canvas = document.createElement('canvas')
  canvas.width = Math.floor(v1.width * scale)
  canvas.height = Math.floor(v1.height * scale)
  try {
    const c = canvas.getContext('2d')
    if (!c) throw new Error('No canvas to picture the page on')
    c.fillStyle = '#ffffff'
    c.fillRect(0, 0, canvas.width, canvas.height)
    await page.render({ canvas, canvasContext: c, viewport }).promise
    return {
      dataUrl: canvas.toDataURL('image/png'),
      width: v1.width * scale,
      height: v1.height * scale,
    }
  } finally {
    canvas.width = 0
    canvas.height = 0
  }
}

/**
 * The picture of the shown page `pageNumber` of a document: the page of the
 * pdf.js document `pdf` (the document's bytes) that the record stands for,
 * with the record's rotation. Null when there is no such page or picturing
 * fails.
 */
export async function recordPageForOCR(
  pdf: PdfJsDocument,
  pages: PageRecord[],
  pageNumber: number,
): Promise<OcrPagePicture | null> {
  const record = pages.find((p) => p.pageNumber === pageNumber)
  if (!record) return null
  try {
    const page = await pdf.getPage(record.originalPageIndex + 1)
    try {
      return await renderPageForOCR(page, (((record.rotation ?? 0) % 360) + 360) % 360)
    } finally {
      page.cleanup()
    }
  } catch (err) {
    console.error('Error rendering page for OCR:', err)
    return null
  }
}
