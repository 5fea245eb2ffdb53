/**
 * The layout of a page's loose text runs, rebuilt: lines, columns and
 * paragraphs, each with its box, font size, font name and line spacing, in
 * PDF units (y upwards). The paragraph editor uses it to find the paragraph
 * under a selection and the room that paragraph had. Pure: numbers in,
 * records out, no state between calls.
 */

/** One run of page text as the text layer holds it. */
export interface LayoutItem {
  str: string
  /** [a, b, c, d, e, f]: e is the run's start, f its baseline. */
  transform: number[]
  width: number
  height: number
  fontName: string
  /** A text box the program set over page text, read as a run: its width is not the old line's. */
  annotationId?: string
}

export interface LayoutLine {
  text: string
  left: number
  right: number
  baseline: number
  fontSize: number
  fontName: string
  /** Whether a run of it is a text box the program set (its right edge then tells nothing). */
  edited?: boolean
}

export interface TextParagraph {
  lines: LayoutLine[]
  text: string
  left: number
  right: number
  /** Baseline of the first line. */
  top: number
  /** Baseline of the last line. */
  bottom: number
  fontSize: number
  fontName: string
  leading: number
}

const SAME_LINE_TOLERANCE = 0.35
const RUN_GAP_EMS = 2.5
const OVERLAP_SHARE = 0.25
const SIZE_CHANGE_LIMIT = 0.15
const GAP_BREAK_FACTOR = 1.35
const ALIGN_TOLERANCE = 0.35
const SHORT_LINE_SHARE = 0.5
const INDENT_EMS = 0.6
/** Rows that share a gap of at least GUTTER_EMS for it to count as a column gutter. */
const GUTTER_ROWS = 3
/** The least gutter, in ems: LaTeX's two columns stand one em apart at its text size. */
const GUTTER_EMS = 0.75
/** A justified paragraph ends at a line this many ems short of its aligned right edge. */
const JUSTIFIED_SHORT_EMS = 2
/** Room beyond the next line's first word (a space, and slack for its measure) that a broken line left. */
const ROOM_EMS = 1

const isBlank = (s: string) => s.trim() === ''

export function median(values: readonly number[]): number {
  if (values.length === 0) return 0
  const sorted = [...values].sort((a, b) => a - b)
  const mid = sorted.length >> 1
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

export function textItemSize(item: LayoutItem): number {
  const [a = 0, b = 0] = item.transform
  return Math.hypot(a, b) || Math.abs(item.height) || 12
}

const startOf = (item: LayoutItem) => item.transform[4] ?? 0
const baselineOf = (item: LayoutItem) => item.transform[5]
const rightOf = (item: LayoutItem) => startOf(item) + Math.abs(item.width)

/** Overlap of two spans as a share of the narrower one. */
export function horizontalOverlap(
  a: { left: number; right: number },
  b: { left: number; right: number },
): number {
  const overlap = Math.min(a.right, b.right) - Math.max(a.left, b.left)
  const narrower = Math.min(a.right - a.left, b.right - b.left)
  if (narrower <= 0) return overlap >= 0 ? 1 : 0
  return Math.max(0, overlap) / narrower
}

function makeLine(items: LayoutItem[]): LayoutLine {
  const inked = items.filter((i) => !isBlank(i.str))
  return {
    text: items.map((i) => i.str).join(''),
    left: Math.min(...items.map(startOf)),
    right: Math.max(...items.map(rightOf)),
    baseline: median(inked.map(baselineOf)),
    fontSize: median(inked.map(textItemSize)),
    fontName: inked[0]?.fontName ?? '',
    ...(items.some((i) => i.annotationId) ? { edited: true } : {}),
  }
}

interface Row {
  items: LayoutItem[]
  size: number
}

/** The gaps of a row (in x order) wider than `least`: [index after the gap, left, right]. */
function wideGaps(row: Row, least: number): Array<[number, number, number]> {
  const gaps: Array<[number, number, number]> = []
  let edge = -Infinity
  row.items.forEach((item, i) => {
    if (i > 0 && startOf(item) - edge > least) gaps.push([i, edge, startOf(item)])
    edge = Math.max(edge, rightOf(item))
  })
  return gaps
}

/**
 * Where each row splits: at a gap wider than 2.5 × its size, and at a gap
 * of three quarters of its size or more that at least two other rows share
 * (a column gutter, often narrower than 2.5 ems between justified columns).
 */
function splitPoints(rows: Row[]): Array<Set<number>> {
  const gaps = rows.map((row) => wideGaps(row, GUTTER_EMS * Math.max(row.size, 1)))
  const all = gaps.flatMap((list, r) => list.map(([, a, b]) => ({ r, a, b })))
  all.sort((x, y) => x.a - y.a)
  return rows.map((row, r) => {
    const cuts = new Set<number>()
    for (const [i, a, b] of gaps[r]) {
      if (b - a > RUN_GAP_EMS * Math.max(row.size, 1)) {
        cuts.add(i)
        continue
      }
      const sharing = new Set<number>()
      for (const g of all) {
        if (g.a >= b) break
        if (g.r !== r && g.b > a) sharing.add(g.r)
        if (sharing.size >= GUTTER_ROWS - 1) break
      }
      if (sharing.size >= GUTTER_ROWS - 1) cuts.add(i)
    }
    return cuts
  })
}

/** The page's lines, top first; equal baselines from the left. */
export function detectTextLines(items: readonly LayoutItem[]): LayoutLine[] {
  const candidates = items.filter((i) => i.str !== '' && Number.isFinite(baselineOf(i)))
  const seeds = candidates
    .map((item, order) => ({ item, order, size: textItemSize(item) }))
    .filter((s) => !isBlank(s.item.str))
    .sort((a, b) => b.size - a.size || a.order - b.order)
  const taken = new Set<LayoutItem>()
  const rows: Row[] = []
  for (const seed of seeds) {
    if (taken.has(seed.item)) continue
    const s = seed.size
    const f = baselineOf(seed.item)
    const row = candidates.filter(
      (c) => !taken.has(c) && Math.abs(baselineOf(c) - f) <= SAME_LINE_TOLERANCE * s,
    )
    for (const c of row) taken.add(c)
    row.sort((a, b) => startOf(a) - startOf(b))
    rows.push({ items: row, size: s })
  }
  const cuts = splitPoints(rows)
  const lines: LayoutLine[] = []
  rows.forEach((row, r) => {
    let group: LayoutItem[] = []
    const close = () => {
      if (group.some((i) => !isBlank(i.str))) lines.push(makeLine(group))
      group = []
    }
    row.items.forEach((item, i) => {
      if (cuts[r].has(i)) close()
      group.push(item)
    })
    close()
  })
  return lines.sort((a, b) => b.baseline - a.baseline || a.left - b.left)
}

/** Whether two lines stand on one row (side by side, as in two columns). */
function sameRow(a: LayoutLine, b: LayoutLine): boolean {
  const size = Math.max(a.fontSize, b.fontSize, 1)
  return Math.abs(a.baseline - b.baseline) <= SAME_LINE_TOLERANCE * size
}

/** How well a line fits under another: their overlap as a share of the wider. */
function fitOf(above: LayoutLine, line: LayoutLine): number {
  const overlap = Math.min(above.right, line.right) - Math.max(above.left, line.left)
  const wider = Math.max(above.right - above.left, line.right - line.left)
  return wider > 0 ? Math.max(0, overlap) / wider : 1
}

/**
 * The page's lines by column, the leftmost column first. A line joins the
 * column whose last line it overlaps by at least a quarter of the narrower
 * and fits best, never one that holds a line beside it on its row: a title
 * or an abstract wider than a column does not make two columns one.
 */
function groupColumns(lines: LayoutLine[]): LayoutLine[][] {
  const columns: LayoutLine[][] = []
  for (const line of lines) {
    let column: LayoutLine[] | undefined
    let best = -1
    for (const c of columns) {
      const last = c[c.length - 1]
      if (horizontalOverlap(last, line) < OVERLAP_SHARE) continue
      if (c.some((l) => sameRow(l, line))) continue
      const fit = fitOf(last, line)
      if (fit > best) {
        best = fit
        column = c
      }
    }
    if (column) column.push(line)
    else columns.push([line])
  }
  const leftOf = (c: LayoutLine[]) => Math.min(...c.map((l) => l.left))
  return columns.sort((a, b) => leftOf(a) - leftOf(b))
}

interface PageMeasures {
  /** The usual baseline drop between the lines of a paragraph. */
  spacing: number
  /** The column's most common left edge. */
  margin: number
  /**
   * The right edge of the block of the line being placed: where the longest
   * line ends of the lines around it with no wider space between them than
   * a paragraph break's.
   */
  right: number
}

/** Baseline drops between consecutive lines of a column that overlap. */
function drops(lines: LayoutLine[]): number[] {
  const out: number[] = []
  for (let i = 1; i < lines.length; i++) {
    const drop = lines[i - 1].baseline - lines[i].baseline
    if (drop > 0 && horizontalOverlap(lines[i - 1], lines[i]) >= OVERLAP_SHARE) out.push(drop)
  }
  return out
}

/** For each line of a column, the right edge of its block (lines apart by no more than a gap break). */
function blockRights(lines: LayoutLine[], spacing: number): number[] {
  const rights: number[] = new Array(lines.length).fill(0)
  let start = 0
  const close = (end: number) => {
    const right = Math.max(...lines.slice(start, end).map((l) => l.right))
    rights.fill(right, start, end)
    start = end
  }
  for (let i = 1; i < lines.length; i++) {
    const drop = lines[i - 1].baseline - lines[i].baseline
    if (spacing > 0 && drop > GAP_BREAK_FACTOR * spacing) close(i)
  }
  close(lines.length)
  return rights
}

/** The measures of a column; `spacing` is the page's (over all its columns). */
function columnMeasures(lines: LayoutLine[], spacing: number): PageMeasures {
  const counts = new Map<number, number>()
  for (const line of lines) {
    const key = Math.floor(line.left + 0.5)
    counts.set(key, (counts.get(key) ?? 0) + 1)
  }
  let margin = 0
  let best = 0
  for (const [key, n] of counts)
    if (n > best || (n === best && key < margin)) {
      margin = key
      best = n
    }
  return { spacing, margin, right: 0 }
}

const spread = (values: number[]) => Math.max(...values) - Math.min(...values)

/** Why `line` does not continue the paragraph whose last line is `prev`, or null. */
function paragraphBreak(
  paragraph: LayoutLine[],
  line: LayoutLine,
  page: PageMeasures,
): string | null {
  const prev = paragraph[paragraph.length - 1]
  const em = line.fontSize || prev.fontSize || 12
  const tolerance = ALIGN_TOLERANCE * em
  if (horizontalOverlap(prev, line) < OVERLAP_SHARE) return 'column'
  if (
    prev.fontSize > 0 &&
    Math.abs(line.fontSize - prev.fontSize) / prev.fontSize > SIZE_CHANGE_LIMIT
  )
    return 'size'
  const drop = prev.baseline - line.baseline
  if (drop <= 0) return 'order'
  if (page.spacing > 0 && drop > GAP_BREAK_FACTOR * page.spacing) return 'gap'
  const rights = paragraph.map((l) => l.right)
  if (paragraph.length >= 2 && spread(rights) > tolerance) {
    const R = Math.max(...rights)
    const W = R - Math.min(...paragraph.map((l) => l.left))
    if (W > 0 && R - prev.right > SHORT_LINE_SHARE * W) return 'short'
  }
  // A justified paragraph (the lines before prev end together) ends at a
  // line that stops well short of their edge.
  const before = rights.slice(0, -1)
  if (before.length >= 2 && spread(before) <= tolerance) {
    if (Math.max(...before) - prev.right > JUSTIFIED_SHORT_EMS * em) return 'justified'
  }
  // A line that starts where the one before did, which had room left for
  // this line's first word, was broken on purpose (a list, lines of verse).
  if (!prev.edited && !line.edited && Math.abs(line.left - prev.left) <= tolerance) {
    const text = line.text.trim()
    const first = text.split(/\s+/)[0] ?? ''
    const word = text.length ? ((line.right - line.left) * first.length) / text.length : 0
    if (page.right - prev.right > word + ROOM_EMS * em) return 'room'
  }
  // The lines after the first: a first-line indent is the paragraph's own.
  const lefts = (paragraph.length > 1 ? paragraph.slice(1) : paragraph).map((l) => l.left)
  const centre = (l: LayoutLine) => (l.left + l.right) / 2
  if (
    spread(lefts) <= tolerance &&
    Math.abs(Math.min(...lefts) - page.margin) <= tolerance &&
    Math.abs(centre(prev) - centre(line)) > tolerance &&
    line.left - page.margin > INDENT_EMS * em
  )
    return 'indent'
  return null
}

function makeParagraph(lines: LayoutLine[]): TextParagraph {
  const sizes = lines.map((l) => l.fontSize).filter((s) => s > 0)
  const fontSize = sizes.length ? median(sizes) : 12
  const drops = lines.slice(1).map((l, i) => lines[i].baseline - l.baseline)
  return {
    lines,
    text: lines.map((l) => l.text).join(' '),
    left: lines.length > 1 ? Math.min(...lines.slice(1).map((l) => l.left)) : lines[0].left,
    right: Math.max(...lines.map((l) => l.right)),
    top: lines[0].baseline,
    bottom: lines[lines.length - 1].baseline,
    fontSize,
    fontName: lines[0].fontName,
    leading: lines.length > 1 ? median(drops) : fontSize,
  }
}

/** The page's paragraphs: the leftmost column top to bottom, then the next column. */
export function detectParagraphs(items: readonly LayoutItem[]): TextParagraph[] {
  const lines = detectTextLines(items)
  if (lines.length === 0) return []
  const columns = groupColumns(lines)
  const spacing = median(columns.flatMap(drops))
  const out: TextParagraph[] = []
  for (const column of columns) {
    const page = columnMeasures(column, spacing)
    const rights = blockRights(column, spacing)
    let current = [column[0]]
    for (const [i, line] of column.slice(1).entries()) {
      if (paragraphBreak(current, line, { ...page, right: rights[i + 1] })) {
        out.push(makeParagraph(current))
        current = [line]
      } else current.push(line)
    }
    out.push(makeParagraph(current))
  }
  return out
}
