/**
 * Opening a document: PDF bytes become a `DocumentRecord` with its pages,
 * sizes, rotations, outline, XFA flag and the program's editable annotations
 * read back from the file, pictures included.
 */
import { v4 as uuidv4 } from 'uuid'
import { noteDiagnostic, timedDiagnosticStep } from './diagnostics'
import {
  closePdfJs,
  keepPdfJs,
  openPdfJs,
  openPdfJsByRanges,
  withPdfJs,
  type PdfJsDocument,
} from '../pdfjs'
import { attachArrival, type Arrival } from './arriving'
import { markOutlineAsRead } from './outlineAsRead'
import { readOutlineByLevels } from './outlineReading'
import type { AnnotationRecord, DocumentRecord, OutlineItem, PageRecord } from './records'
import { ownSizeOf, pageRecordsOf, PAGES_READ_ON_OPENING } from './pageSizes'
import {
  ANNOTATIONS_MARKER,
  parseStoredAnnotations,
  picturesOf,
  restorePictures,
} from './storedAnnotations'
import { ownAnnotationsOfBytes } from './standardAnnotations'
import { parsedOnce } from './parsedRecords'
import { reconcileWithFile } from './sharedAnnotations'
import type { OwnAnnotations } from './ownAnnotations'
import { startOwnAnnotationsReader } from './ownAnnotations'
import { storedAnnotationsIn } from './metadata'

/**
 * Opens a copy of the bytes with pdf.js with XFA layout on; when that fails,
 * logs it and opens them without XFA (whose failure is the caller's). The
 * caller releases the result with `closePdfJs`.
 */
export async function openWithXfaIfPossible(bytes: Uint8Array): Promise<PdfJsDocument> {
  try {
    return await openPdfJs(bytes, { xfa: true })
  } catch (err) {
    console.warn('Could not read this document as an XFA form; opening it without:', err)
    return openPdfJs(bytes)
  }
}

/** True for a pure XFA form whose first page lays out at least one element. */
export async function hasXfaLayout(doc: PdfJsDocument): Promise<boolean> {
  try {
    if (!doc.isPureXfa) return false
    const page = await doc.getPage(1)
    const xfa = (await page.getXfa()) as { children?: unknown[] } | null
    return !!xfa?.children?.length
  } catch (err) {
    console.warn('Could not lay out this XFA form:', err)
    return false
  }
}

interface PdfJsOutlineNode {
  title?: string
  dest?: string | unknown[] | null
  count?: number
  items?: PdfJsOutlineNode[]
}

/**
 * The document's outline; destinations that do not resolve point to page 1.
 * An entry the file keeps closed (a negative /Count) is read folded, so a
 * long outline shows its top level only until the user unfolds a branch.
 * The destinations are resolved in a few calls to pdf.js, whatever the
 * number of entries: the named ones all at once, each page once.
 */
export async function readOutline(doc: PdfJsDocument): Promise<OutlineItem[]> {
  let outline: PdfJsOutlineNode[] | null
  try {
    outline = (await doc.getOutline()) as PdfJsOutlineNode[] | null
  } catch {
    return []
  }
  if (!outline?.length) return []

  // Every node once, without recursion (an outline may be nested very deep).
  const nodes: PdfJsOutlineNode[] = []
  for (let list = [outline]; list.length;) {
    const next: PdfJsOutlineNode[][] = []
    for (const items of list)
      for (const node of items) {
        nodes.push(node)
        if (node.items?.length) next.push(node.items)
      }
    list = next
  }

  let named: Map<string, unknown[]> | null = null
  if (nodes.some((node) => typeof node.dest === 'string'))
    try {
      const all = (await doc.getDestinations()) as
        Record<string, unknown[]> | Map<string, unknown[]>
      named = all instanceof Map ? all : new Map(Object.entries(all ?? {}))
    } catch {
      named = new Map()
    }
  const explicitOf = (dest: PdfJsOutlineNode['dest']): unknown[] | undefined => {
    const explicit = typeof dest === 'string' ? named?.get(dest) : dest
    return Array.isArray(explicit) && explicit.length > 0 ? explicit : undefined
  }
  type PageRef = Parameters<PdfJsDocument['getPageIndex']>[0]
  const keyOf = (ref: PageRef) => `${ref.num} ${ref.gen}`
  const refs = new Map<string, PageRef>()
  for (const node of nodes) {
    const first = explicitOf(node.dest)?.[0]
    if (first && typeof first === 'object') refs.set(keyOf(first as PageRef), first as PageRef)
  }
  const pageOfRef = new Map<string, number>()
  await Promise.all(
    [...refs].map(async ([key, ref]) => {
      try {
        pageOfRef.set(key, (await doc.getPageIndex(ref)) + 1)
      } catch {
        // An entry that cannot be resolved points to the first page.
      }
    }),
  )
  const pageOf = (dest: PdfJsOutlineNode['dest']): number => {
    const first = explicitOf(dest)?.[0]
    if (typeof first === 'number' && Number.isInteger(first)) return first + 1
    if (first && typeof first === 'object') return pageOfRef.get(keyOf(first as PageRef)) ?? 1
    return 1
  }

  const made = new Map<PdfJsOutlineNode, OutlineItem>()
  const itemOf = (node: PdfJsOutlineNode): OutlineItem => {
    const item: OutlineItem = {
      id: uuidv4(),
      title: node.title ?? '',
      pageNumber: pageOf(node.dest),
      children: [],
      expanded: !(node.items?.length && (node.count ?? 0) < 0),
    }
    made.set(node, item)
    return item
  }
  const top = outline.map(itemOf)
  for (const node of nodes)
    if (node.items?.length) made.get(node)!.children = node.items.map(itemOf)
  return top
}

/** The stored annotations text of the document's Info dictionary (see `storedAnnotationsIn`). */
async function readKeywords(doc: PdfJsDocument): Promise<string | undefined> {
  const { info } = (await doc.getMetadata()) as { info?: Record<string, unknown> }
  const custom = info?.Custom
  const text = (key: string) => {
    const value =
      key === 'Keywords'
        ? info?.Keywords
        : custom instanceof Map
          ? custom.get(key)
          : (custom as Record<string, unknown> | undefined)?.[key]
    return typeof value === 'string' ? value : undefined
  }
  return storedAnnotationsIn(text) ?? undefined
}

/** The kind of read of parsedRecords.ts that holds the Info dictionary's annotation records. */
const STORED_RECORDS_READ = 'stored records'

/**
 * Reads PDF bytes into a new document record. `data` is the array passed in
 * (not a copy). Fails when pdf.js cannot open the bytes or read a page; any
 * other problem only costs stored annotations, pictures, outline or the XFA flag.
 * The pdf.js document stays open for the viewer that shows the record next
 * (`takeKeptPdfJs`), so the bytes are parsed once.
 */
export async function loadPDFDocument(
  bytes: Uint8Array,
  name: string,
  path: string | null = null,
  options: OpeningOptions = {},
): Promise<DocumentRecord> {
  noteDiagnostic('open', `${name}, ${bytes.length} bytes`)
  startOwnAnnotationsReader()
  const doc = await timedDiagnosticStep('open/parse', () => openWithXfaIfPossible(bytes))
  return recordOf(
    doc,
    name,
    path,
    (record) => {
      record.data = bytes
      markOutlineAsRead(record.outline, bytes)
      return bytes
    },
    () => ownAnnotationsOfBytes(bytes),
    () => readOutlineByLevels(bytes, () => Promise.resolve(bytes)),
    options,
    (read) => parsedOnce(bytes, STORED_RECORDS_READ, read).then((kept) => structuredClone(kept)),
  )
}

/**
 * Reads a document whose bytes are still arriving into a new record: pdf.js
 * reads by ranges what it needs, and the record's `data` is the whole bytes
 * once they have arrived (see arriving.ts). Not for XFA forms: a document
 * read this way is opened without XFA layout (a pure XFA form fails).
 */
export async function loadArrivingDocument(
  arrival: Arrival,
  name: string,
  path: string | null = null,
  options: OpeningOptions = {},
): Promise<DocumentRecord> {
  noteDiagnostic('open', `${name}, ${arrival.length} bytes, by ranges`)
  const doc = await timedDiagnosticStep('open/parse', () =>
    openPdfJsByRanges(arrival.length, (begin, end) => arrival.range(begin, end)),
  )
  if (doc.isPureXfa) {
    await closePdfJs(doc)
    throw new Error('An XFA form is not read by ranges')
  }
  return recordOf(
    doc,
    name,
    path,
    (record) => {
      attachArrival(record, arrival)
      markOutlineAsRead(record.outline, arrival)
      return arrival
    },
    undefined,
    // By the back end's name for the bytes still arriving.
    async () =>
      arrival.heldName
        ? readOutlineByLevels({ $ref: arrival.heldName }, () => arrival.ready)
        : null,
    options,
  )
}

/** What an opening may be given besides the bytes. */
export interface OpeningOptions {
  /**
   * Starts page 1's drawing as soon as the document is parsed and known to
   * carry no annotation records of the program's: before anything else of
   * the record (attachments, other pages, the outline) is asked of pdf.js's
   * worker, which waits until the drawing has been asked.
   */
  drawFirstPage?: (doc: PdfJsDocument) => Promise<void> | void
}

/** Starts page 1's drawing; answers once it has been asked of pdf.js. */
async function firstPage(options: OpeningOptions, doc: PdfJsDocument): Promise<void> {
  try {
    await options.drawFirstPage?.(doc)
  } catch (err) {
    console.warn('Could not start drawing page 1:', err)
  }
}

/**
 * The record of an open pdf.js document. `setData` gives the record its
 * `data` and answers what the document is kept under for the viewer.
 * Closes `doc` unless it is kept. `hasRecords` is told when the file holds
 * annotation records (their standard annotations are to be found for page 1,
 * and compared with the records: see `reconcileWithFile`).
 * `outlineByLevels` reads the outline as it is unfolded (outlineReading.ts);
 * where it cannot, pdf.js reads the whole outline.
 */
async function recordOf(
  doc: PdfJsDocument,
  name: string,
  path: string | null,
  setData: (record: DocumentRecord) => object,
  hasRecords?: () => Promise<OwnAnnotations> | void,
  outlineByLevels?: () => Promise<OutlineItem[] | null>,
  options: OpeningOptions = {},
  storedOf: (
    read: () => Promise<Map<number, AnnotationRecord[]>>,
  ) => Promise<Map<number, AnnotationRecord[]>> = (read) => read(),
): Promise<DocumentRecord> {
  let opened: PdfJsDocument | null = doc
  // The back end reads the outline beside pdf.js's reading of the pages.
  const levels = outlineByLevels?.().catch((err: unknown) => {
    console.warn('Could not read the outline by levels:', err)
    return null
  })
  try {
    noteDiagnostic('open/pages', String(doc.numPages))

    let stored = new Map<number, AnnotationRecord[]>()
    let changedElsewhere = 0
    try {
      // The records are parsed once per bytes (parsedRecords.ts); each
      // opening has its own copy, which it changes.
      let own: Promise<OwnAnnotations> | void | undefined
      stored = await storedOf(async () => {
        const keywords = await timedDiagnosticStep('open/metadata', () => readKeywords(doc))
        const prefix = `${ANNOTATIONS_MARKER}:`
        if (!keywords?.startsWith(prefix)) return new Map<number, AnnotationRecord[]>()
        // The file's own annotations are read on their worker while the
        // records are parsed here.
        own = hasRecords?.()
        return parseStoredAnnotations(keywords.slice(prefix.length))
      })
      if (stored.size > 0) {
        own ??= hasRecords?.()
        // Only annotation records refer to pictures attached to the file.
        const pictures = await timedDiagnosticStep('open/attachments', () => picturesOf(doc))
        restorePictures(stored.values(), pictures)
        if (own)
          try {
            changedElsewhere = reconcileWithFile(stored, await own)
          } catch (err) {
            console.warn('Could not compare the records with the file:', err)
          }
      } else if (!doc.isPureXfa) await firstPage(options, doc)
    } catch (err) {
      console.warn('Could not read annotation metadata:', err)
      if (stored.size === 0 && !doc.isPureXfa) await firstPage(options, doc)
    }

    // A short document has every page read at once (all asked for together:
    // one after the other, each waits for a round trip to the worker). A long
    // one has page 1 read only: the rest show page 1's size until the viewer
    // reads them (see pageSizes.ts), so page 1 is not kept waiting.
    const count = doc.numPages
    const readNow = count <= PAGES_READ_ON_OPENING ? count : Math.min(count, 1)
    const sizes = new Map(
      await timedDiagnosticStep('open/pages-read', () =>
        Promise.all(
          Array.from(
            { length: readNow },
            async (_, i) => [i, ownSizeOf(await doc.getPage(i + 1))] as const,
          ),
        ),
      ),
    )
    const pages: PageRecord[] = pageRecordsOf(count, sizes, (n) => stored.get(n) ?? [])

    const isXfa = await hasXfaLayout(doc)
    const record = {
      id: uuidv4(),
      name,
      path,
      pageCount: doc.numPages,
      currentPage: 1,
      zoom: 1,
      rotation: 0,
      isModified: false,
      pages,
      outline: (await levels) ?? (await readOutline(doc)),
      isXfa,
    } as Omit<DocumentRecord, 'data'> as DocumentRecord
    if (changedElsewhere) record.changedElsewhere = changedElsewhere
    const key = setData(record)
    // The viewer opens pure XFA forms with their layout only when it shows them so.
    if (!doc.isPureXfa || isXfa) {
      keepPdfJs(key, doc)
      opened = null
      // Page 1 is drawn once pdf.js has read its annotations (to leave out
      // the ones drawn from records): its worker reads them while the viewer
      // is made.
      if (stored.size > 0)
        void doc
          .getPage(1)
          .then((page) => page.getAnnotations())
          .catch(() => {})
    }
    return record
  } finally {
    await closePdfJs(opened)
  }
}

/**
 * Renders one page (1-based) into a new canvas at `scale`; `rotation` replaces
 * the page's own. The canvas is the platform's (an HTML canvas in the page).
 */
export async function renderPageToCanvas(
  bytes: Uint8Array,
  pageNumber: number,
  scale: number,
  rotation = 0,
): Promise<HTMLCanvasElement> {
  return withPdfJs(bytes, async (doc) => {
    const page = await doc.getPage(pageNumber)
    const viewport = page.getViewport({ scale, rotation })
    const factory = doc.canvasFactory as {
      create(w: number, h: number): { canvas: HTMLCanvasElement }
    }
    const { canvas } = factory.create(Math.floor(viewport.width), Math.floor(viewport.height))
    await page.render({ canvas, viewport }).promise
    return canvas
  })
}
