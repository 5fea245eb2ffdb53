/**
 * Find and replace on page text: where a query occurs in each page's runs,
 * which matches can be set again (inside one upright run), and the lines to
 * set again with the replacement. The page content itself is never edited:
 * the viewer covers each changed run and sets its new text over it.
 */
import { findMatches, joinTextRuns, type PageRuns, type ViewRect } from '../text/pageText'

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
  rect: ViewRect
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

/**
 * One line per run holding chosen matches: the run's text with each match
 * replaced (taken literally), sorted by page, then top, then left.
 */
export function buildLineReplacements(
  pages: readonly PageRuns[],
  hits: readonly ReplaceHit[],
  replacement: string,
): LineReplacement[] {
  const groups = new Map<string, ReplaceHit[]>()
  for (const hit of hits) {
    if (hit.blocked || hit.runIndex < 0) continue
    const key = `${hit.pageIndex}:${hit.runIndex}`
    const list = groups.get(key) ?? []
    list.push(hit)
    groups.set(key, list)
  }
  const lines: LineReplacement[] = []
  for (const group of groups.values()) {
    const page = pages.find((p) => p.pageIndex === group[0].pageIndex)
    const run = page?.runs[group[0].runIndex]
    if (!run?.rect) continue
    let replaced = run.str
    for (const hit of [...group].sort((a, b) => b.start - a.start))
      replaced = replaced.slice(0, hit.start) + replacement + replaced.slice(hit.end)
    lines.push({
      pageIndex: group[0].pageIndex,
      rect: run.rect,
      original: run.str,
      replaced,
      fontSize: run.height || 12,
      fontName: run.fontName ?? '',
    })
  }
  return lines.sort(
    (a, b) => a.pageIndex - b.pageIndex || a.rect.y - b.rect.y || a.rect.x - b.rect.x,
  )
}
