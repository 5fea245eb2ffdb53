/**
 * The text the pages of a PDF hold, read as runs with their position, and the
 * questions the interface asks of it: where a query occurs (the header's
 * search), the plain text of a page or of the document, which pages hold no
 * text, and which runs a page holds with their fonts and upright rectangles.
 * The matcher (`findMatches`) works on a page's joined text and is shared by
 * the redaction search and find and replace.
 *
 * Every reader opens its own pdf.js document on a copy of the bytes (on the
 * shared worker), reads the pages one after another and closes it, also on
 * failure; nothing is cached, so a changed document is always read afresh.
 * Page numbers and indexes here are those of the bytes; `shownResults` maps
 * them to the pages the user sees.
 */
import { withPdfJs, type PdfJsDocument } from '../../document'
import { pdfjsLib, type PdfJsPage } from '../../pdfjs'
import type { AnnotationRecord, PageRecord } from '../../document'
import { TEXT_BOX_PADDING } from '../../document/textLayout'
import { isCoveringRectangle, quarterTurnOf } from '../../viewer/text/textGeometry'
import type { SearchResult } from '../../store/types'
import { redactionPatterns } from './patterns'

/** One text item of a page, as pdf.js reports it. */
export interface PageTextRun {
  str: string
  /** The run's text matrix [a, b, c, d, e, f] in the page's user space. */
  transform: number[]
  width: number
  height: number
  hasEOL: boolean
  /** Only from `readTextRuns`. */
  fontName?: string
  /**
   * Only from `readTextRuns`: the run's rectangle in page view space (of
   * the unrotated page), or null when it is set at a slant.
   */
  rect?: ViewRect | null
  /**
   * Only from `readTextRuns`: the page rotation the run reads upright on,
   * when it is not 0 (a line running up the unrotated page reads across a
   * page shown at 90).
   */
  turn?: 90 | 180 | 270
  /** Only from `shownPageRuns`: the text box of the program's that shows this text. */
  annotationId?: string
  /**
   * Set down the page, one glyph under the other (a vertical font, or a box
   * of the program's holding one character a line): `width` is then the
   * glyphs' size and `height` the column's length.
   */
  vertical?: boolean
}

/** A box in page view space (points from the view box's top-left corner, y downward). */
export interface ViewRect {
  x: number
  y: number
  width: number
  height: number
}

export interface PageRuns {
  /** 0-based page index in the bytes. */
  pageIndex: number
  runs: PageTextRun[]
  /** The page's view box [x0, y0, x1, y1] in user space. */
  view: number[]
}

export interface JoinedText {
  text: string
  runOf: Int32Array
  charOf: Int32Array
}

export interface MatchRequest {
  kinds: readonly string[]
  terms?: readonly string[]
  wholeWords: boolean
  matchCase?: boolean
}

export interface TextMatch {
  kind: string
  text: string
  start: number
  end: number
}

/** What a long reading reports: the page it has reached, of how many; and whether to stop. */
export interface ReadProgress {
  onPage?: (done: number, total: number) => void
  signal?: AbortSignal
}

/** Thrown when a reading is stopped by its signal. */
export class ReadCancelled extends Error {
  constructor() {
    super('cancelled')
    this.name = 'ReadCancelled'
  }
}

export interface RawItem {
  str?: string
  transform?: number[]
  width?: number
  height?: number
  hasEOL?: boolean
  fontName?: string
  /** 'ttb' for a run set down the page (a vertical font: width is its size, height its length). */
  dir?: string
}

/**
 * Calls `visit` with each page's text items and view box, page 1 first. The
 * page's resources are released once its text is read.
 */
export async function eachPageText(
  bytes: Uint8Array,
  visit: (index: number, items: RawItem[], view: number[], page: PdfJsPage) => void | Promise<void>,
  progress: ReadProgress = {},
): Promise<number> {
  return withPdfJs(bytes, async (doc: PdfJsDocument) => {
    const total = doc.numPages
    for (let i = 0; i < total; i++) {
      if (progress.signal?.aborted) throw new ReadCancelled()
      const page = await doc.getPage(i + 1)
      try {
        const content = await page.getTextContent()
        await visit(i, content.items as RawItem[], page.view, page)
      } finally {
        page.cleanup()
      }
      progress.onPage?.(i + 1, total)
    }
    return total
  })
}

/** The runs of one page: items without a string (marked content) are left out. */
function runsOf(items: RawItem[], defaultHeight: (t: number[]) => number): PageTextRun[] {
  const runs: PageTextRun[] = []
  for (const item of items) {
    if (typeof item.str !== 'string') continue
    const transform = item.transform ?? [1, 0, 0, 1, 0, 0]
    runs.push({
      str: item.str,
      transform,
      width: item.width || 0,
      height: item.height || defaultHeight(transform),
      hasEOL: !!item.hasEOL,
      ...(item.fontName !== undefined ? { fontName: item.fontName } : {}),
      ...(item.dir === 'ttb' ? { vertical: true } : {}),
    })
  }
  return runs
}

const isBlank = (runs: readonly PageTextRun[]) => runs.every((r) => r.str.trim() === '')

/** (ux, uy) of user space in page view space. */
function toView(view: number[], ux: number, uy: number): [number, number] {
  return [ux - view[0], view[3] - uy]
}

// ---------------------------------------------------------------- search

/**
 * A text in compatibility form (NFKC: presentation forms, ligatures and
 * full-width letters become their plain letters) and lower case, with, for
 * each of its characters, the place in the original text it came from.
 */
export function searchForm(text: string): { text: string; from: Int32Array } {
  // Plain ASCII is its own compatibility form; only its case changes.
  if (ASCII.test(text)) return { text: text.toLowerCase(), from: identity(text.length) }
  const parts: string[] = []
  const from: number[] = []
  let i = 0
  for (const ch of text) {
    const plain = ch.charCodeAt(0) < 0x80 ? ch.toLowerCase() : ch.normalize('NFKC').toLowerCase()
    for (let k = 0; k < plain.length; k++) from.push(i)
    parts.push(plain)
    i += ch.length
  }
  return { text: parts.join(''), from: Int32Array.from(from) }
}

const ASCII = /^[\x00-\x7f]*$/

let identityMap = new Int32Array(0)
/** 0, 1, … n − 1 (a view of one shared array: read, never written). */
function identity(n: number): Int32Array {
  if (identityMap.length < n) {
    identityMap = new Int32Array(Math.max(n, 2 * identityMap.length))
    for (let i = 0; i < identityMap.length; i++) identityMap[i] = i
  }
  return identityMap.subarray(0, n)
}

/**
 * The places of `query` in a page's joined text, as [start, end) of the
 * joined text: letter case and compatibility forms ignored on both sides,
 * any run of white space in the query matching any white space (a line end
 * included), overlapping occurrences included.
 */
export function searchJoined(joined: string, query: string): Array<[number, number]> {
  return searchMatcher(query)?.(joined) ?? []
}

/**
 * What finds `query` in a page's joined text, as `searchJoined` does, the
 * query read once for all pages; null for a blank query.
 */
export function searchMatcher(query: string): ((joined: string) => Array<[number, number]>) | null {
  const words = searchForm(query.trim())
    .text.split(/\s+/)
    .filter((w) => w !== '')
  if (words.length === 0) return null
  const pattern = new RegExp(words.map(escapeLiteral).join('\\s+'), 'gu')
  // A page without the query's first letters in any case holds no hit; most
  // pages of a long document are passed over so, without their search form.
  const first = words[0][0]
  const quick =
    ASCII.test(first) && /\p{L}|\p{N}/u.test(first) ? new RegExp(escapeLiteral(first), 'i') : null
  return (joined) => {
    if (quick && ASCII.test(joined) && !quick.test(joined)) return []
    const hay = searchForm(joined)
    const found: Array<[number, number]> = []
    for (let at = 0; at <= hay.text.length;) {
      pattern.lastIndex = at
      const m = pattern.exec(hay.text)
      if (!m) break
      const start = hay.from[m.index]
      const last = m.index + m[0].length - 1
      const end = last + 1 < hay.from.length ? hay.from[last + 1] : joined.length
      // A character whose plain form is several letters ends at the next one's start.
      found.push([start, Math.max(end, start + 1)])
      at = m.index + 1
    }
    return found
  }
}

export { searchPDF } from './searchIndex'

/**
 * Results found on the bytes, on the pages the user sees: `pageNumber` becomes
 * the shown page's number, results on pages no longer shown are dropped.
 */
export function shownResults(
  results: readonly SearchResult[],
  pages:
    readonly Pick<PageRecord, 'pageNumber' | 'originalPageIndex'>[] | ReadonlyMap<number, number>,
): SearchResult[] {
  // A search reporting as it reads maps its hits with one map (`shownPageOf`).
  const shown = pages instanceof Map ? pages : shownPageOf(pages as PageRecord[])
  const out: SearchResult[] = []
  for (const r of results) {
    const index = r.originalPageIndex ?? r.pageNumber - 1
    const pageNumber = shown.get(index)
    if (pageNumber !== undefined) out.push({ ...r, pageNumber, originalPageIndex: index })
  }
  return out
}

/** Page index in the bytes → the number of the page showing it. */
export function shownPageOf(
  pages: readonly Pick<PageRecord, 'pageNumber' | 'originalPageIndex'>[],
): Map<number, number> {
  const shown = new Map<number, number>()
  for (const p of pages)
    if (!shown.has(p.originalPageIndex)) shown.set(p.originalPageIndex, p.pageNumber)
  return shown
}

// ---------------------------------------------------------------- plain text

const plainText = (items: RawItem[]) =>
  items
    .filter((i) => typeof i.str === 'string')
    .map((i) => i.str)
    .join(' ')

/** The text of page `pageNumber` (1-based): its runs joined by one space each. */
export async function getPageText(bytes: Uint8Array, pageNumber: number): Promise<string> {
  return withPdfJs(bytes, async (doc) => {
    const page = await doc.getPage(pageNumber)
    try {
      return plainText((await page.getTextContent()).items as RawItem[])
    } finally {
      page.cleanup()
    }
  })
}

/**
 * A page's text as its lines: a line ends where the text says so or where
 * the next run sits on another baseline; runs of a line are joined as they
 * stand, with a space where a gap parts them. No empty lines.
 */
export function pageLines(items: RawItem[]): string {
  const lines: string[] = []
  let line = ''
  let last: { y: number; end: number; height: number } | null = null
  const close = () => {
    const done = line.trimEnd()
    if (done.trim()) lines.push(done)
    line = ''
    last = null
  }
  for (const item of items) {
    if (typeof item.str !== 'string') continue
    const [a = 1, , , d = 1, x = 0, y = 0] = item.transform ?? []
    const height = item.height || Math.abs(d) || 10
    if (item.str.trim() !== '') {
      if (last && Math.abs(y - last.y) > 0.5 * Math.min(height, last.height)) close()
      if (last && !/\s$/.test(line) && !/^\s/.test(item.str) && x - last.end > 0.1 * height)
        line += ' '
      line += item.str
      last = { y, end: x + (item.width ?? 0) * Math.sign(a || 1), height }
    } else if (line) line += item.str
    if (item.hasEOL) close()
  }
  close()
  return lines.join('\n')
}

/**
 * The text of every page, each under its heading line "--- Page n ---", line
 * by line as the page holds it, pages apart by an empty line.
 */
export async function getDocumentText(bytes: Uint8Array, progress?: ReadProgress): Promise<string> {
  const pages: string[] = []
  await eachPageText(
    bytes,
    (index, items) => {
      pages.push(`--- Page ${index + 1} ---\n${pageLines(items)}`)
    },
    progress,
  )
  return pages.join('\n\n')
}

/** The 1-based numbers of the pages whose runs hold nothing but white space. */
export async function findPagesWithoutText(
  bytes: Uint8Array,
  progress?: ReadProgress,
): Promise<number[]> {
  const empty: number[] = []
  await eachPageText(
    bytes,
    (index, items) => {
      if (isBlank(runsOf(items, () => 0))) empty.push(index + 1)
    },
    progress,
  )
  return empty
}

// ---------------------------------------------------------------- runs with rectangles

/**
 * The upright rectangle of a run: from a quarter of its height below the
 * baseline to 0.95 of it above, over its whole width. Null for text that is
 * turned, slanted or mirrored, and for an empty run.
 */
export function uprightRect(run: PageTextRun, view: number[]): ViewRect | null {
  const [a, b, c, , e, f] = run.transform
  if (!(a > 0) || Math.abs(b) >= 0.01 * a || Math.abs(c) >= 0.01 * a || run.str === '') return null
  const [x1, y1] = toView(view, e, f + 0.95 * run.height)
  const [x2, y2] = toView(view, e + run.width, f - 0.25 * run.height)
  return {
    x: Math.min(x1, x2),
    y: Math.min(y1, y2),
    width: Math.abs(x2 - x1),
    height: Math.abs(y2 - y1),
  }
}

/**
 * The page rotation a run reads upright on, when its text runs along the
 * unrotated page's sides (up it at 90, leftwards at 180, down at 270); null
 * when it is set at a slant.
 */
export function runTurn(run: PageTextRun): 0 | 90 | 180 | 270 | null {
  return quarterTurnOf(run.transform)
}

/**
 * A run's rectangle in page view space whatever quarter turn it is set at:
 * from 0.25 of its height below its baseline to 0.95 above, along its
 * width. Null for a slanted or empty run.
 */
export function turnedRunRect(run: PageTextRun, view: number[]): ViewRect | null {
  const turn = runTurn(run)
  if (turn === null || run.str === '') return null
  if (turn === 0) return uprightRect(run, view)
  const [a, b, c, d, e, f] = run.transform
  const along = Math.hypot(a, b)
  const across = Math.hypot(c, d) || along
  const points = [0, run.width].flatMap((s) =>
    [-0.25, 0.95].map((t) =>
      toView(
        view,
        e + (a / along) * s + (c / across) * t * run.height,
        f + (b / along) * s + (d / across) * t * run.height,
      ),
    ),
  )
  const xs = points.map((p) => p[0])
  const ys = points.map((p) => p[1])
  const x = Math.min(...xs)
  const y = Math.min(...ys)
  return { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y }
}

/**
 * The column of a run set down the page, in page view space: pdf.js gives
 * the text position of its first glyph as its origin (the middle of the
 * column's top: a vertical glyph hangs from it, centred), its size as its
 * width and its length as its height. Null when it is not upright or is empty.
 */
export function verticalRunRect(run: PageTextRun, view: number[]): ViewRect | null {
  const [a, b, c, , e, f] = run.transform
  if (!(a > 0) || Math.abs(b) >= 0.01 * a || Math.abs(c) >= 0.01 * a || run.str === '') return null
  const size = run.width || a
  const [x, y] = toView(view, e - size / 2, f)
  return { x, y, width: size, height: Math.max(run.height, size) }
}

/** Whether a text of several lines holds one character a line (a column set as lines). */
export function isColumnText(text: string): boolean {
  const lines = text.split('\n')
  return lines.length > 1 && lines.every((l) => [...l].length === 1)
}

/** Every page's runs with their fonts and rectangles, pages without text included. */
export async function readTextRuns(
  bytes: Uint8Array,
  progress?: ReadProgress,
): Promise<PageRuns[]> {
  const pages: PageRuns[] = []
  await eachPageText(
    bytes,
    (index, items, view) => {
      const runs = runsOf(items, (t) => Math.hypot(t[2], t[3]) || 12)
      for (const run of runs) {
        if (run.vertical) {
          run.rect = verticalRunRect(run, view)
          continue
        }
        run.rect = turnedRunRect(run, view)
        const turn = runTurn(run)
        if (run.rect && turn) run.turn = turn
      }
      pages.push({ pageIndex: index, runs, view: [...view] })
    },
    progress,
  )
  return pages
}

/**
 * A page's runs as the page now shows them: the runs a cover of the
 * program's hides (their middle under a covering rectangle) left out, and
 * each of its text boxes on the page read as one run of its own, after the
 * page's runs (its whole text, its box as the rectangle), so that a second
 * replacement finds the first one's words and not the words it covered. `annotations` are the page's records (page view
 * space, as runs' rectangles are).
 */
export function shownPageRuns(page: PageRuns, annotations: readonly AnnotationRecord[]): PageRuns {
  const covers = annotations.filter(isCoveringRectangle)
  const hidden = (r: ViewRect) => {
    const cx = r.x + r.width / 2
    const cy = r.y + r.height / 2
    return covers.some(
      (c) =>
        cx >= Math.min(c.x, c.x + c.width) &&
        cx <= Math.max(c.x, c.x + c.width) &&
        cy >= Math.min(c.y, c.y + c.height) &&
        cy <= Math.max(c.y, c.y + c.height),
    )
  }
  const runs = page.runs.filter((r) => !r.rect || !hidden(r.rect))
  for (const a of annotations) {
    if (a.type !== 'text') continue
    const text =
      (a.richContent?.length ? a.richContent.map((r) => r.text).join('') : a.content) ?? ''
    if (text.trim() === '') continue
    const size = a.fontSize || 12
    const x = Math.min(a.x, a.x + a.width)
    const y = Math.min(a.y, a.y + a.height)
    const width = Math.abs(a.width)
    const upright = !((((a.turn ?? 0) % 360) + 360) % 180)
    // A column set one character a line reads as one vertical run.
    const column = isColumnText(text)
    runs.push({
      str: column ? text.replaceAll('\n', '') : text,
      ...(column ? { vertical: true } : {}),
      transform: [
        size,
        0,
        0,
        size,
        page.view[0] + x + TEXT_BOX_PADDING,
        page.view[3] - (y + TEXT_BOX_PADDING + size),
      ],
      width: column ? size : Math.max(0, width - 2 * TEXT_BOX_PADDING),
      height: column ? Math.abs(a.height) : size,
      hasEOL: true,
      fontName: '',
      rect: upright ? { x, y, width, height: Math.abs(a.height) } : null,
      annotationId: a.id,
    })
  }
  return { ...page, runs }
}

/** A page's characters' advance widths (thousandths of the size), by the font's name in its runs. */
export type GlyphWidths = Map<string, Map<string, number>>

/**
 * The advance width of each character the page draws, per font, as the
 * page's own fonts give them (read from its drawing operations): what places
 * a word inside a run exactly where the page shows it.
 */
export async function readGlyphWidths(page: PdfJsPage): Promise<GlyphWidths> {
  const widths: GlyphWidths = new Map()
  const { OPS } = await pdfjsLib()
  const list = await page.getOperatorList()
  let font: Map<string, number> | undefined
  let scale = 1
  for (let i = 0; i < list.fnArray.length; i++) {
    const op = list.fnArray[i]
    if (op === OPS.setFont) {
      const name = String(list.argsArray[i]?.[0] ?? '')
      font = widths.get(name)
      if (!font) widths.set(name, (font = new Map()))
      scale = glyphSpaceScale(page, name)
    } else if (op === OPS.showText && font) {
      for (const glyph of list.argsArray[i]?.[0] ?? []) {
        if (!glyph || typeof glyph !== 'object') continue
        const { unicode, width } = glyph as { unicode?: unknown; width?: unknown }
        if (typeof unicode !== 'string' || unicode === '' || typeof width !== 'number') continue
        if (!(width >= 0)) continue
        const chars = [...unicode]
        for (const ch of chars) if (!font.has(ch)) font.set(ch, (width * scale) / chars.length)
      }
    }
  }
  return widths
}

/**
 * What turns a font's glyph widths into thousandths of the size: 1, but for a
 * Type 3 font, whose widths are in its own glyph space, its FontMatrix's
 * horizontal scale times 1000 (a font of bitmaps at 0.012 a unit gives widths
 * near 40 where other fonts give 500).
 */
function glyphSpaceScale(page: PdfJsPage, name: string): number {
  const objs = (
    page as unknown as { commonObjs?: { has(k: string): boolean; get(k: string): unknown } }
  ).commonObjs
  let loaded: { isType3Font?: unknown; fontMatrix?: unknown } | undefined
  try {
    loaded = objs?.has(name) ? (objs.get(name) as typeof loaded) : undefined
  } catch {
    loaded = undefined
  }
  const matrix = loaded?.fontMatrix
  if (loaded?.isType3Font !== true || !Array.isArray(matrix)) return 1
  const [a, b] = matrix as number[]
  const along = Math.hypot(Number(a) || 0, Number(b) || 0)
  return along > 0 && Number.isFinite(along) ? along * 1000 : 1
}

// Helvetica's advance widths (thousandths of the font size) of the printable
// ASCII characters, from the space on.
const HELVETICA = [
  278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
  556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
  611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
  667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500,
  222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,
]

/** A character's typical share of a line's width: Helvetica's for ASCII, full width for CJK. */
function typicalWidth(code: number): number {
  if (code >= 32 && code < 127) return HELVETICA[code - 32]
  if (code >= 0x2e80 && code < 0xa000) return 1000
  if (code >= 0xac00 && code < 0xd7b0) return 1000
  if (code >= 0xff01 && code < 0xff61) return 1000
  return 556
}

/**
 * Where each character of a run starts along the baseline, as a share of the
 * run's width: the reader gives a run's width but not its characters', and
 * in proportional type an average width misplaces a word in a long line by
 * several characters. The font's own widths are used where the page gave
 * them, typical widths elsewhere.
 */
export function characterStarts(str: string, font?: Map<string, number>): Float64Array {
  const starts = new Float64Array(str.length + 1)
  for (let i = 0; i < str.length; i++)
    starts[i + 1] = starts[i] + (font?.get(str[i]) ?? typicalWidth(str.charCodeAt(i)))
  const total = starts[str.length] || 1
  for (let i = 0; i <= str.length; i++) starts[i] /= total
  return starts
}

/** A run as a measure of its text reads it. */
export interface MeasuredRun {
  str: string
  width: number
  transform: readonly number[]
  fontName?: string
}

/**
 * The width of a text of a run as the page's fonts give it (`widths`, else
 * typical widths): what places each glyph of a run where the page draws it.
 * A space the page draws no glyph for (a gap between words that pdf.js wrote
 * in as a space) takes its share of what the run's width leaves beyond its
 * glyphs.
 */
export function pageGlyphMeasure(widths?: GlyphWidths) {
  const gaps = new WeakMap<MeasuredRun, number>()
  const gapOf = (run: MeasuredRun, font: Map<string, number> | undefined): number => {
    let gap = gaps.get(run)
    if (gap !== undefined) return gap
    gap = typicalWidth(32)
    const size = Math.hypot(run.transform[0], run.transform[1])
    let glyphs = 0
    let count = 0
    for (let i = 0; i < run.str.length; i++) {
      if (run.str[i] === ' ') count++
      else glyphs += font?.get(run.str[i]) ?? typicalWidth(run.str.charCodeAt(i))
    }
    const left = size > 0 && count > 0 ? ((run.width / size) * 1000 - glyphs) / count : NaN
    if (left >= 0 && left < 1500) gap = left
    gaps.set(run, gap)
    return gap
  }
  return (text: string, run: MeasuredRun): number => {
    const font = widths?.get(run.fontName ?? '')
    let sum = 0
    for (let i = 0; i < text.length; i++) {
      const known = font?.get(text[i])
      sum +=
        known ?? (text[i] === ' ' && font ? gapOf(run, font) : typicalWidth(text.charCodeAt(i)))
    }
    return sum
  }
}

// ---------------------------------------------------------------- matching

/**
 * A page's runs as one text: the runs' characters in order, a line feed after
 * each run that ends a line; for each character its run and its place in the
 * run (-1 for the line feeds added).
 */
export function joinTextRuns(runs: readonly Pick<PageTextRun, 'str' | 'hasEOL'>[]): JoinedText {
  let length = 0
  for (const r of runs) length += r.str.length + (r.hasEOL ? 1 : 0)
  const runOf = new Int32Array(length)
  const charOf = new Int32Array(length)
  const parts: string[] = []
  let k = 0
  runs.forEach((r, ri) => {
    parts.push(r.str)
    for (let c = 0; c < r.str.length; c++, k++) {
      runOf[k] = ri
      charOf[k] = c
    }
    if (r.hasEOL) {
      parts.push('\n')
      runOf[k] = -1
      charOf[k] = -1
      k++
    }
  })
  return { text: parts.join(''), runOf, charOf }
}

const escapeLiteral = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')

/** The expression of a search term: literal pieces, any white space between them. */
export function termExpression(
  term: string,
  wholeWords: boolean,
  matchCase: boolean,
): RegExp | null {
  const trimmed = term.trim()
  if (trimmed === '') return null
  let source = trimmed.split(/\s+/).map(escapeLiteral).join('\\s+')
  if (wholeWords) source = `(?<![\\p{L}\\p{N}])${source}(?![\\p{L}\\p{N}])`
  return new RegExp(source, matchCase ? 'gu' : 'giu')
}

/**
 * The ways a pattern kind reads a joined text, so that a number or address
 * broken at a line end is still found: as laid out, with each line feed read
 * as a space ("DE89 3704" / "0044 …"), and with the line feeds left out
 * ("555-123-" / "4567"). `at` maps a place in the reading to the text's.
 */
function lineReadings(text: string): Array<{ text: string; at?: Int32Array }> {
  if (!text.includes('\n')) return [{ text }]
  const at = new Int32Array(text.length)
  let n = 0
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '\n') continue
    at[n++] = i
  }
  return [
    { text: text.replace(/\n/g, ' ') },
    { text: text.replace(/\n/g, ''), at: at.subarray(0, n) },
  ]
}

/**
 * The matches of the request's pattern kinds and terms in a joined page text,
 * sorted by start, none overlapping another: the longer wins, then the earlier,
 * then the one found first (kinds before terms, each in request order).
 */
export function findMatches(text: string, request: MatchRequest): TextMatch[] {
  const candidates: TextMatch[] = []
  const readings = lineReadings(text)
  for (const name of request.kinds) {
    const kind = redactionPatterns.find((k) => k.name === name)
    if (!kind) continue
    for (const { text: read, at } of readings)
      for (const m of read.matchAll(new RegExp(kind.expression.source, 'g'))) {
        if (m[0] === '' || (kind.accept && !kind.accept(m[0]))) continue
        const start = at ? at[m.index] : m.index
        const end = at ? at[m.index + m[0].length - 1] + 1 : m.index + m[0].length
        if (readings.length > 1 && candidates.some((c) => c.start === start && c.end === end))
          continue
        candidates.push({ kind: name, text: text.slice(start, end), start, end })
      }
  }
  for (const term of request.terms ?? []) {
    const expression = termExpression(term, request.wholeWords, !!request.matchCase)
    if (!expression) continue
    for (const m of text.matchAll(expression)) {
      if (m[0] === '') continue
      candidates.push({ kind: 'term', text: m[0], start: m.index, end: m.index + m[0].length })
    }
  }
  // A stable sort keeps the order found among equals.
  const order = candidates
    .map((c, i) => ({ c, i }))
    .sort(
      (p, q) => q.c.end - q.c.start - (p.c.end - p.c.start) || p.c.start - q.c.start || p.i - q.i,
    )
  // Matches are never empty, so two overlap exactly when they share a character.
  const taken = new Uint8Array(text.length)
  const kept: TextMatch[] = []
  for (const { c } of order) {
    if (taken.subarray(c.start, c.end).includes(1)) continue
    taken.fill(1, c.start, c.end)
    kept.push(c)
  }
  return kept.sort((p, q) => p.start - q.start)
}
