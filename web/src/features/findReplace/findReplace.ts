/**
 * Find and replace on page text: where a query occurs in each page's runs,
 * which matches can be set again (inside one upright run), and the lines to
 * set again with the replacement. The page content itself is never edited:
 * the viewer covers each changed run and sets its new text over it.
 */
import {
  findMatches,
  joinTextRuns,
  type PageRuns,
  type PageTextRun,
  type ViewRect,
} from '../text/pageText'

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
  /** The line's baseline, y in page view space. */
  baseline: number
  /** The program's text box that shows the line, when it is one: its text is changed. */
  annotationId?: string
  original: string
  replaced: string
  fontSize: number
  fontName: string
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
): { runs: number[]; starts: number[]; text: string } {
  const base = runs[index]
  const size = base.height || 12
  const continues = (a: PageTextRun, b: PageTextRun) =>
    !a.hasEOL &&
    !a.annotationId &&
    !b.annotationId &&
    !!a.rect &&
    !!b.rect &&
    a.fontName === base.fontName &&
    b.fontName === base.fontName &&
    Math.abs(b.rect.y - a.rect.y) <= 0.35 * size &&
    Math.abs(b.rect.height - a.rect.height) <= 0.01 * a.rect.height &&
    b.rect.x >= a.rect.x + a.rect.width - 0.5 * size &&
    b.rect.x - (a.rect.x + a.rect.width) <= LINE_GAP_EMS * size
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
      const prev = runs[r - 1].rect!
      const gap = run.rect!.x - (prev.x + prev.width)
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
    const line = lineAround(page.runs, hit.runIndex)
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
    const rects = members.map((r) => r.rect!)
    const x = Math.min(...rects.map((r) => r.x))
    const y = Math.min(...rects.map((r) => r.y))
    const inked = members.filter((r) => r.str.trim() !== '')
    const first = inked[0] ?? members[0]
    lines.push({
      pageIndex: page.pageIndex,
      rect: {
        x,
        y,
        width: Math.max(...rects.map((r) => r.x + r.width)) - x,
        height: Math.max(...rects.map((r) => r.y + r.height)) - y,
      },
      baseline: page.view[3] - first.transform[5],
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
