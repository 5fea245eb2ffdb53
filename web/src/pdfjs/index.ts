/**
 * The program's one door to pdf.js: the worker every document shares, and
 * opening bytes. The document core (loading, stored annotations), the page
 * viewer and every later reader of pages open their pdf.js documents here.
 *
 * In the page the worker script is a file of the build
 * (/assets/pdf.worker.min-[hash].mjs), served from the program's own assets
 * like every other script; the character maps, standard fonts, WebAssembly
 * decoders and colour profiles that pdf.js fetches as it needs them are copied
 * beside it under /pdfjs/ (vite.config.ts). In Node (the tests, the benchmarks)
 * pdf.js parses on the caller's thread and reads its data files from the
 * package, when `setPdfjsDataBase` names it.
 */
import type { PDFDataRangeTransport, PDFDocumentProxy, PDFPageProxy, PDFWorker } from 'pdfjs-dist'
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url'

export type { PDFDocumentProxy, PDFPageProxy, PageViewport } from 'pdfjs-dist'

export type PdfJsDocument = PDFDocumentProxy
export type PdfJsPage = PDFPageProxy

/** Where the build puts pdf.js's data files (see vite.config.ts). */
export const PDFJS_DATA_BASE = '/pdfjs/'

const inNode = typeof process !== 'undefined' && !!process.versions?.node

type PdfjsLib = typeof import('pdfjs-dist')
let lib: Promise<PdfjsLib> | undefined

/**
 * pdf.js itself, a chunk of its own that the welcome screen never loads:
 * fetched the first time a document is read, then kept.
 */
export function pdfjsLib(): Promise<PdfjsLib> {
  lib ??= import('pdfjs-dist').then(
    (m) => {
      if (!inNode) m.GlobalWorkerOptions.workerSrc = workerUrl
      return m
    },
    (err: unknown) => {
      lib = undefined
      throw err
    },
  )
  return lib
}

let worker: PDFWorker | undefined
let workerFailed = false

/**
 * The one pdf.js worker every document of the page shares, made on first use
 * and again after it was destroyed. Nothing in Node, or where no worker can
 * start: pdf.js then parses on the caller's own thread.
 */
export async function sharedPdfWorker(): Promise<PDFWorker | undefined> {
  if (inNode || workerFailed) return undefined
  const { PDFWorker } = await pdfjsLib()
  if (worker && !worker.destroyed) return worker
  try {
    worker = new PDFWorker()
    worker.promise.catch((err: unknown) => {
      console.warn('Could not start the shared PDF worker:', err)
    })
    return worker
  } catch (err) {
    workerFailed = true
    worker = undefined
    console.warn('Could not start the shared PDF worker:', err)
    return undefined
  }
}

/** Resolves once the shared worker answers; rejects with the reason it cannot. */
export async function sharedWorkerReady(): Promise<void> {
  const w = await sharedPdfWorker()
  if (!w) throw new Error('no worker')
  await w.promise
}

let dataBase: string | null = inNode ? null : PDFJS_DATA_BASE

/** Where pdf.js reads its data files from; null leaves them out. */
export function setPdfjsDataBase(base: string | null): void {
  dataBase = base
}

export function dataUrls() {
  const base = dataBase
  if (!base) return {}
  return {
    cMapUrl: base + 'cmaps/',
    cMapPacked: true,
    standardFontDataUrl: base + 'standard_fonts/',
    wasmUrl: base + 'wasm/',
    iccUrl: base + 'iccs/',
  }
}

export interface OpenOptions {
  /** Lay out pure XFA forms (the XFA pages of the viewer). */
  xfa?: boolean
  password?: string
}

/**
 * Opens the bytes with pdf.js on the shared worker. pdf.js takes over the
 * buffer it is given, so it gets a copy: the caller's array stays usable. The
 * caller releases the document with `closePdfJs`.
 */
export async function openPdfJs(
  bytes: Uint8Array,
  options: OpenOptions = {},
): Promise<PdfJsDocument> {
  return openOnWorker({ data: bytes.slice() }, options)
}

/**
 * Opens `source` on the shared worker; `failed`, when it rejects first, fails
 * the opening. A failed opening leaves nothing behind on the worker.
 */
async function openOnWorker(
  source:
    | { data: Uint8Array }
    | { range: PDFDataRangeTransport; disableAutoFetch: boolean; disableStream: boolean },
  options: OpenOptions,
  failed?: Promise<never>,
  own?: PDFWorker,
): Promise<PdfJsDocument> {
  const { getDocument } = await pdfjsLib()
  const w = own ?? (await sharedPdfWorker())
  const task = getDocument({
    ...source,
    enableXfa: options.xfa ?? false,
    password: options.password,
    verbosity: 0,
    // Fonts keep their names, so that edited page text gets the nearest font.
    fontExtraProperties: true,
    ...(w ? { worker: w } : {}),
    ...dataUrls(),
  })
  try {
    return await (failed ? Promise.race([task.promise, failed]) : task.promise)
  } catch (err) {
    await task.destroy().catch(() => {})
    throw err
  }
}

/**
 * Opens a document of `length` bytes that pdf.js reads by ranges through
 * `read` (only what it needs: the cross-reference table, page 1, ...), on the
 * shared worker. A failed read fails the opening. The caller releases the
 * document with `closePdfJs`.
 */
export async function openPdfJsByRanges(
  length: number,
  read: (begin: number, end: number) => Promise<Uint8Array>,
  options: OpenOptions = {},
): Promise<PdfJsDocument> {
  const { PDFDataRangeTransport } = await pdfjsLib()
  const transport = new PDFDataRangeTransport(length, null)
  let failRead: (err: unknown) => void = () => {}
  const readFailed = new Promise<never>((_, reject) => (failRead = reject))
  // A read failing after the opening fails what asked for it (pdf.js waits in vain).
  readFailed.catch(() => {})
  transport.requestDataRange = (begin: number, end: number) => {
    read(begin, end).then((chunk) => transport.onDataRange(begin, chunk), failRead)
  }
  return openOnWorker(
    { range: transport, disableAutoFetch: true, disableStream: true },
    options,
    readFailed,
  )
}

/**
 * Opens the bytes on `count` workers of their own, beside the shared one, for
 * a long reading shared among them (the pages' text of a search): each gets
 * its copy of the bytes. Where no worker can start (Node), none. `close`
 * releases the documents and their workers.
 */
export async function openPdfJsOnOwnWorkers(
  bytes: Uint8Array,
  count: number,
): Promise<{ docs: PdfJsDocument[]; close: () => Promise<void> }> {
  if (inNode || workerFailed || count <= 0) return { docs: [], close: async () => {} }
  const { PDFWorker } = await pdfjsLib()
  const workers: PDFWorker[] = []
  const opened: PdfJsDocument[] = []
  const close = async () => {
    await Promise.all(opened.map((d) => closePdfJs(d)))
    for (const w of workers) w.destroy()
  }
  try {
    for (let i = 0; i < count; i++) workers.push(new PDFWorker())
    await Promise.all(
      workers.map(async (w) => {
        opened.push(await openOnWorker({ data: bytes.slice() }, {}, undefined, w))
      }),
    )
    return { docs: [...opened], close }
  } catch (err) {
    await close()
    throw err
  }
}

/** Releases a pdf.js document and what its worker holds for it (never the shared worker). */
export async function closePdfJs(doc: PdfJsDocument | null | undefined): Promise<void> {
  if (!doc) return
  try {
    await doc.loadingTask.destroy()
  } catch {
    // Already gone.
  }
}

/** Runs `work` on a pdf.js document of the bytes and releases it afterwards. */
export async function withPdfJs<T>(
  bytes: Uint8Array,
  work: (doc: PdfJsDocument) => Promise<T>,
  options: OpenOptions = {},
): Promise<T> {
  const doc = await openPdfJs(bytes, options)
  try {
    return await work(doc)
  } finally {
    await closePdfJs(doc)
  }
}

// What a kept or shown pdf.js document was opened from: the bytes themselves,
// or the handle of bytes still arriving (document/arriving.ts), which stays the
// key once they have arrived.
export type PdfJsKey = object

// A document the document core has just read, kept open for the viewer that
// shows it next: the same pdf.js document, its pages already read, instead of
// a second copy of the bytes parsed again. A few at most, each for a short
// while (a document read and never shown does not hold its copy in the
// worker); the oldest are closed first.
const KEPT_AT_MOST = 2
export const KEPT_FOR_MS = 30_000
const kept: Array<{ bytes: PdfJsKey; doc: PdfJsDocument; timer: ReturnType<typeof setTimeout> }> =
  []

function release(i: number): PdfJsDocument {
  const [entry] = kept.splice(i, 1)
  clearTimeout(entry.timer)
  return entry.doc
}

/** Keeps `doc`, opened from exactly these bytes, for `takeKeptPdfJs`. */
export function keepPdfJs(bytes: PdfJsKey, doc: PdfJsDocument): void {
  const timer = setTimeout(() => {
    const i = kept.findIndex((k) => k.doc === doc)
    if (i >= 0) void closePdfJs(release(i))
  }, KEPT_FOR_MS)
  kept.push({ bytes, doc, timer })
  while (kept.length > KEPT_AT_MOST) void closePdfJs(release(0))
}

/** The kept document of these very bytes, handed over (the caller closes it), or nothing. */
export function takeKeptPdfJs(bytes: PdfJsKey): PdfJsDocument | undefined {
  const i = kept.findIndex((k) => k.bytes === bytes)
  if (i < 0) return undefined
  return release(i)
}

// The document a viewer shows, lent to the readers beside it (the page
// sidebar's thumbnails) so that the bytes are parsed and held once. The viewer
// owns it: it lends it when open and withdraws it before closing it; a reader
// never closes it.
const shown = new Map<PdfJsKey, PdfJsDocument>()
const awaiting = new Map<PdfJsKey, Array<(doc: PdfJsDocument) => void>>()

const lentListeners: Array<(key: PdfJsKey) => void> = []

/** Calls `listener` with the key of every document lent (its page in view drawn). */
export function onPdfJsLent(listener: (key: PdfJsKey) => void): void {
  lentListeners.push(listener)
}

/** Lends `doc`, opened from exactly these bytes, to `shownPdfJs`. */
export function showPdfJs(bytes: PdfJsKey, doc: PdfJsDocument): void {
  noteOpenedPdfJs(bytes, doc)
  shown.set(bytes, doc)
  for (const listener of lentListeners) listener(bytes)
  const waiting = awaiting.get(bytes)
  awaiting.delete(bytes)
  for (const resolve of waiting ?? []) resolve(doc)
}

/** Withdraws a lent document (before its owner closes it). */
export function hidePdfJs(doc: PdfJsDocument): void {
  for (const [bytes, d] of shown) if (d === doc) shown.delete(bytes)
  for (const [bytes, d] of opened) if (d === doc) opened.delete(bytes)
}

// The same document as soon as the viewer has it open, before its page in
// view is drawn: for readers that ask pdf.js's worker only for what is cheap
// (a page's own rotation) and draw elsewhere (the back end's thumbnails).
const opened = new Map<PdfJsKey, PdfJsDocument>()
const awaitingOpened = new Map<PdfJsKey, Array<(doc: PdfJsDocument) => void>>()

/** Notes `doc`, opened from exactly these bytes, for `openedPdfJs` (the viewer still owns it). */
export function noteOpenedPdfJs(bytes: PdfJsKey, doc: PdfJsDocument): void {
  opened.set(bytes, doc)
  const waiting = awaitingOpened.get(bytes)
  awaitingOpened.delete(bytes)
  for (const resolve of waiting ?? []) resolve(doc)
}

/** The viewer's document of these very bytes, now or once it is open (lent or not). */
export function openedPdfJs(bytes: PdfJsKey): Promise<PdfJsDocument> {
  const doc = opened.get(bytes) ?? shown.get(bytes)
  if (doc) return Promise.resolve(doc)
  return new Promise((resolve) => {
    const list = awaitingOpened.get(bytes) ?? []
    list.push(resolve)
    awaitingOpened.set(bytes, list)
  })
}

/** The shown document of these very bytes, now or once a viewer lends it. */
export function shownPdfJs(bytes: PdfJsKey): Promise<PdfJsDocument> {
  const doc = shown.get(bytes)
  if (doc) return Promise.resolve(doc)
  return new Promise((resolve) => {
    const list = awaiting.get(bytes) ?? []
    list.push(resolve)
    awaiting.set(bytes, list)
  })
}

/** Forgets the readers still waiting for these bytes (they were replaced or closed). */
export function stopAwaitingPdfJs(bytes: PdfJsKey): void {
  awaiting.delete(bytes)
  awaitingOpened.delete(bytes)
}
