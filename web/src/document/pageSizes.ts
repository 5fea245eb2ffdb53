/**
 * Page sizes read lazily. Reading every page of a long document (a round trip
 * to the pdf.js worker each) before anything shows costs more than drawing
 * page 1, so a long document opens with page 1's size and rotation for every
 * other page, each such record marked `provisional`. The viewer reads a page
 * as it draws it, and reads the rest in the background once page 1 is shown;
 * saving takes each page's own rotation from the file itself.
 */
import type { PdfJsDocument } from '../pdfjs'
import { contentKeyOf } from './arriving'
import type { AnnotationRecord, DocumentRecord, PageRecord } from './records'

/** Documents with at most this many pages have every size read on opening. */
export const PAGES_READ_ON_OPENING = 64

/** Pages read in one go by `readProvisionalPages` before it lets other work run. */
const BATCH = 32

/** A page's own size (its rotation applied) and rotation, as the file has them. */
export interface OwnPageSize {
  width: number
  height: number
  rotation: number
}

/**
 * A page's /Rotate value read as pdf.js reads it (and so as the page is
 * shown): a multiple of 90 brought into 0..270, anything else 0. The view's
 * own conversions round to the nearest quarter turn instead
 * (`roundToQuarterTurn` in the viewer's page frame); on the multiples of 90
 * that pages carry both agree.
 */
export function quarterTurnOrZero(rotate: number): number {
  if (!Number.isFinite(rotate) || rotate % 90 !== 0) return 0
  return ((rotate % 360) + 360) % 360
}

/** What pdf.js says of one page. */
export function ownSizeOf(page: {
  rotate: number
  getViewport(o: { scale: number }): { width: number; height: number }
}): OwnPageSize {
  const viewport = page.getViewport({ scale: 1 })
  return { width: viewport.width, height: viewport.height, rotation: page.rotate }
}

/**
 * The rotation a page record stands for, given its page's own rotation: a
 * provisional record's turns since it was made add to the page's own.
 */
export function settledRotation(record: PageRecord, ownRotation: number): number {
  if (!record.provisional) return record.rotation
  return quarterTurnOrZero(
    quarterTurnOrZero(ownRotation) + record.rotation - record.provisional.rotation,
  )
}

/**
 * Gives the text boxes of a page that do not say which rotation they read
 * upright on (written before text boxes kept it) the page's rotation in the
 * file: the one their appearance in the file was drawn for.
 */
export function settleTextTurns(
  annotations: readonly AnnotationRecord[],
  fileRotation: number,
): void {
  for (const record of annotations)
    if (record.type === 'text' && record.turn === undefined)
      record.turn = quarterTurnOrZero(fileRotation)
}

/** Gives a provisional record its page's own size and rotation (nothing for a settled one). */
export function settlePage(record: PageRecord, own: OwnPageSize): void {
  if (!record.provisional) return
  settleTextTurns(record.annotations, own.rotation)
  record.rotation = settledRotation(record, own.rotation)
  record.width = own.width
  record.height = own.height
  delete record.provisional
}

/** Page records for `count` pages whose sizes are read now (`sizes`) or later (page 1's stands in). */
export function pageRecordsOf(
  count: number,
  sizes: ReadonlyMap<number, OwnPageSize>,
  annotationsOf: (pageNumber: number) => PageRecord['annotations'],
): PageRecord[] {
  const standIn = sizes.get(0) ?? { width: 0, height: 0, rotation: 0 }
  return Array.from({ length: count }, (_, i): PageRecord => {
    const own = sizes.get(i)
    const size = own ?? standIn
    const annotations = annotationsOf(i + 1)
    if (own) settleTextTurns(annotations, own.rotation)
    return {
      pageNumber: i + 1,
      originalPageIndex: i,
      width: size.width,
      height: size.height,
      rotation: size.rotation,
      annotations,
      formFields: [],
      ...(own ? {} : { provisional: { rotation: size.rotation } }),
    }
  })
}

/** True while some page of the document still shows another page's size. */
export function hasProvisionalPages(doc: Pick<DocumentRecord, 'pages'>): boolean {
  return doc.pages.some((p) => p.provisional)
}

/**
 * Reads the own size of every provisional page of `doc` from `pdf` (a pdf.js
 * document of `doc.data`), a batch at a time, the pages nearest `from` (a
 * 0-based index in the bytes) first. Writes into `doc`'s page records as it
 * goes (pass the record the interface watches, so that the page list follows).
 * Stops when `stop()` turns true or the document's bytes change.
 */
export async function readProvisionalPages(
  doc: Pick<DocumentRecord, 'pages' | 'data'>,
  pdf: Pick<PdfJsDocument, 'getPage' | 'numPages'>,
  options: {
    from?: number
    stop?: () => boolean
    /** Writes a page's own size into its record (`settlePage` by default). */
    settle?: (record: PageRecord, own: OwnPageSize) => void
  } = {},
): Promise<void> {
  const settle = options.settle ?? settlePage
  const bytes = contentKeyOf(doc)
  const from = options.from ?? 0
  const stopped = () => (options.stop?.() ?? false) || contentKeyOf(doc) !== bytes
  const wanted = [
    ...new Set(doc.pages.filter((p) => p.provisional).map((p) => p.originalPageIndex)),
  ]
    .filter((i) => i >= 0 && i < pdf.numPages)
    .sort((a, b) => Math.abs(a - from) - Math.abs(b - from) || a - b)
  for (let start = 0; start < wanted.length; start += BATCH) {
    if (stopped()) return
    const batch = wanted.slice(start, start + BATCH)
    const read = await Promise.all(
      batch.map(async (i) => [i, ownSizeOf(await pdf.getPage(i + 1))] as const),
    )
    if (stopped()) return
    const sizes = new Map(read)
    for (const record of doc.pages) {
      const own = sizes.get(record.originalPageIndex)
      if (own && record.provisional) settle(record, own)
    }
    // Lets a page render that waits on the same worker go first.
    await new Promise((resolve) => setTimeout(resolve, 0))
  }
}
