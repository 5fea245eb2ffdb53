/**
 * Find and replace on page text: where a query occurs in each page's runs,
 * which matches can be set again (inside one run set along the page's
 * sides), and the lines to set again with the replacement. The viewer
 * covers each changed run and sets its new text over it; saving takes the
 * covered characters out of the page. A line that runs up or down the
 * unrotated page (one that reads across a page shown at 90 or 270) is
 * measured in the frame of the page turned so that it reads upright.
 */
import {
  findMatches,
  joinTextRuns,
  type PageRuns,
  type PageTextRun,
  type ViewRect,
} from '../text/pageText'
import {
  displayBoxToPage,
  pageBoxToDisplay,
  pageToDisplay,
  type PageSize,
} from '../../viewer/pageFrame'
import { columnRight } from './lineFit'

export type BlockedReason = 'spansLines' | 'notHorizontal'

export interface ReplaceHit {
  /** The page index, a colon and the match's place among the page's matches. */
  id: string
  pageIndex: number
  /** The run holding the whole match, or -1 when it touches more than one. */
  runIndex: number
  start: number
  end: number
  text: string
  /** Context for the list: up to 24 characters on each side, white space folded. */
  before: string
  after: string
  blocked?: BlockedReason
}

export interface LineReplacement {
  pageIndex: number
  /** The whole line's rectangle (every run of it set in the same font). */
  rect: ViewRect
  /**
   * The line's baseline, y in page view space; with `turn`, y of the page
   * turned by it, where the line reads upright.
   */
  baseline: number
  /** The page rotation the line reads upright on, when not 0. */
  turn?: 90 | 180 | 270
  /** The program's text box that shows the line, when it is one: its text is changed. */
  annotationId?: string
  original: string
  replaced: string
  fontSize: number
  fontName: string
  /** The right edge of the line's column, page view x (a line set upright on the page only). */
  columnRight?: number
  /** Set down the page, one glyph under the other: `rect` is the column, `fontSize` its glyphs'. */
  vertical?: true
}

export interface FindOptions {
  matchCase: boolean
  wholeWords: boolean
}

const CONTEXT = 24
const fold = (s: string) => s.replace(/\s+/g, ' ')

/** Every match of `query` page by page, by position; blocked ones say why. */
export function findReplaceHits(
  pages: readonly PageRuns[],
  query: string,
  options: FindOptions,
): ReplaceHit[] {
  if (query.trim() === '') return []
  const hits: ReplaceHit[] = []
  for (const page of pages) {
    const { text, runOf, charOf } = joinTextRuns(page.runs)
    const matches = findMatches(text, {
      kinds: [],
      terms: [query],
      wholeWords: options.wholeWords,
      matchCase: options.matchCase,
    })
    matches.forEach((m, n) => {
      const runs = new Set<number>()
      for (let k = m.start; k < m.end; k++) if (runOf[k] >= 0) runs.add(runOf[k])
      const hit: ReplaceHit = {
        id: `${page.pageIndex}:${n}`,
        pageIndex: page.pageIndex,
        runIndex: -1,
        start: 0,
        end: 0,
        text: m.text,
        before: fold(text.slice(Math.max(0, m.start - CONTEXT), m.start)).trimStart(),
        after: fold(text.slice(m.end, m.end + CONTEXT)).trimEnd(),
      }
      if (runs.size === 1) {
        const [run] = runs
        let first = m.start
        while (runOf[first] < 0) first++
        let last = m.end - 1
        while (runOf[last] < 0) last--
        hit.runIndex = run
        hit.start = charOf[first]
        hit.end = charOf[last] + 1
        if (!page.runs[run].rect) hit.blocked = 'notHorizontal'
      } else hit.blocked = 'spansLines'
      hits.push(hit)
    })
  }
  return hits
}

/** The size of a page's view box (its unrotated frame). */
function pageSize(page: PageRuns): PageSize {
  return { width: page.view[2] - page.view[0], height: page.view[3] - page.view[1] }
}

/** Runs further apart than this many ems are not set again as one line. */
const LINE_GAP_EMS = 2.5
/** A space stands between two runs of a line that lie this many ems apart. */
const SPACE_GAP_EMS = 0.15

/**
 * The line around run `index`: it and the runs before and after it in the
 * page's order that continue it (upright, on its baseline, in its font and
 * size, not past a line end, not far apart), each with where its text starts
 * in the line's text (a space put between two that stand apart without one).
 */
export function lineAround(
  runs: readonly PageTextRun[],
  index: number,
  page: PageSize = { width: 0, height: 0 },
): { runs: number[]; starts: number[]; text: string } {
  const base = runs[index]
  const size = base.height || 12
  const turn = base.turn ?? 0
  // Each rectangle in the frame where the line reads upright.
  const shown = (r: PageTextRun) => (r.rect ? pageBoxToDisplay(r.rect, turn, page) : null)
  const continues = (a: PageTextRun, b: PageTextRun) => {
    const ra = shown(a)
    const rb = shown(b)
    return (
      !a.hasEOL &&
      !a.vertical &&
      !b.vertical &&
      !a.annotationId &&
      !b.annotationId &&
      !!ra &&
      !!rb &&
      (a.turn ?? 0) === turn &&
      (b.turn ?? 0) === turn &&
      a.fontName === base.fontName &&
      b.fontName === base.fontName &&
      Math.abs(rb.y - ra.y) <= 0.35 * size &&
      Math.abs(rb.height - ra.height) <= 0.01 * ra.height &&
      rb.x >= ra.x + ra.width - 0.5 * size &&
      rb.x - (ra.x + ra.width) <= LINE_GAP_EMS * size
    )
  }
  let first = index
  while (first > 0 && continues(runs[first - 1], runs[first])) first--
  let last = index
  while (last + 1 < runs.length && continues(runs[last], runs[last + 1])) last++
  const members: number[] = []
  const starts: number[] = []
  let text = ''
  for (let r = first; r <= last; r++) {
    const run = runs[r]
    if (r > first) {
      const prev = shown(runs[r - 1])!
      const gap = shown(run)!.x - (prev.x + prev.width)
      if (gap > SPACE_GAP_EMS * size && !/\s$/.test(text) && !/^\s/.test(run.str)) text += ' '
    }
    members.push(r)
    starts.push(text.length)
    text += run.str
  }
  return { runs: members, starts, text }
}

/**
 * One line per line of text holding chosen matches (the runs around a match
 * that continue its line in its font, so that the line is set again whole):
 * the line's text with each match replaced (taken literally), sorted by page,
 * then top, then left.
 */
export function buildLineReplacements(
  pages: readonly PageRuns[],
  hits: readonly ReplaceHit[],
  replacement: string,
): LineReplacement[] {
  const groups = new Map<
    string,
    { page: PageRuns; line: ReturnType<typeof lineAround>; at: Array<[number, number]> }
  >()
  for (const hit of hits) {
    if (hit.blocked || hit.runIndex < 0) continue
    const page = pages.find((p) => p.pageIndex === hit.pageIndex)
    if (!page?.runs[hit.runIndex]?.rect) continue
    const line = lineAround(page.runs, hit.runIndex, pageSize(page))
    const key = `${hit.pageIndex}:${line.runs[0]}`
    const group = groups.get(key) ?? { page, line, at: [] }
    const start = group.line.starts[group.line.runs.indexOf(hit.runIndex)]
    group.at.push([start + hit.start, start + hit.end])
    groups.set(key, group)
  }
  const lines: LineReplacement[] = []
  for (const { page, line, at } of groups.values()) {
    let replaced = line.text
    for (const [start, end] of [...at].sort((a, b) => b[0] - a[0]))
      replaced = replaced.slice(0, start) + replacement + replaced.slice(end)
    const members = line.runs.map((r) => page.runs[r])
    if (members[0].vertical) {
      // A column: set again down the page over its own rectangle, at its glyphs' size.
      const run = members[0]
      lines.push({
        pageIndex: page.pageIndex,
        rect: run.rect!,
        baseline: run.rect!.y + run.width,
        original: line.text,
        replaced,
        fontSize: run.width || 12,
        fontName: run.fontName ?? '',
        vertical: true,
        ...(run.annotationId ? { annotationId: run.annotationId } : {}),
      })
      continue
    }
    const size = pageSize(page)
    const turn = members[0].turn ?? 0
    // Measured where the line reads upright, the rectangle brought back.
    const rects = members.map((r) => pageBoxToDisplay(r.rect!, turn, size))
    const x = Math.min(...rects.map((r) => r.x))
    const y = Math.min(...rects.map((r) => r.y))
    const inked = members.filter((r) => r.str.trim() !== '')
    const first = inked[0] ?? members[0]
    const origin = pageToDisplay(
      { x: first.transform[4] - page.view[0], y: page.view[3] - first.transform[5] },
      turn,
      size,
    )
    const upright = {
      x,
      y,
      width: Math.max(...rects.map((r) => r.x + r.width)) - x,
      height: Math.max(...rects.map((r) => r.y + r.height)) - y,
    }
    const right = turn
      ? undefined
      : columnRight(page, new Set(line.runs), upright, first.height || 12)
    lines.push({
      pageIndex: page.pageIndex,
      rect: displayBoxToPage(upright, turn, size),
      ...(right !== undefined ? { columnRight: right } : {}),
      baseline: origin.y,
      ...(turn ? { turn } : {}),
      original: line.text,
      replaced,
      fontSize: first.height || 12,
      fontName: first.fontName ?? '',
      ...(first.annotationId ? { annotationId: first.annotationId } : {}),
    })
  }
  return lines.sort(
    (a, b) => a.pageIndex - b.pageIndex || a.rect.y - b.rect.y || a.rect.x - b.rect.x,
  )
}
