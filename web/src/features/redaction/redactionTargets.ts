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
  characterStarts,
  type GlyphWidths,
  type MatchRequest,
  type PageTextRun,
  type ReadProgress,
  type ViewRect,
} from '../text/pageText'

export interface RedactionHit {
  /** 0-based page index in the bytes. */
  pageIndex: number
  kind: string
  text: string
  /** One rectangle per run the match touches, in page view space. */
  rects: ViewRect[]
}

export interface RedactionTargets {
  hits: RedactionHit[]
  /** 0-based indexes of the pages without text, ascending. */
  pagesWithoutText: number[]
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
    const starts = characterStarts(run.str, widths?.get(run.fontName ?? ''))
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
  await eachPageText(
    bytes,
    async (pageIndex, items, view, page) => {
      const inAnnotations = async () => {
        const annotations = (await page.getAnnotations().catch(() => [])) as AnnotationText[]
        hits.push(...annotationHits(annotations, pageIndex, view, request, typed))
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
        if (rects.length > 0) hits.push({ pageIndex, kind: m.kind, text: m.text, rects })
      }
      await inAnnotations()
    },
    progress,
  )
  return { hits, pagesWithoutText }
}
