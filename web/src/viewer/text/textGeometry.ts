/**
 * The geometry of a page's text runs: where each run's span lies, which runs a
 * cover hides, the lines the runs make (split at column gutters), the line at
 * a point and the caret at a point of a line.
 *
 * Everything here is in page units in the page's unrotated frame: origin at
 * the top-left corner of the page's view box before rotation, y growing
 * downwards, as annotation records are. The text layer turns that frame with
 * the page, so spans, lines and carets need no rotation of their own; the
 * pointer is brought back into it through the page frame (`../pageFrame`).
 */
import type { AnnotationRecord } from '../../document/records'
import type { TextItem } from '../viewCache'
import type { Box, PageFrame } from '../pageFrame'

export interface TextLine {
  y: number
  height: number
  ascent: number
  minX: number
  maxX: number
  items: number[]
}

export interface LineBox {
  y: number
  height: number
  minX: number
  maxX: number
}

export function fontSizeOf(item: TextItem): number {
  return Math.abs(item.transform[0]) || 12
}

/** The run's baseline, ascent and line height in the unrotated frame. */
function metrics(item: TextItem, frame: PageFrame) {
  const fs = fontSizeOf(item)
  const baseline = frame.height + frame.offsetY - item.transform[5]
  const tight = item.height > 0 && item.height < 0.95 * fs
  const ascent = tight ? item.height : 0.75 * fs
  const lineHeight = tight ? item.height : 0.95 * fs
  const minX = item.transform[4] - frame.offsetX
  return { fs, baseline, ascent, lineHeight, top: baseline - ascent, minX, maxX: minX + item.width }
}

/**
 * The quarter turn a run's text is set at in the unrotated page, as the
 * page rotation it reads upright on: 0 upright, 90 running up the page,
 * 180 upside down, 270 running down; null at a slant or mirrored.
 */
export function quarterTurnOf(transform: readonly number[]): 0 | 90 | 180 | 270 | null {
  const [a, b, c, d] = transform
  const size = Math.hypot(a, b)
  if (!(size > 0)) return null
  const slant = 0.01 * size
  const straight = Math.abs(b) < slant && Math.abs(c) < slant
  const side = Math.abs(a) < slant && Math.abs(d) < slant
  if (straight && a > 0 && d > 0) return 0
  if (side && b > 0 && c < 0) return 90
  if (straight && a < 0 && d < 0) return 180
  if (side && b < 0 && c > 0) return 270
  return null
}

/** The box of a run's span (its top lies `height` above the baseline). */
export function runBox(item: TextItem, frame: PageFrame) {
  return {
    x: item.transform[4] - frame.offsetX,
    y: frame.height + frame.offsetY - item.transform[5] - item.height,
    width: item.width,
    height: item.height,
  }
}

/** The smallest box holding every run's span with text in it; null when there is none. */
export function textBounds(items: TextItem[], frame: PageFrame): Box | null {
  let left = Infinity
  let top = Infinity
  let right = -Infinity
  let bottom = -Infinity
  for (const item of items) {
    if (item.str.trim() === '') continue
    const b = runBox(item, frame)
    left = Math.min(left, b.x)
    top = Math.min(top, b.y)
    right = Math.max(right, b.x + b.width)
    bottom = Math.max(bottom, b.y + b.height)
  }
  return left < right && top < bottom
    ? { x: left, y: top, width: right - left, height: bottom - top }
    : null
}

/** The horizontal stretch of a span whose text measures `measured` px at its font size. */
export function spanScale(widthPx: number, measured: number, text: string): number {
  if (widthPx <= 0 || text === '' || !(measured > 0)) return 1
  return Math.min(2, Math.max(0.5, widthPx / measured))
}

/** A solid rectangle that hides text: locked (a replaced paragraph's cover) or white. */
export function isCoveringRectangle(a: AnnotationRecord): boolean {
  return (
    a.type === 'rectangle' &&
    a.fillStyle === 'solid' &&
    (a.locked === true || (a.color ?? '').toUpperCase() === '#FFFFFF')
  )
}

/** Whether the run's centre lies in a cover grown by 2 units on every side. */
export function isCovered(item: TextItem, frame: PageFrame, covers: AnnotationRecord[]): boolean {
  if (covers.length === 0) return false
  const box = runBox(item, frame)
  const cx = box.x + box.width / 2
  const cy = box.y + box.height / 2
  return covers.some((r) => {
    const left = Math.min(r.x, r.x + r.width) - 2
    const top = Math.min(r.y, r.y + r.height) - 2
    const right = Math.max(r.x, r.x + r.width) + 2
    const bottom = Math.max(r.y, r.y + r.height) + 2
    return cx >= left && cx <= right && cy >= top && cy <= bottom
  })
}

/** The page's lines of text, top to bottom, cut into segments at column gutters. */
export function textLines(items: TextItem[], frame: PageFrame): TextLine[] {
  const lines: TextLine[] = []
  items.forEach((item, index) => {
    const m = metrics(item, frame)
    const line = lines.find((l) => Math.abs(l.y - m.top) < Math.max(5, 0.5 * m.fs))
    if (line) {
      line.height = Math.max(line.height, m.lineHeight)
      line.ascent = Math.max(line.ascent, m.ascent)
      line.minX = Math.min(line.minX, m.minX)
      line.maxX = Math.max(line.maxX, m.maxX)
      line.items.push(index)
    } else {
      lines.push({
        y: m.top,
        height: m.lineHeight,
        ascent: m.ascent,
        minX: m.minX,
        maxX: m.maxX,
        items: [index],
      })
    }
  })
  lines.sort((a, b) => a.y - b.y)
  if (lines.length === 0) return lines

  const byE = (line: TextLine) =>
    [...line.items].sort((a, b) => items[a].transform[4] - items[b].transform[4])

  // Column gutters: wide gaps that many lines share.
  const votes = new Map<number, number>()
  for (const line of lines) {
    const order = byE(line)
    for (let k = 1; k < order.length; k++) {
      const prev = items[order[k - 1]]
      const next = items[order[k]]
      const end = prev.transform[4] - frame.offsetX + prev.width
      const start = next.transform[4] - frame.offsetX
      const g = Math.abs(next.transform[0]) || line.height || 12
      if (start - end > Math.max(1.5 * g, 12)) {
        const pos = Math.round((end + start) / 2 / 10) * 10
        votes.set(pos, (votes.get(pos) ?? 0) + 1)
      }
    }
  }
  const left = Math.min(...lines.map((l) => l.minX))
  const right = Math.max(...lines.map((l) => l.maxX))
  const w = right - left
  const needed = Math.max(3, Math.floor(0.15 * lines.length))
  const gutters = [...votes]
    .filter(([pos, n]) => n >= needed && pos > left + 0.2 * w && pos < right - 0.2 * w)
    .map(([pos]) => pos)
  if (gutters.length === 0) return lines

  const segments: TextLine[] = []
  for (const line of lines) {
    let seg: TextLine | null = null
    for (const index of byE(line)) {
      const m = metrics(items[index], frame)
      if (seg && gutters.some((g) => seg!.maxX <= g && g <= m.minX)) {
        segments.push(seg)
        seg = null
      }
      if (!seg)
        seg = {
          y: line.y,
          height: line.height,
          ascent: line.ascent,
          minX: m.minX,
          maxX: m.maxX,
          items: [],
        }
      seg.minX = Math.min(seg.minX, m.minX)
      seg.maxX = Math.max(seg.maxX, m.maxX)
      seg.items.push(index)
    }
    if (seg) segments.push(seg)
  }
  return segments.sort((a, b) => a.y - b.y || a.minX - b.minX)
}

/** Among lines at one height, the one under x (the nearest centre). */
export function pickLineByX<T extends LineBox>(lines: T[], x?: number): T | undefined {
  if (x === undefined || lines.length <= 1) return lines[0]
  const near = lines.filter((l) => l.minX - 5 <= x && x <= l.maxX + 5)
  const pool = near.length > 0 ? near : lines
  let best = pool[0]
  let bestDist = Math.abs((best.minX + best.maxX) / 2 - x)
  for (const l of pool.slice(1)) {
    const d = Math.abs((l.minX + l.maxX) / 2 - x)
    if (d < bestDist) {
      best = l
      bestDist = d
    }
  }
  return best
}

/** The line at a point; a preferred line keeps a drag on the line it is on. */
export function findLineAt<T extends LineBox>(
  lines: T[],
  y: number,
  preferredY?: number,
  x?: number,
): T | null {
  if (lines.length === 0) return null
  if (preferredY !== undefined) {
    const line = pickLineByX(
      lines.filter((l) => Math.abs(l.y - preferredY) <= 5),
      x,
    )
    if (line) {
      const t = Math.max(10, line.height)
      const inside = (l: T) => y >= l.y && y <= l.y + l.height
      // The drag stays on its line in the margin around it, but not once the
      // pointer is on the words of another line.
      const onOther = !inside(line) && lines.some((l) => l !== line && inside(l))
      if (!onOther && y >= line.y - t && y <= line.y + line.height + t) return line
    }
  }
  const candidates = lines.filter((l) => y >= l.y - 8 && y <= l.y + l.height + 8)
  if (candidates.length > 0) {
    const exact = candidates.filter((l) => y >= l.y && y <= l.y + l.height)
    let pool = exact
    if (pool.length === 0) {
      const below = candidates.filter((l) => l.y >= y).sort((a, b) => a.y - b.y)[0]
      const above = candidates.filter((l) => l.y < y).sort((a, b) => b.y - a.y)[0]
      const anchor = below ?? above
      pool = candidates.filter((l) => Math.abs(l.y - anchor.y) <= 5)
    }
    return pickLineByX(pool, x) ?? candidates[0]
  }
  let best = lines[0]
  let bestDist = Math.abs(best.y + best.height / 2 - y)
  for (const l of lines.slice(1)) {
    const d = Math.abs(l.y + l.height / 2 - y)
    if (d < bestDist) {
      best = l
      bestDist = d
    }
  }
  return bestDist < Math.max(15, best.height) ? best : null
}

/** The lines between two heights, optionally overlapping minX … maxX. */
export function linesBetween<T extends LineBox>(
  lines: T[],
  y1: number,
  y2: number,
  minX?: number,
  maxX?: number,
): T[] {
  const lo = Math.min(y1, y2) - 4
  const hi = Math.max(y1, y2) + 4
  return lines.filter(
    (l) =>
      l.y >= lo &&
      l.y <= hi &&
      (minX === undefined || maxX === undefined || (l.maxX > minX && l.minX < maxX)),
  )
}

/** The width a text of a run takes, in any unit: only its proportions within the run count. */
export type Measure = (text: string, item: TextItem) => number

/**
 * Where each character of a run begins and where its last one ends (page
 * units of the unrotated frame, `str.length + 1` places): the run's width
 * shared out as `measure` proportions the characters, evenly without one (or
 * when it measures nothing).
 */
export function glyphEdges(item: TextItem, frame: PageFrame, measure?: Measure): number[] {
  const start = item.transform[4] - frame.offsetX
  const n = item.str.length
  const whole = measure && n > 0 ? measure(item.str, item) : 0
  const edges: number[] = []
  for (let k = 0; k <= n; k++) {
    const share = whole > 0 ? measure!(item.str.slice(0, k), item) / whole : n === 0 ? 0 : k / n
    edges.push(start + item.width * Math.min(1, Math.max(0, share)))
  }
  return edges
}

/**
 * The whole glyphs a drag from x `a` to x `b` along the line at `lineY`
 * touches, by run, left to right: every glyph whose box the stretch between
 * the two overlaps at all, without the white space at either end.
 */
export function glyphsTouched(
  items: TextItem[],
  frame: PageFrame,
  lineY: number,
  a: number,
  b: number,
  measure?: Measure,
): RunPart[] {
  const lo = Math.min(a, b)
  const hi = Math.max(a, b)
  const hits: Array<{ index: number; k: number; x: number }> = []
  items.forEach((item, index) => {
    if (Math.abs(metrics(item, frame).top - lineY) > 5) return
    const edges = glyphEdges(item, frame, measure)
    for (let k = 0; k < item.str.length; k++) {
      const x0 = Math.min(edges[k], edges[k + 1])
      const x1 = Math.max(edges[k], edges[k + 1])
      const overlap = Math.min(hi, x1) - Math.max(lo, x0)
      if (overlap > 1e-6 || (x1 - x0 < 1e-6 && x0 >= lo && x0 <= hi)) hits.push({ index, k, x: x0 })
    }
  })
  hits.sort((p, q) => p.x - q.x)
  const blank = (h: (typeof hits)[number]) => /\s/.test(items[h.index].str[h.k])
  while (hits.length > 0 && blank(hits[0])) hits.shift()
  while (hits.length > 0 && blank(hits[hits.length - 1])) hits.pop()
  const parts: RunPart[] = []
  for (const h of hits) {
    const last = parts[parts.length - 1]
    if (last && last.index === h.index && last.to === h.k) last.to = h.k + 1
    else parts.push({ index: h.index, from: h.k, to: h.k + 1 })
  }
  return parts
}

/** Where a caret at x on the line at `lineY` falls: a run's index and a character offset. */
export function caretPosition(
  items: TextItem[],
  frame: PageFrame,
  lineY: number,
  x: number,
  measure?: Measure,
): { index: number; offset: number } | null {
  const row = items
    .map((item, index) => ({ item, index, m: metrics(item, frame) }))
    .filter((r) => Math.abs(r.m.top - lineY) <= 5)
    .sort((a, b) => a.m.minX - b.m.minX)
  if (row.length === 0) return null
  const first = row[0]
  const last = row[row.length - 1]
  const clamp = (r: (typeof row)[number], o: number) => ({
    index: r.index,
    offset: Math.max(0, Math.min(r.item.str.length, o)),
  })
  if (x <= first.m.minX) return clamp(first, 0)
  if (x >= last.m.minX + last.item.width) return clamp(last, last.item.str.length)
  for (let k = 0; k < row.length; k++) {
    const r = row[k]
    const start = r.m.minX
    const end = start + r.item.width
    if (x >= start && x <= end) {
      if (r.item.width === 0) return clamp(r, 0)
      // The nearer edge of the glyph under x.
      const edges = glyphEdges(r.item, frame, measure)
      let o = 0
      while (o < r.item.str.length && edges[o + 1] < x) o++
      if (o < r.item.str.length && x - edges[o] >= edges[o + 1] - x) o++
      return clamp(r, o)
    }
    const next = row[k + 1]
    if (next && x > end && x < next.m.minX) {
      return x - end < next.m.minX - x ? clamp(r, r.item.str.length) : clamp(next, 0)
    }
  }
  return clamp(last, last.item.str.length)
}

/** A text's preview: at most `limit` characters, then "...". */
export function clip(text: string, limit: number): string {
  return text.length > limit ? `${text.slice(0, limit)}...` : text
}

/** Part of one run: characters `from` … `to`. */
export interface RunPart {
  index: number
  from: number
  to: number
}

/**
 * The text of selected parts of runs as a reader copies it: line by line, top
 * to bottom, the runs of a line left to right, a space where a line's runs
 * stand apart without one.
 */
export function selectedText(items: TextItem[], frame: PageFrame, parts: RunPart[]): string {
  if (parts.length === 0) return ''
  const lines = textLines(items, frame)
  const lineOf = new Map<number, number>()
  lines.forEach((l, n) => l.items.forEach((i) => lineOf.set(i, n)))
  const byLine = new Map<number, RunPart[]>()
  for (const part of parts) {
    const n = lineOf.get(part.index)
    if (n === undefined || part.to <= part.from) continue
    byLine.set(n, [...(byLine.get(n) ?? []), part])
  }
  const out: string[] = []
  for (const n of [...byLine.keys()].sort((a, b) => a - b)) {
    const row = byLine
      .get(n)!
      .sort((a, b) => items[a.index].transform[4] - items[b.index].transform[4])
    let text = ''
    let prevEnd: number | null = null
    for (const part of row) {
      const item = items[part.index]
      const piece = item.str.slice(part.from, part.to)
      const start = item.transform[4] - frame.offsetX
      if (prevEnd !== null && text !== '' && !/\s$/.test(text) && !/^\s/.test(piece)) {
        if (start - prevEnd > 0.15 * fontSizeOf(item)) text += ' '
      }
      text += piece
      prevEnd = start + item.width
    }
    out.push(text.replace(/\s+$/, ''))
  }
  return out.join('\n')
}

const WORD_CHAR = /[\p{L}\p{N}\p{M}'’_-]/u

/**
 * The word of `text` at a caret `offset` (the letters and digits either side
 * of it, with apostrophes and hyphens inside a word), as [start, end); null
 * when the caret stands between white space or punctuation only.
 */
export function wordAround(text: string, offset: number): [number, number] | null {
  const at = Math.max(0, Math.min(text.length, offset))
  let start = at
  let end = at
  while (start > 0 && WORD_CHAR.test(text[start - 1])) start--
  while (end < text.length && WORD_CHAR.test(text[end])) end++
  return end > start ? [start, end] : null
}
