/**
 * Page operations: new PDF bytes built out of pages. Merging files, inserting
 * the pages of other files into a document, splitting, extracting and
 * cropping; turning a picture or an office file into PDF bytes. Each takes
 * bytes and answers new bytes; nothing here touches the store.
 *
 * Pages copied from a document keep its stored annotation records (moved to
 * their new page numbers, see `storedRecords.ts`).
 */
import { PDFDocument, PDFName, createPdf } from '../../document/pdfLib'
import type { PDFPage } from 'pdf-lib'
import {
  carryDocumentInfo,
  headerVersion,
  insertPages,
  loadPdfDocument,
  OBJECTS_PER_TICK,
  pageViewBox,
  quarterTurnOrZero,
  saveAsEdited,
  registerCopiedFormFields,
  type AnnotationRecord,
  type PageRecord,
} from '../../document'
import { CarriedRecords, readStoredRecords, writeCarriedRecords } from './storedRecords'
import { appendBookmarks, readBookmarks } from './insertedOutline'
import { imageToPDF } from './pictures'
import { convertFileToPdf } from './conversion'

export { imageToPDF } from './pictures'
export { convertFileToPdf } from './conversion'

/** One file to be turned into pages. */
export interface PageSource {
  /** The file name; only its extension is used. */
  name: string
  data: Uint8Array
  /** "image", "document" (an office or text file), anything else: PDF bytes. */
  type: string
}

export interface PageRange {
  /** 1-based, both included. */
  start: number
  end: number
}

export interface CropMargins {
  left: number
  bottom: number
  right: number
  top: number
}

/** Progress and cancelling of a long operation. */
export interface WorkOptions {
  /** Called after each file with the number done and the total. */
  onProgress?: (done: number, total: number) => void
  /** When aborted, the operation stops before its next file and raises `CancelledError`. */
  signal?: AbortSignal
}

export class CancelledError extends Error {
  constructor() {
    super('Cancelled')
    this.name = 'CancelledError'
  }
}

function checkCancelled(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new CancelledError()
}

/** PDF bytes of one source: pictures and documents converted, anything else taken as a PDF. */
export async function sourceToPdf(source: PageSource): Promise<Uint8Array> {
  if (source.type === 'image') return imageToPDF(source.data)
  if (source.type === 'document') return convertFileToPdf(source.data, source.name)
  return source.data
}

interface LoadedSource {
  doc: PDFDocument
  records: Map<number, AnnotationRecord[]>
}

async function loadSource(source: PageSource): Promise<LoadedSource> {
  const bytes = await sourceToPdf(source)
  const doc = await loadPdfDocument(bytes)
  return { doc, records: await readStoredRecords(doc, bytes) }
}

/** Joins the sources' pages, in list order, into one new document. */
export async function mergeFiles(
  sources: readonly PageSource[],
  options: WorkOptions = {},
): Promise<Uint8Array> {
  const merged = await createPdf()
  const carried = new CarriedRecords()
  // The pages copied so far, put into the document once all are copied.
  const all: PDFPage[] = []
  let done = 0
  for (const source of sources) {
    checkCancelled(options.signal)
    const { doc, records } = await loadSource(source)
    const first = all.length
    const copied = await merged.copyPages(doc, doc.getPageIndices())
    all.push(...copied)
    registerCopiedFormFields(merged, copied)
    for (const [n, list] of records) if (n <= copied.length) carried.add(first + n, list)
    options.onProgress?.(++done, sources.length)
  }
  checkCancelled(options.signal)
  insertPages(merged, 0, all)
  return writeCarriedRecords(await merged.save({ objectsPerTick: OBJECTS_PER_TICK }), carried)
}

/**
 * Inserts the sources' pages at `position` (0-based; clamped to the document,
 * the end when not given), sources and their pages in order. The document's
 * own records and those of the inserted files are written under the new page
 * numbers.
 */
export async function addPagesToDocument(
  bytes: Uint8Array,
  sources: readonly PageSource[],
  position?: number,
  options: WorkOptions = {},
): Promise<Uint8Array> {
  const doc = await loadPdfDocument(bytes, { updateMetadata: false })
  const own = await readStoredRecords(doc, bytes)
  const count = doc.getPageCount()
  const start = position === undefined ? count : Math.min(Math.max(Math.trunc(position), 0), count)
  let at = start
  const insertedRecords: Array<[number, AnnotationRecord[]]> = []
  const copiedAll: PDFPage[] = []
  const bookmarks: Array<() => void> = []
  let done = 0
  for (const source of sources) {
    checkCancelled(options.signal)
    const loaded = await loadSource(source)
    const copied = await doc.copyPages(loaded.doc, loaded.doc.getPageIndices())
    // The inserted file's bookmarks come with its pages.
    const marks = readBookmarks(loaded.doc)
    if (copied.length)
      bookmarks.push(() =>
        appendBookmarks(
          doc,
          marks,
          (page) => copied[page !== undefined && page >= 0 && page < copied.length ? page : 0].ref,
        ),
      )
    for (const [n, list] of loaded.records)
      if (n <= copied.length) insertedRecords.push([at + n, list])
    at += copied.length
    copiedAll.push(...copied)
    options.onProgress?.(++done, sources.length)
  }
  checkCancelled(options.signal)
  insertPages(doc, start, copiedAll)
  registerCopiedFormFields(doc, copiedAll)
  for (const append of bookmarks) append()
  const added = at - start
  // The document's own records first, so they keep their ids.
  const carried = new CarriedRecords()
  for (const [n, list] of own) if (n <= count) carried.add(n <= start ? n : n + added, list)
  for (const [n, list] of insertedRecords) carried.add(n, list)
  return writeCarriedRecords(await saveAsEdited(doc, headerVersion(doc)), carried)
}

/** The size of a blank page added to a document without pages. */
export const LETTER_SIZE: [number, number] = [612, 792]

/**
 * Inserts one blank page the size of the document's last page (Letter when it
 * has none) at `position` (clamped), with the records moved past it.
 */
export async function insertBlankPage(bytes: Uint8Array, position: number): Promise<Uint8Array> {
  const doc = await loadPdfDocument(bytes, { updateMetadata: false })
  const own = await readStoredRecords(doc, bytes)
  const count = doc.getPageCount()
  let size = LETTER_SIZE
  if (count > 0) {
    const last = doc.getPage(count - 1).getMediaBox()
    size = [last.width, last.height]
  }
  const at = Math.min(Math.max(0, Math.trunc(position) || 0), count)
  doc.insertPage(at, size)
  const carried = new CarriedRecords()
  for (const [n, list] of own) if (n <= count) carried.add(n <= at ? n : n + 1, list)
  return writeCarriedRecords(await saveAsEdited(doc, headerVersion(doc)), carried)
}

async function copyOut(
  source: PDFDocument,
  records: Map<number, AnnotationRecord[]>,
  numbers: readonly number[],
): Promise<Uint8Array> {
  const out = await createPdf({ updateMetadata: false })
  carryDocumentInfo(source, out)
  const pages = await out.copyPages(
    source,
    numbers.map((n) => n - 1),
  )
  insertPages(out, 0, pages)
  const carried = new CarriedRecords()
  pages.forEach((_, i) => carried.add(i + 1, records.get(numbers[i])))
  return writeCarriedRecords(await saveAsEdited(out, headerVersion(source)), carried)
}

function checkPageNumber(n: number, count: number): void {
  if (!Number.isInteger(n) || n < 1 || n > count)
    throw new Error(`Page ${n} is not in the document (1 to ${count})`)
}

/** One new document per range, in the order of the ranges. Fails on a page outside the document. */
export async function splitPDF(
  bytes: Uint8Array,
  ranges: readonly PageRange[],
): Promise<Uint8Array[]> {
  const source = await loadPdfDocument(bytes, { updateMetadata: false })
  const count = source.getPageCount()
  const records = await readStoredRecords(source, bytes)
  const out: Uint8Array[] = []
  for (const { start, end } of ranges) {
    checkPageNumber(start, count)
    checkPageNumber(end, count)
    if (start > end) throw new Error(`The range ${start}–${end} holds no page`)
    const numbers = Array.from({ length: end - start + 1 }, (_, i) => start + i)
    out.push(await copyOut(source, records, numbers))
  }
  return out
}

/** One new document of the listed pages in the listed order (a page listed twice is copied twice). */
export async function extractPages(
  bytes: Uint8Array,
  pageNumbers: readonly number[],
): Promise<Uint8Array> {
  const source = await loadPdfDocument(bytes, { updateMetadata: false })
  const count = source.getPageCount()
  for (const n of pageNumbers) checkPageNumber(n, count)
  if (pageNumbers.length === 0) throw new Error('No page to extract')
  return copyOut(source, await readStoredRecords(source, bytes), pageNumbers)
}

/**
 * The margins measured on the page as shown (turned clockwise by `rotation`)
 * as margins of the page's own sides.
 */
export function marginsOnPage(shown: CropMargins, rotation: number): CropMargins {
  switch (quarterTurnOrZero(rotation)) {
    case 90:
      return { left: shown.top, bottom: shown.left, right: shown.bottom, top: shown.right }
    case 180:
      return { left: shown.right, bottom: shown.top, right: shown.left, top: shown.bottom }
    case 270:
      return { left: shown.bottom, bottom: shown.right, right: shown.top, top: shown.left }
    default:
      return { ...shown }
  }
}

/** The smallest side a crop leaves, in points. */
export const MIN_CROPPED_SIDE = 1

function clampPair(a: number, b: number, size: number): [number, number] {
  const lo = Math.max(0, Number.isFinite(a) ? a : 0)
  const hi = Math.max(0, Number.isFinite(b) ? b : 0)
  const room = Math.max(0, size - MIN_CROPPED_SIDE)
  if (lo + hi <= room) return [lo, hi]
  // Shared out in proportion, so the box keeps a positive size where the user aimed.
  const f = lo + hi > 0 ? room / (lo + hi) : 0
  return [lo * f, hi * f]
}

/** How far the top-left corner of a cropped page's visible box moved, in points (right, down). */
export interface CropShift {
  dx: number
  dy: number
}

export interface CropResult {
  bytes: Uint8Array
  /** By 1-based page number, for the pages cropped. */
  shifts: Map<number, CropShift>
}

/**
 * Crops the listed pages (numbers not in the document are skipped). The base
 * box is the page's own CropBox, else its MediaBox with its own corner; the
 * margins, measured on the page as shown, are applied to the matching sides
 * and clamped so the box keeps a positive size.
 */
export async function cropPages(
  bytes: Uint8Array,
  pageNumbers: readonly number[],
  margins: CropMargins,
): Promise<CropResult> {
  const doc = await loadPdfDocument(bytes, { updateMetadata: false })
  const pages = doc.getPages()
  const shifts = new Map<number, CropShift>()
  for (const n of new Set(pageNumbers)) {
    if (!Number.isInteger(n) || n < 1 || n > pages.length) continue
    const page = pages[n - 1]
    // The margins are taken from what the page shows: its crop box (its own or
    // the page tree's) within its media box.
    const before = pageViewBox(page)
    const [x0, y0, x1, y1] = [before.left, before.bottom, before.right, before.top]
    const m = marginsOnPage(margins, page.getRotation().angle)
    const [left, right] = clampPair(m.left, m.right, x1 - x0)
    const [bottom, top] = clampPair(m.bottom, m.top, y1 - y0)
    page.node.set(
      PDFName.of('CropBox'),
      doc.context.obj([x0 + left, y0 + bottom, x1 - right, y1 - top]),
    )
    const after = pageViewBox(page)
    shifts.set(n, { dx: after.left - before.left, dy: before.top - after.top })
  }
  return { bytes: await saveAsEdited(doc, headerVersion(doc)), shifts }
}

/** `cropPages` without the shifts. */
export async function cropPDFPages(
  bytes: Uint8Array,
  pageNumbers: readonly number[],
  margins: CropMargins,
): Promise<Uint8Array> {
  return (await cropPages(bytes, pageNumbers, margins)).bytes
}

/** A copy of the record moved by the crop shift, so it stays over what it marks. */
export function shiftRecord(record: AnnotationRecord, shift: CropShift): AnnotationRecord {
  const copy: AnnotationRecord = { ...record, x: record.x - shift.dx, y: record.y - shift.dy }
  if (record.points)
    copy.points = record.points.map((p) => ({ x: p.x - shift.dx, y: p.y - shift.dy }))
  return copy
}

/**
 * Gives the new page records the annotations of the old ones after `inserted`
 * pages went in at `position`: pages before keep theirs, pages after take
 * those of their old index, inserted pages get none.
 */
export function carryAnnotationsAcrossInsert(
  oldPages: readonly PageRecord[],
  newPages: PageRecord[],
  position: number,
  inserted: number,
): void {
  const n = Math.max(0, inserted)
  newPages.forEach((page, i) => {
    const from = i < position ? i : i >= position + n ? i - n : -1
    const old = from >= 0 ? oldPages[from] : undefined
    page.annotations = old
      ? old.annotations.map((a) => ({ ...a, pageNumber: page.pageNumber }))
      : []
  })
}
