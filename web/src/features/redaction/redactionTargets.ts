/**
 * The redaction search: where personal details and chosen words lie on the
 * pages and in the fields and annotations, as rectangles that cover them, for the Find and Redact dialog and
 * for redacting without review (`redactDocument`). The text is read and
 * matched by the page text module; this turns matches into covering boxes.
 */
import {
  eachPageText,
  findMatches,
  joinTextRuns,
  readGlyphWidths,
  pageGlyphMeasure,
  type GlyphWidths,
  type MeasuredRun,
  type MatchRequest,
  type PageTextRun,
  type ReadProgress,
  type ViewRect,
} from '../text/pageText'
import type { StructureText } from '../../document/markedContent'
import { readForRedactionAside, type MarkedPage, type UnplacedField } from './redactionReading'

/**
 * Where a hit lies outside the page's visible text: in a replacement text
 * (/ActualText), drawn outside the page's boxes (kept in the file, shown by no
 * viewer), or in a form field without a widget (on no page: `pageIndex` -1,
 * no rectangles; applying leaves such fields out of the rebuilt document).
 */
export type HiddenPlace = 'actualText' | 'offPage' | 'noWidget'

export interface RedactionHit {
  /** 0-based page index in the bytes. */
  pageIndex: number
  kind: string
  text: string
  /** Set for a hit outside the page's visible text. */
  where?: HiddenPlace
  /** The full name of the field without a widget the hit lies in. */
  field?: string
  /** One rectangle per run the match touches, in page view space. */
  rects: ViewRect[]
}

export interface RedactionTargets {
  hits: RedactionHit[]
  /** 0-based indexes of the pages without text, ascending. */
  pagesWithoutText: number[]
}

/**
 * Where each character of a run starts along the baseline, as a share of the
 * run's width: the reader gives a run's width but not its characters', and
 * in proportional type an average width misplaces a word in a long line by
 * several characters. The font's own widths are used where the page gave
 * them, typical widths elsewhere.
 */
function runCharacterStarts(run: MeasuredRun, widths?: GlyphWidths): Float64Array {
  const str = run.str
  const measure = pageGlyphMeasure(widths)
  const starts = new Float64Array(str.length + 1)
  for (let i = 0; i < str.length; i++) starts[i + 1] = starts[i] + measure(str[i], run)
  const total = starts[str.length] || 1
  for (let i = 0; i <= str.length; i++) starts[i] /= total
  return starts
}

/** How far a box reaches beyond its characters along the baseline, as a share of the height. */
export const EDGE = 0.1

/**
 * The rectangles covering the characters `start`..`end` of a joined page text:
 * one per run touched, as wide as those characters (their fonts' widths from
 * `widths`, else typical ones) and a tenth of the height more on each
 * side (never beyond the run), 0.3 of the height below the baseline and
 * 1.05 above, mapped into page view space as the smallest upright box (so
 * turned or slanted text is covered too).
 */
export function matchRects(
  runs: readonly PageTextRun[],
  runOf: Int32Array,
  charOf: Int32Array,
  start: number,
  end: number,
  view: readonly number[],
  widths?: GlyphWidths,
): ViewRect[] {
  const spans = new Map<number, { from: number; to: number }>()
  for (let k = start; k < end; k++) {
    const r = runOf[k]
    if (r < 0) continue
    const c = charOf[k]
    const span = spans.get(r)
    if (!span) spans.set(r, { from: c, to: c })
    else {
      span.from = Math.min(span.from, c)
      span.to = Math.max(span.to, c)
    }
  }
  const rects: ViewRect[] = []
  for (const [r, span] of spans) {
    const run = runs[r]
    const [a, b, c, d, e, f] = run.transform
    const sx = Math.hypot(a, b) || 1
    const sy = Math.hypot(c, d) || 1
    const u = [a / sx, b / sx]
    const v = [c / sy, d / sy]
    const h = run.height || sy
    const starts = runCharacterStarts(run, widths)
    const left = Math.max(0, starts[span.from] * run.width - EDGE * h)
    const right = Math.min(run.width, starts[span.to + 1] * run.width + EDGE * h)
    const corners = [
      [left, -0.3 * h],
      [right, -0.3 * h],
      [right, 1.05 * h],
      [left, 1.05 * h],
    ].map(([X, Y]) => {
      const ux = e + X * u[0] + Y * v[0]
      const uy = f + X * u[1] + Y * v[1]
      return [ux - view[0], view[3] - uy]
    })
    const xs = corners.map((p) => p[0])
    const ys = corners.map((p) => p[1])
    const x = Math.min(...xs)
    const y = Math.min(...ys)
    const rect = { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y }
    if (Number.isFinite(rect.x) && Number.isFinite(rect.y)) rects.push(rect)
  }
  return rects
}

/** The part of pdf.js's annotation data the search reads. */
export interface AnnotationText {
  subtype?: string
  rect?: number[]
  fieldName?: string
  fieldValue?: unknown
  contentsObj?: { str?: string }
  titleObj?: { str?: string }
  richText?: { str?: string }
  /** The text the annotation's appearance draws (pdf.js reads it for fields and FreeText). */
  textContent?: string[]
  /** A link's address (pdf.js: `url` when it reads as one, `unsafeUrl` as written). */
  url?: string
  unsafeUrl?: string
}

/** The texts an annotation shows or carries: value, contents, author, rich text, appearance, a link's address. */
export function textsOf(a: AnnotationText, typed?: ReadonlyMap<string, string>): string[] {
  const texts: string[] = []
  const add = (t: unknown) => {
    if (typeof t === 'string' && t.trim() && !texts.includes(t)) texts.push(t)
  }
  if (a.fieldName !== undefined && typed?.has(a.fieldName)) add(typed.get(a.fieldName))
  if (Array.isArray(a.fieldValue)) a.fieldValue.forEach(add)
  else add(a.fieldValue)
  add(a.contentsObj?.str)
  add(a.titleObj?.str)
  add(a.richText?.str)
  if (Array.isArray(a.textContent)) add(a.textContent.join(' '))
  add(a.unsafeUrl)
  add(a.url)
  return texts
}

/**
 * The hits in the text that form fields and annotations draw or carry (a
 * field's value, a note's or a FreeText's contents and author, the text of
 * its appearance): each covers the whole annotation, so applying removes it,
 * value and appearance alike. A popup is left out (its parent carries its
 * text). `typed` gives field values typed in the window, by field name.
 */
export function annotationHits(
  annotations: readonly AnnotationText[],
  pageIndex: number,
  view: readonly number[],
  request: MatchRequest,
  typed?: ReadonlyMap<string, string>,
): RedactionHit[] {
  const hits: RedactionHit[] = []
  for (const a of annotations) {
    if (a.subtype === 'Popup' || !Array.isArray(a.rect) || a.rect.length !== 4) continue
    const [x1, y1, x2, y2] = a.rect
    const rect = {
      x: Math.min(x1, x2) - view[0],
      y: view[3] - Math.max(y1, y2),
      width: Math.abs(x2 - x1),
      height: Math.abs(y2 - y1),
    }
    if (![rect.x, rect.y, rect.width, rect.height].every(Number.isFinite)) continue
    const seen = new Set<string>()
    for (const text of textsOf(a, typed))
      for (const m of findMatches(text, request)) {
        const key = `${m.kind}\u0000${m.text.toLowerCase()}`
        if (seen.has(key)) continue
        seen.add(key)
        hits.push({ pageIndex, kind: m.kind, text: m.text, rects: [rect] })
      }
  }
  return hits
}

/** The part of a pdf.js text item the marked-content reading needs. */
interface MarkedItem extends RawItemLike {
  type?: string
  id?: string | null
}
type RawItemLike = { str?: string; transform?: number[]; width?: number; height?: number }

/**
 * The hits in the replacement texts (/ActualText) of page `pageIndex`: of its
 * marked content and of the structure elements on it. Each covers the text
 * its marked content draws (`items`: pdf.js's text with the marked content),
 * or the whole page when it draws none there.
 */
export function actualTextHits(
  marked: MarkedPage,
  pageIndex: number,
  structure: readonly StructureText[],
  items: () => Promise<MarkedItem[]>,
  view: readonly number[],
  request: MatchRequest,
): Promise<RedactionHit[]> {
  const found: Array<{ kind: string; text: string; order?: number; mcids?: number[] }> = []
  for (const m of marked.actual)
    if (m.actualText)
      for (const hit of findMatches(m.actualText, request))
        found.push({ kind: hit.kind, text: hit.text, order: m.order })
  for (const s of structure)
    if (s.pageIndex === pageIndex)
      for (const hit of findMatches(s.text, request))
        found.push({ kind: hit.kind, text: hit.text, mcids: s.mcids })
  if (found.length === 0) return Promise.resolve([])
  return items().then((list) => {
    // The runs drawn inside each marked-content sequence, by its order and by its id.
    const byOrder = new Map<number, PageTextRun[]>()
    const byId = new Map<number, PageTextRun[]>()
    const open: Array<{ order: number; mcid?: number }> = []
    let count = 0
    for (const item of list) {
      if (item.type === 'beginMarkedContent' || item.type === 'beginMarkedContentProps') {
        const id = /_mc(\d+)$/.exec(item.id ?? '')
        open.push({ order: count++, mcid: id ? Number(id[1]) : undefined })
      } else if (item.type === 'endMarkedContent') open.pop()
      else if (typeof item.str === 'string' && item.str.trim()) {
        const run: PageTextRun = {
          str: item.str,
          transform: item.transform ?? [1, 0, 0, 1, 0, 0],
          width: item.width || 0,
          height: item.height || 0,
          hasEOL: false,
        }
        for (const o of open) {
          byOrder.set(o.order, [...(byOrder.get(o.order) ?? []), run])
          if (o.mcid !== undefined) byId.set(o.mcid, [...(byId.get(o.mcid) ?? []), run])
        }
      }
    }
    // Counted otherwise than the content's operators, the order says nothing.
    const ordered = count === marked.count
    const whole = [{ x: 0, y: 0, width: view[2] - view[0], height: view[3] - view[1] }]
    return found.map((f) => {
      const runs =
        f.order !== undefined
          ? ordered
            ? (byOrder.get(f.order) ?? [])
            : []
          : (f.mcids ?? []).flatMap((m) => byId.get(m) ?? [])
      const rects = runs.flatMap((run) => {
        const joined = joinTextRuns([run])
        return matchRects([run], joined.runOf, joined.charOf, 0, joined.text.length, view)
      })
      return {
        pageIndex,
        kind: f.kind,
        text: f.text,
        rects: rects.length ? rects : whole,
        where: 'actualText' as const,
      }
    })
  })
}

/** Whether a box in page view space lies wholly outside the page. */
function outside(r: ViewRect, view: readonly number[]): boolean {
  const w = view[2] - view[0]
  const h = view[3] - view[1]
  return r.x + r.width <= 0 || r.x >= w || r.y + r.height <= 0 || r.y >= h
}

/**
 * Every hit of the request's kinds and terms, page by page (in a page's
 * text first, then in its fields and annotations), and the pages without
 * text. `typed` gives field values typed in the window, by field name.
 */
export async function findRedactionTargets(
  bytes: Uint8Array,
  request: MatchRequest,
  progress?: ReadProgress,
  typed?: ReadonlyMap<string, string>,
): Promise<RedactionTargets> {
  const hits: RedactionHit[] = []
  const pagesWithoutText: number[] = []
  // The file's objects (replacement texts, fields without a widget) and the
  // copy without edges are read off the window's thread.
  const { read, views, structure, marked, fields } = await readForRedactionAside(bytes)
  await eachPageText(
    read,
    async (pageIndex, items, readView, page) => {
      const view = views?.[pageIndex] ?? readView
      const inAnnotations = async () => {
        const annotations = (await page.getAnnotations().catch(() => [])) as AnnotationText[]
        hits.push(...annotationHits(annotations, pageIndex, view, request, typed))
        if (marked[pageIndex])
          hits.push(
            ...(await actualTextHits(
              marked[pageIndex],
              pageIndex,
              structure,
              async () =>
                (await page.getTextContent({ includeMarkedContent: true })).items as MarkedItem[],
              view,
              request,
            ).catch(() => [])),
          )
      }
      const runs: PageTextRun[] = []
      for (const item of items) {
        if (typeof item.str !== 'string') continue
        runs.push({
          str: item.str,
          transform: item.transform ?? [1, 0, 0, 1, 0, 0],
          width: item.width || 0,
          height: item.height || 0,
          hasEOL: !!item.hasEOL,
          fontName: item.fontName,
        })
      }
      if (runs.every((r) => r.str.trim() === '')) {
        pagesWithoutText.push(pageIndex)
        await inAnnotations()
        return
      }
      const { text, runOf, charOf } = joinTextRuns(runs)
      const matches = findMatches(text, request)
      // The fonts' widths are read only for a page with hits.
      const widths = matches.length ? await readGlyphWidths(page).catch(() => undefined) : undefined
      for (const m of matches) {
        const rects = matchRects(runs, runOf, charOf, m.start, m.end, view, widths)
        if (rects.length === 0) continue
        const hit: RedactionHit = { pageIndex, kind: m.kind, text: m.text, rects }
        if (rects.every((r) => outside(r, view))) hit.where = 'offPage'
        hits.push(hit)
      }
      await inAnnotations()
    },
    progress,
  )
  hits.push(...fieldsWithoutWidgetsHits(fields, request))
  return { hits, pagesWithoutText }
}

/** The hits in the values, defaults and tooltips of the fields that have no widget. */
export function fieldsWithoutWidgetsHits(
  fields: readonly UnplacedField[],
  request: MatchRequest,
): RedactionHit[] {
  const hits: RedactionHit[] = []
  for (const field of fields) {
    const seen = new Set<string>()
    for (const text of field.texts)
      for (const m of findMatches(text, request)) {
        const key = `${m.kind}\u0000${m.text.toLowerCase()}`
        if (seen.has(key)) continue
        seen.add(key)
        hits.push({
          pageIndex: -1,
          kind: m.kind,
          text: m.text,
          rects: [],
          where: 'noWidget',
          field: field.name,
        })
      }
  }
  return hits
}
