/**
 * The header's search over a document's page text, read once and kept.
 *
 * Each page's text is read by pdf.js's worker (`getTextContent`) the first
 * time a search needs it and kept in a compact form: the page's joined text
 * (`joinTextRuns`) and, per run, where it starts in that text, how long it is
 * and its box; nothing of pdf.js's item objects stays. A later query reads the
 * kept pages from memory and only the pages not kept yet from the worker.
 * What is kept belongs to one document's bytes and is dropped when they change
 * (an edit, a save that rewrote them) or when the document is closed; it
 * stays within `KEPT_BUDGET` bytes, past which pages are searched but not
 * kept, so a 50,000-page document does not grow the window without end.
 * Pages read from the file's text (cheap to read again, in ranges) are kept
 * within the smaller `FILE_KEPT_BUDGET`; a page the back end sent cut (its
 * text longer than a person reads, megabytes) is never kept: its hits are
 * those the back end counted in its full text for the query, so what the
 * window holds while searching grows with the hits, not the pages read.
 *
 * A search reads the pages in order (from page 1, or from a given page to the
 * last and then from the first), a few at a time on the workers, and reports
 * as it goes: the hits found so far (in page order) and how many pages are
 * read. Its signal stops it between pages; the pages read stay kept.
 */
import { openPdfJs, openPdfJsOnOwnWorkers, closePdfJs, type PdfJsDocument } from '../../document'
import type { SearchResult } from '../../store/types'
import {
  characterStarts,
  readGlyphWidths,
  searchMatcher,
  type GlyphWidths,
  type RawItem,
} from './pageText'

/** One page's text as kept: what finds a query and places its hits. */
export interface PageText {
  /** The page's runs joined (a line feed after each run that ends a line). */
  text: string
  /** Per run: its start in `text` and its length (the line feed after it not counted). */
  spans: Int32Array
  /** Per run: x, y (its origin in user space), width and height. */
  boxes: Float32Array
  /** Per run: its font's name on the page. */
  fonts?: string[]
  /**
   * The advances of the page's characters by font, read for a page with hits:
   * what places a hit inside a run where the page draws it (without them,
   * typical widths).
   */
  widths?: GlyphWidths
  /** Read from the file's text (no runs, no boxes): its hits are not placed. */
  fromFile?: boolean
}

/** How a search reports. */
export interface SearchProgress {
  /** The hits so far, in page order, and how many of how many pages are read. */
  onUpdate?: (hits: SearchResult[], done: number, total: number) => void
  signal?: AbortSignal
  /** The 0-based page (of the bytes) to read first; the pages before it come last. */
  fromPage?: number
  /**
   * Reads the pages' texts as the file holds them, when the document shows
   * just what its bytes hold: pages not kept are read so, and their hits
   * come unplaced. Without it, or when it cannot open the bytes, pdf.js reads.
   */
  fileText?: FileTextOpener
}

/** A page the back end sent cut: its hits of the query, counted in its full text. */
export interface CutPage {
  count: number
  /** The hits' texts, each with how many hits have it (they may count fewer than `count`). */
  hits: Array<[string, number]>
}

/** The texts of pages as the file holds them, read in ranges (the back end). */
export interface FileTextReader {
  total: number
  /**
   * The texts of pages `first` to `last` (0-based, inclusive); the pages in
   * `cut` (0-based) were sent cut, and their hits of `query` come with them.
   */
  read: (
    first: number,
    last: number,
    query: string,
  ) => Promise<{ texts: string[]; cut?: ReadonlyMap<number, CutPage> }>
  /** Ranges read at once. */
  parallel: number
  close: () => Promise<void>
}

/** Opens the file's texts of the bytes; rejects when it cannot (the route is then pdf.js's). */
export type FileTextOpener = (bytes: Uint8Array) => Promise<FileTextReader>

/** Pages of the first range read from the file. */
const FIRST_FILE_RANGE = 32

/** The kept form of a page's text as the file holds it. */
export function fileTextOf(text: string): PageText {
  return { text, spans: new Int32Array(0), boxes: new Float32Array(0), fromFile: true }
}

/**
 * Pages per range read from the file: one round of ranges over the document
 * (each range costs a program's start, some 0.1 s in the window), 16 to 1,000
 * pages.
 */
export function fileRange(total: number, parallel: number): number {
  return Math.max(16, Math.min(1000, Math.ceil(total / parallel)))
}

/** Bytes of kept text and boxes per document, at most. */
export const KEPT_BUDGET = 128 * 1024 * 1024
/** Of which pages read from the file's text, at most. */
export const FILE_KEPT_BUDGET = 32 * 1024 * 1024
/** Pages stepped to and placed kept past the budget, at most. */
export const PLACED_PAST_BUDGET = 8
/** Pages asked of the worker at once. */
const IN_FLIGHT = 8
/**
 * Pages read on one pdf.js document (per document read on at once) before
 * the bytes are opened afresh: pdf.js keeps every page it has read (on its
 * worker and here) until the document is closed, which over 50,000 pages
 * grows by gigabytes.
 */
export const REOPEN_EVERY = 2000
/** The shortest time between two reports after the first hit (ms). */
const REPORT_EVERY_MS = 100

/** Thrown when a search is stopped by its signal. */
export class SearchCancelled extends Error {
  constructor() {
    super('cancelled')
    this.name = 'SearchCancelled'
  }
}

/** The compact form of a page's text items (items without a string left out). */
export function pageTextOf(items: readonly RawItem[]): PageText {
  let runs = 0
  for (const item of items) if (typeof item.str === 'string') runs++
  const spans = new Int32Array(runs * 2)
  const boxes = new Float32Array(runs * 4)
  const fonts: string[] = new Array(runs)
  // The runs' characters in order, a line feed after each run that ends a
  // line: the text `joinTextRuns` makes of them.
  const parts: string[] = []
  let at = 0
  let i = 0
  for (const item of items) {
    const str = item.str
    if (typeof str !== 'string') continue
    const t = item.transform ?? [1, 0, 0, 1, 0, 0]
    parts.push(item.hasEOL ? str + '\n' : str)
    spans[2 * i] = at
    spans[2 * i + 1] = str.length
    at += str.length + (item.hasEOL ? 1 : 0)
    boxes[4 * i] = t[4]
    boxes[4 * i + 1] = t[5]
    boxes[4 * i + 2] = item.width || 0
    boxes[4 * i + 3] = item.height || 12
    fonts[i] = item.fontName ?? ''
    i++
  }
  return { text: parts.join(''), spans, boxes, fonts }
}

const sizeOf = (p: PageText) =>
  p.text.length * 2 + p.spans.byteLength + p.boxes.byteLength + (p.fonts?.length ?? 0) * 8 + 64

/** The run holding character `k` of the joined text (the last run starting at or before it). */
function runAt(page: PageText, k: number): number {
  let lo = 0
  let hi = page.spans.length / 2 - 1
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1
    if (page.spans[2 * mid] <= k) lo = mid
    else hi = mid - 1
  }
  return lo
}

/**
 * The hit's box in user space: from its first character to its last one on
 * the first run's line (a hit across a line end shows on its first line),
 * each character as wide as its font's advance (`characterStarts`).
 */
export function hitBox(
  page: PageText,
  start: number,
  end: number,
): { x: number; y: number; width: number; height: number } | null {
  if (page.spans.length === 0) return null
  const { spans, boxes } = page
  let first = -1
  let left = Infinity
  let right = -Infinity
  let ri = runAt(page, start)
  let startsOf = -1
  let starts: Float64Array | null = null
  for (let k = start; k < end; k++) {
    while (ri + 1 < spans.length / 2 && spans[2 * (ri + 1)] <= k) ri++
    const c = k - spans[2 * ri]
    const length = spans[2 * ri + 1]
    if (c < 0 || c >= length) continue // a line feed between runs
    if (first === -1) first = ri
    else if (Math.abs(boxes[4 * ri + 1] - boxes[4 * first + 1]) > 0.5 * boxes[4 * first + 3])
      continue
    if (startsOf !== ri) {
      const str = page.text.substr(spans[2 * ri], length)
      starts = characterStarts(str, page.widths?.get(page.fonts?.[ri] ?? ''))
      startsOf = ri
    }
    const w = boxes[4 * ri + 2]
    left = Math.min(left, boxes[4 * ri] + starts![c] * w)
    right = Math.max(right, boxes[4 * ri] + starts![c + 1] * w)
  }
  if (first === -1) return null
  return { x: left, y: boxes[4 * first + 1], width: right - left, height: boxes[4 * first + 3] }
}

/** The hits the back end counted on a page it sent cut, unplaced. */
function cutPageHits(cut: CutPage, index: number, query: string): SearchResult[] {
  const out: SearchResult[] = []
  const hit = (text: string) =>
    out.push({ pageNumber: index + 1, originalPageIndex: index, text, unplaced: true })
  for (const [text, n] of cut.hits) for (let k = 0; k < n && out.length < cut.count; k++) hit(text)
  while (out.length < cut.count) hit(query.trim())
  return out
}

/** The hits of a query on one kept page (0-based index of the bytes). */
function pageHits(
  page: PageText,
  index: number,
  find: (text: string) => Array<[number, number]>,
): SearchResult[] {
  const out: SearchResult[] = []
  for (const [start, end] of find(page.text)) {
    if (page.fromFile) {
      const text = page.text.slice(start, end)
      out.push({ pageNumber: index + 1, originalPageIndex: index, text, unplaced: true })
      continue
    }
    const box = hitBox(page, start, end)
    if (!box) continue
    out.push({
      pageNumber: index + 1,
      originalPageIndex: index,
      text: page.text.slice(start, end),
      ...box,
    })
  }
  return out
}

/**
 * Reads the advances of the page's fonts into a page with hits, where the
 * reader can (a page it cannot read them of places its hits by typical widths).
 */
async function withWidths(
  page: PageText,
  index: number,
  reader: { widths?: (index: number) => Promise<GlyphWidths> },
  find: (text: string) => Array<[number, number]>,
): Promise<void> {
  if (!reader.widths || page.widths || find(page.text).length === 0) return
  page.widths = await reader.widths(index).catch(() => undefined)
}

/** Reads a page's text items; the default asks pdf.js's worker. */
export type PageReader = (index: number) => Promise<readonly RawItem[]>

/** Opens what reads the pages of some bytes: how many there are, and a reader; `close` ends it. */
export type ReaderOpener = (
  bytes: Uint8Array,
  /** How many pages are still to read, when known. */
  toRead?: number,
) => Promise<{
  total: number
  read: PageReader
  /** The advances of page `index`'s characters by font (read for pages with hits). */
  widths?: (index: number) => Promise<GlyphWidths>
  close: () => Promise<void>
  /** How many documents it reads on at once (1 by default): pages in flight and per opening scale by it. */
  parallel?: number
}>

/** Pages still to read past which a search reads on workers of its own as well. */
const MANY_PAGES = 300

/** Workers of its own a long reading uses beside the shared one. */
const ownWorkers = () =>
  Math.max(0, Math.min(3, (globalThis.navigator?.hardwareConcurrency ?? 2) - 2))

/**
 * Reads on the shared worker and, with many pages to read, on a few workers
 * of its own as well once they have opened the bytes, the pages dealt among
 * them in turn: pdf.js reads a page's text on one thread, and the viewer's
 * drawing on the shared worker is not held up behind a search. (On 10,000
 * pages of text, four workers read in 11 s what the shared one alone reads in
 * 24 s.)
 */
const pdfJsReader: ReaderOpener = async (bytes, toRead) => {
  const shared: PdfJsDocument = await openPdfJs(bytes)
  const docs = [shared]
  let closed = false
  const wanted = (toRead ?? shared.numPages) > MANY_PAGES ? ownWorkers() : 0
  const own = openPdfJsOnOwnWorkers(bytes, wanted).then(
    (opened) => {
      if (!closed) docs.push(...opened.docs)
      return opened
    },
    () => null, // the shared worker reads alone
  )
  // Pages asked of each document and not answered yet: a page goes to the
  // one with the fewest, so a worker kept busy (the shared one drawing pages
  // for the viewer) is given less.
  const pending = new Map<PdfJsDocument, number>()
  return {
    total: shared.numPages,
    parallel: 1 + wanted,
    read: async (index) => {
      let doc = docs[0]
      for (const d of docs) if ((pending.get(d) ?? 0) < (pending.get(doc) ?? 0)) doc = d
      pending.set(doc, (pending.get(doc) ?? 0) + 1)
      try {
        const page = await doc.getPage(index + 1)
        try {
          return (await page.getTextContent()).items as RawItem[]
        } finally {
          page.cleanup()
        }
      } finally {
        pending.set(doc, (pending.get(doc) ?? 1) - 1)
      }
    },
    widths: async (index) => {
      const page = await shared.getPage(index + 1)
      try {
        return await readGlyphWidths(page)
      } finally {
        page.cleanup()
      }
    },
    close: async () => {
      closed = true
      await closePdfJs(shared)
      await (await own)?.close()
    },
  }
}

/** The kept text of one document's bytes. */
export class DocumentText {
  readonly bytes: Uint8Array
  total = -1
  private readonly pages: Array<PageText | undefined> = []
  private kept = 0
  private keptFromFile = 0
  /** Pages placed past the budget, the oldest first. */
  private readonly placedPastBudget: number[] = []
  private readonly budget: number
  private readonly open: ReaderOpener

  constructor(bytes: Uint8Array, options: { budget?: number; open?: ReaderOpener } = {}) {
    this.bytes = bytes
    this.budget = options.budget ?? KEPT_BUDGET
    this.open = options.open ?? pdfJsReader
  }

  /** Bytes kept now. */
  get keptBytes(): number {
    return this.kept
  }

  /** How many pages are kept. */
  get keptPages(): number {
    return this.pages.reduce((n, p) => n + (p ? 1 : 0), 0)
  }

  private keep(index: number, page: PageText): void {
    const size = sizeOf(page)
    if (this.kept + size > this.budget) return
    if (page.fromFile) {
      if (this.keptFromFile + size > Math.min(this.budget, FILE_KEPT_BUDGET)) return
      this.keptFromFile += size
    }
    this.pages[index] = page
    this.kept += size
  }

  /** Page `index` kept no more. */
  private unkeep(index: number): void {
    const page = this.pages[index]
    if (!page) return
    this.kept -= sizeOf(page)
    if (page.fromFile) this.keptFromFile -= sizeOf(page)
    this.pages[index] = undefined
  }

  private dropFileTexts(): void {
    this.pages.forEach((page, index) => {
      if (page?.fromFile) this.unkeep(index)
    })
  }

  /** Searches running now, told when a page's hits are placed (`place`). */
  private readonly running = new Set<(index: number) => void>()

  /**
   * The hits of `query` on page `index` (of the bytes) placed from pdf.js's
   * text of that page, which replaces the file's text kept for it (running
   * searches then count that page's hits so): the page the user steps to.
   */
  async place(index: number, query: string): Promise<SearchResult[]> {
    const find = searchMatcher(query)
    if (!find) return []
    let page = this.pages[index]
    if (!page || page.fromFile) {
      const reader = await this.open(this.bytes, 1)
      try {
        page = pageTextOf(await reader.read(index))
        await withWidths(page, index, reader, find)
      } finally {
        await reader.close()
      }
      this.unkeep(index)
      // Kept past the budget too, but only the last few pages stepped to so.
      this.pages[index] = page
      this.kept += sizeOf(page)
      if (this.kept > this.budget) {
        this.placedPastBudget.push(index)
        while (this.placedPastBudget.length > PLACED_PAST_BUDGET)
          this.unkeep(this.placedPastBudget.shift()!)
      }
      // Running searches count the page so after the caller has shown it.
      setTimeout(() => {
        for (const tell of this.running) tell(index)
      })
    }
    return pageHits(page, index, find)
  }

  /**
   * Every hit of `query`, in page order (page numbers of the bytes, boxes in
   * user space), reported as pages are read. A blank query answers nothing
   * and reads nothing.
   */
  async search(query: string, progress: SearchProgress = {}): Promise<SearchResult[]> {
    const find = searchMatcher(query)
    if (!find) return []
    const { signal } = progress
    const stopped = () => {
      if (signal?.aborted) throw new SearchCancelled()
    }
    stopped()
    // Read by pdf.js alone, the file's texts kept by an earlier search go.
    if (!progress.fileText) this.dropFileTexts()
    let reader: Awaited<ReturnType<ReaderOpener>> | null = null
    let file: FileTextReader | null = null
    const toRead = () => (this.total < 0 ? undefined : this.total - this.keptPages)
    const unkept = () => this.total < 0 || this.keptPages < this.total
    let tell: ((index: number) => void) | null = null
    try {
      if (unkept() && progress.fileText) {
        // Any failure to open the file's text leaves the reading to pdf.js.
        file = await progress.fileText(this.bytes).catch(() => null)
        if (file && this.total >= 0 && file.total !== this.total) {
          await file.close()
          file = null
        }
        if (file) this.total = file.total
        stopped()
      }
      if (!file && unkept()) {
        reader = await this.open(this.bytes, toRead())
        this.total = reader.total
      }
      stopped()
      const total = this.total
      const byPage: Array<SearchResult[] | undefined> = new Array(total)
      // The pages this search has searched.
      const searched = new Uint8Array(total)
      const from = Math.min(Math.max(0, progress.fromPage ?? 0), Math.max(0, total - 1))
      const order = (n: number) => (from + n) % total
      let done = 0
      let found = 0
      let reported = -1
      let lastReport = 0
      const flat = () => {
        const out: SearchResult[] = []
        for (const hits of byPage) if (hits) for (const h of hits) out.push(h)
        return out
      }
      const report = (force: boolean) => {
        if (!progress.onUpdate) return
        const now = performance.now()
        const firstHit = reported <= 0 && found > 0
        if (!force && !firstHit && now - lastReport < REPORT_EVERY_MS) return
        lastReport = now
        reported = found
        progress.onUpdate(flat(), done, total)
      }
      const searchPage = (index: number, page: PageText | SearchResult[]) => {
        const hits = Array.isArray(page) ? page : pageHits(page, index, find)
        byPage[index] = hits.length ? hits : undefined
        found += hits.length
        searched[index] = 1
        done++
      }
      // A page placed while this search runs counts its placed hits.
      tell = (index: number) => {
        const page = this.pages[index]
        if (!searched[index] || !page) return
        found -= byPage[index]?.length ?? 0
        const hits = pageHits(page, index, find)
        byPage[index] = hits.length ? hits : undefined
        found += hits.length
        report(true)
      }
      this.running.add(tell)
      report(true)
      if (file) {
        try {
          await this.searchFileText(
            file,
            query,
            from,
            total,
            searchPage,
            () => report(false),
            stopped,
          )
        } catch (err) {
          if (err instanceof SearchCancelled) throw err
          // A range the file's reading failed on: pdf.js reads what is left.
        } finally {
          const closing = file
          file = null
          await closing.close()
        }
        stopped()
        if (searched.some((s, index) => !s && !this.pages[index]))
          reader = await this.open(this.bytes, toRead())
      }
      // Pages asked of the worker ahead of the one being searched.
      const asked = new Map<number, Promise<readonly RawItem[]>>()
      let next = 0
      let askedOfReader = 0
      const ask = () => {
        const parallel = reader?.parallel ?? 1
        while (
          reader &&
          next < total &&
          asked.size < IN_FLIGHT * parallel &&
          askedOfReader < REOPEN_EVERY * parallel
        ) {
          const index = order(next++)
          if (this.pages[index] || searched[index]) continue
          askedOfReader++
          const pending = reader.read(index)
          pending.catch(() => {}) // a page given up on by a stopped search
          asked.set(index, pending)
        }
      }
      for (let n = 0; n < total; n++) {
        stopped()
        const index = order(n)
        if (searched[index]) continue
        let page = this.pages[index]
        if (!page) {
          ask()
          if (!asked.has(index) && askedOfReader >= REOPEN_EVERY * (reader?.parallel ?? 1)) {
            // All asked of this reader are in (pages are asked and read in order).
            await reader!.close()
            reader = null
            stopped()
            reader = await this.open(this.bytes, toRead())
            askedOfReader = 0
            ask()
          }
          const pending = asked.get(index) ?? reader!.read(index)
          // A page read that fails is asked once more before the search fails:
          // another search's or the viewer's work on the shared worker can
          // clear what pdf.js holds for a page while it is read.
          const items = await pending.catch(() => {
            stopped()
            return reader!.read(index)
          })
          asked.delete(index)
          stopped()
          page = pageTextOf(items)
          await withWidths(page, index, reader!, find)
          stopped()
          this.keep(index, page)
          ask()
        }
        searchPage(index, page)
        report(false)
      }
      report(true)
      return flat()
    } finally {
      if (tell) this.running.delete(tell)
      if (file) await file.close()
      if (reader) await reader.close()
    }
  }

  /**
   * Reads the pages from the file's text in ranges, `file.parallel` at once,
   * in search order (from `from` to the last page, then from the first), and
   * searches each range's pages as it comes in order; a page kept already is
   * searched in its kept form, a page sent cut counts the hits the back end
   * found in it.
   */
  private async searchFileText(
    file: FileTextReader,
    query: string,
    from: number,
    total: number,
    searchPage: (index: number, page: PageText | SearchResult[]) => void,
    report: () => void,
    stopped: () => void,
  ): Promise<void> {
    const size = fileRange(total, file.parallel)
    const ranges: Array<[number, number]> = []
    // The first range short, so that hits near the start show at once.
    let first = Math.min(size, FIRST_FILE_RANGE)
    const add = (a: number, b: number) => {
      for (let f = a; f <= b; f += first, first = size) ranges.push([f, Math.min(b, f + first - 1)])
    }
    add(from, total - 1)
    if (from > 0) add(0, from - 1)
    // A range whose pages are all kept is not read again (null).
    const pending: Array<ReturnType<FileTextReader['read']> | Promise<null>> = []
    let next = 0
    const issue = () => {
      while (next < ranges.length && pending.length < file.parallel) {
        const [a, b] = ranges[next++]
        let kept = true
        for (let index = a; kept && index <= b; index++) kept = !!this.pages[index]
        const texts = kept ? Promise.resolve(null) : file.read(a, b, query)
        texts.catch(() => {}) // a range given up on by a stopped search
        pending.push(texts)
      }
    }
    issue()
    for (const [a, b] of ranges) {
      stopped()
      const read = await pending.shift()!
      stopped()
      issue()
      const { texts, cut } = read ?? { texts: null, cut: undefined }
      if (texts && texts.length !== b - a + 1)
        throw new Error('the file gave another count of pages')
      for (let index = a; index <= b; index++) {
        let page = this.pages[index]
        const cutPage = page ? undefined : cut?.get(index)
        if (cutPage) {
          searchPage(index, cutPageHits(cutPage, index, query))
          continue
        }
        if (!page) {
          // (A range not read was all kept when it was asked for.)
          if (!texts) throw new Error('a page kept is no longer kept')
          page = fileTextOf(texts[index - a])
          this.keep(index, page)
        }
        searchPage(index, page)
      }
      report()
    }
  }
}

/** Documents kept at most (the least recently searched go first). */
const DOCUMENTS_AT_MOST = 2
const documents = new Map<string, DocumentText>()

/**
 * The kept text of document `id`'s bytes: the kept one while the bytes are
 * the same object, else a new one in its place (the old text goes).
 */
export function documentText(id: string, bytes: Uint8Array): DocumentText {
  let entry = documents.get(id)
  if (entry && entry.bytes !== bytes) entry = undefined
  documents.delete(id)
  entry ??= new DocumentText(bytes)
  documents.set(id, entry)
  while (documents.size > DOCUMENTS_AT_MOST) documents.delete(documents.keys().next().value!)
  return entry
}

/** Drops what is kept of the documents not named (closed ones). */
export function keepDocumentTexts(open: ReadonlySet<string>): void {
  for (const id of [...documents.keys()]) if (!open.has(id)) documents.delete(id)
}

/** The document kept for `id`, if any (for tests). */
export function keptDocumentText(id: string): DocumentText | undefined {
  return documents.get(id)
}

/**
 * Every occurrence of `query` in the pages' text, in page order and
 * position: each page's runs are read joined (`joinTextRuns`), so a phrase
 * stored in pieces, or broken at a line end, is found as it reads; letter
 * case and compatibility forms are ignored (Arabic stored as presentation
 * forms is found by its plain letters). Page numbers are those of the bytes
 * (1-based), boxes in user space. Nothing is kept: the bytes are read afresh
 * (the header's search keeps them, `documentText`). A blank query answers
 * nothing without opening the document.
 */
export async function searchPDF(
  bytes: Uint8Array,
  query: string,
  progress: SearchProgress = {},
): Promise<SearchResult[]> {
  return new DocumentText(bytes, { budget: 0 }).search(query, progress)
}
