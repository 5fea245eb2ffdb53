/**
 * What the split dialog asks for, as plain rules: the name stem, the pages of
 * the "extract" text, the parts of "every N pages", and when the Split button
 * may run.
 */
import type { PageRange } from './pageOperations'
import { withoutPdfExtension } from '../../files/fileNames'

export type SplitMode = 'range' | 'extract' | 'every'

/**
 * The page numbers of the extract text: cut at commas, each piece read as a
 * whole number from its leading digits (7-10 reads as 7), pieces without
 * digits and numbers outside 1..count dropped; order and repeats kept.
 */
export function parseExtractList(text: string, count: number): number[] {
  const out: number[] = []
  for (const piece of text.split(',')) {
    const m = /^\d+/.exec(piece.trim())
    if (!m) continue
    const n = Number(m[0])
    if (n >= 1 && n <= count) out.push(n)
  }
  return out
}

/** Parts of N pages from page 1, the last one shorter. */
export function everyRanges(count: number, n: number): PageRange[] {
  const ranges: PageRange[] = []
  for (let start = 1; start <= count; start += n)
    ranges.push({ start, end: Math.min(start + n - 1, count) })
  return ranges
}

/** Why the Split button is disabled, as a catalogue key; null when it may run. */
export function splitProblem(
  mode: SplitMode,
  values: { from: number; to: number; every: number },
  count: number,
): string | null {
  const whole = (v: number) => Number.isInteger(v) && v >= 1 && v <= count
  if (mode === 'range') {
    if (!whole(values.from) || !whole(values.to)) return 'split.invalidPage'
    if (values.from > values.to) return 'split.fromAfterTo'
  }
  if (mode === 'every' && !whole(values.every)) return 'split.invalidEvery'
  return null
}

/** The name of a saved file: the last part of its path (either separator), else the suggestion. */
export function savedName(path: string, suggested: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'))
  return path.slice(cut + 1) || suggested
}

/** One file the split would write. */
export interface SplitOutput {
  /** Page ranges of one part (range, every) or the listed pages (extract). */
  pages: PageRange | number[]
  suggestedName: string
}

/** The name pattern of a split into parts when none is typed: "Report_part{n}". */
export const defaultPartPattern = (name: string) => `${withoutPdfExtension(name)}_part{n}`

/**
 * A part's file name from the pattern: {n} the part's number, {start} and
 * {end} its first and last page; ".pdf" is added, and path separators become
 * "-" (the parts all go into the one folder chosen). An empty pattern is the default.
 */
export function partName(pattern: string, name: string, n: number, pages: PageRange): string {
  const filled = (pattern.trim() || defaultPartPattern(name))
    .replace(/\{n\}/g, String(n))
    .replace(/\{start\}/g, String(pages.start))
    .replace(/\{end\}/g, String(pages.end))
    .replace(/[\\/]/g, '-')
    .trim()
  return `${withoutPdfExtension(filled) || withoutPdfExtension(name)}.pdf`
}

/** The files a split makes, in order; empty when there is nothing to write. */
export function planSplit(
  mode: SplitMode,
  values: { from: number; to: number; every: number; extract: string; pattern?: string },
  name: string,
  count: number,
): SplitOutput[] {
  const stem = withoutPdfExtension(name)
  if (mode === 'range')
    return [
      {
        pages: { start: values.from, end: values.to },
        suggestedName: `${stem}_${values.from}-${values.to}.pdf`,
      },
    ]
  if (mode === 'extract') {
    const pages = parseExtractList(values.extract, count)
    return pages.length ? [{ pages, suggestedName: `${stem}_extracted.pdf` }] : []
  }
  return everyRanges(count, values.every).map((pages, i) => ({
    pages,
    suggestedName: partName(values.pattern ?? '', name, i + 1, pages),
  }))
}
