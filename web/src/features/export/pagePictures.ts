/**
 * Pictures of pages as the document shows them: the current state written
 * and flattened once (page order, rotations, annotations, form values), each
 * page then rendered upright at the resolution asked, or at the largest one a
 * canvas holds for a very large page.
 */
import { closePdfJs, openPdfJs, type PdfJsDocument } from '../../pdfjs'
import { withPictureDensity } from '../../document/pictureDensity'
import { canvasPixels, pictureDpi } from '../pages/flatten'

export type PictureFormat = 'png' | 'jpg'

export interface PagePictureFile {
  bytes: Uint8Array
  /** The resolution used: lower than asked when the page was too large. */
  dpi: number
}

/** A document opened for picturing its pages; `close` when done. */
export async function openForPictures(flattened: Uint8Array) {
  const pdf: PdfJsDocument = await openPdfJs(flattened)
  return {
    pageCount: pdf.numPages,
    picture: (pageNumber: number, format: PictureFormat, dpi: number) =>
      exportPageToImage(pdf, pageNumber, format, dpi),
    close: () => closePdfJs(pdf),
  }
}

/** Page `pageNumber` (1-based) as a PNG, or a JPEG of quality 0.9 for any other format. */
export async function exportPageToImage(
  pdf: PdfJsDocument,
  pageNumber: number,
  format: string,
  dpi: number,
): Promise<PagePictureFile> {
  const page = await pdf.getPage(pageNumber)
  try {
    const shown = page.getViewport({ scale: 1 })
    const used = pictureDpi(shown.width, shown.height, dpi)
    const viewport = page.getViewport({ scale: used / 72 })
    const canvas = document.createElement('canvas')
    canvas.width = canvasPixels(viewport.width)
    canvas.height = canvasPixels(viewport.height)
    try {
      const c = canvas.getContext('2d')
      if (!c) throw new Error(`Page ${pageNumber} could not be pictured`)
      c.fillStyle = '#ffffff'
      c.fillRect(0, 0, canvas.width, canvas.height)
      await page.render({ canvas, canvasContext: c, viewport }).promise
      const png = format === 'png'
      const blob = await new Promise<Blob | null>((r) =>
        canvas.toBlob(r, png ? 'image/png' : 'image/jpeg', png ? undefined : 0.9),
      )
      if (!blob || blob.size === 0) throw new Error(`Page ${pageNumber} could not be pictured`)
      // The file states its resolution, so other programs print it at the page's size.
      const bytes = withPictureDensity(new Uint8Array(await blob.arrayBuffer()), used)
      return { bytes, dpi: used }
    } finally {
      canvas.width = 0
      canvas.height = 0
    }
  } finally {
    page.cleanup()
  }
}

/**
 * The pages a typed list names, in the typed order with repeats ("3, 1, 3");
 * each piece read by its leading digits, kept within 1..pageCount.
 */
export function exportPageList(text: string, pageCount: number): number[] {
  return text
    .split(',')
    .map((p) => /^\d+/.exec(p.trim()))
    .filter((m): m is RegExpExecArray => !!m)
    .map((m) => Number(m[0]))
    .filter((n) => n >= 1 && n <= pageCount)
}

/** The name of page `n`'s picture: `base_page<n>.<ext>` when several, else `base.<ext>`. */
export function pictureName(base: string, n: number, ext: string, several: boolean): string {
  return several ? `${base}_page${n}.${ext}` : `${base}.${ext}`
}
