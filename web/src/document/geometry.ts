/**
 * The one conversion between page view space (records: origin at the top-left
 * corner of the page's visible box, y downward, rotation ignored) and PDF
 * space (origin at the bottom left of the user space, y upward).
 *
 * The visible box is the crop box clipped to the media box, as readers show
 * the page. A record box (x, y, w, h) is the PDF rectangle
 * [left + x, top − y − h, left + x + w, top − y]. On a page without a crop box
 * whose media box starts at 0 this is the familiar [x, H − y − h, x + w, H − y].
 */
import { PDFArray, PDFDict, PDFName, PDFNumber } from './pdfLib'
import type { PDFPage } from 'pdf-lib'

export interface ViewBox {
  left: number
  bottom: number
  right: number
  top: number
}

/** A PDF rectangle [llx, lly, urx, ury] in user space (y upward). */
export type PdfRect = [number, number, number, number]

/**
 * A page's media or crop box with its corners put in order, or undefined
 * when it does not read as four numbers. It is inherited through the page
 * tree, as both boxes may be, unless `inherited` is false (the page's own
 * entry only).
 */
export function readPageBox(
  page: PDFPage,
  key: 'MediaBox' | 'CropBox',
  inherited = true,
): PdfRect | undefined {
  let node: PDFDict | undefined = page.node
  for (let depth = 0; node && depth < (inherited ? 64 : 1); depth++) {
    const value = node.lookup(PDFName.of(key))
    if (value instanceof PDFArray && value.size() === 4) {
      const nums = [0, 1, 2, 3].map((i) => value.lookup(i))
      if (nums.every((n) => n instanceof PDFNumber)) {
        const [a, b, c, d] = nums.map((n) => (n as PDFNumber).asNumber())
        return [Math.min(a, c), Math.min(b, d), Math.max(a, c), Math.max(b, d)]
      }
      return undefined
    }
    node = node.lookupMaybe(PDFName.of('Parent'), PDFDict)
  }
  return undefined
}

/** The page's visible box: the crop box within the media box (US Letter when neither reads). */
export function pageViewBox(page: PDFPage): ViewBox {
  const media = readPageBox(page, 'MediaBox') ?? [0, 0, 612, 792]
  const crop = readPageBox(page, 'CropBox')
  let box = media
  if (crop) {
    const clipped: PdfRect = [
      Math.max(crop[0], media[0]),
      Math.max(crop[1], media[1]),
      Math.min(crop[2], media[2]),
      Math.min(crop[3], media[3]),
    ]
    if (clipped[2] > clipped[0] && clipped[3] > clipped[1]) box = clipped
  }
  return { left: box[0], bottom: box[1], right: box[2], top: box[3] }
}

/** PDF rectangle [llx, lly, urx, ury] of a record box; width and height may be negative. */
export function recordBoxToPdf(
  view: ViewBox,
  x: number,
  y: number,
  width: number,
  height: number,
): PdfRect {
  const x1 = view.left + x
  const x2 = view.left + x + width
  const y1 = view.top - y
  const y2 = view.top - y - height
  return [Math.min(x1, x2), Math.min(y1, y2), Math.max(x1, x2), Math.max(y1, y2)]
}

/** PDF coordinates of a record point. */
export function recordPointToPdf(view: ViewBox, px: number, py: number): [number, number] {
  return [view.left + px, view.top - py]
}

/** The record box of a PDF rectangle (in any corner order). */
export function pdfRectToRecordBox(
  view: ViewBox,
  rect: readonly number[],
): { x: number; y: number; width: number; height: number } {
  const [a, b, c, d] = rect
  const llx = Math.min(a, c)
  const urx = Math.max(a, c)
  const ury = Math.max(b, d)
  const lly = Math.min(b, d)
  return { x: llx - view.left, y: view.top - ury, width: urx - llx, height: ury - lly }
}
