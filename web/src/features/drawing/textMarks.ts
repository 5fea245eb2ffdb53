/**
 * Text marks (highlight, underline, strike-through) and link rows snapped to
 * the page's text lines, as pure functions over line boxes. Rows are measured
 * in the shown page's frame (that of the text layer); `rowsToRecords` carries
 * them into the unrotated frame, where every record is stored.
 */
import type { AnnotationRecord, AnnotationType, Point } from '../../document/records'
import { displayBoxToPage, type Box, type PageSize } from '../../viewer/pageFrame'

export interface LineBox {
  y: number
  height: number
  minX: number
  maxX: number
  /** From the top of the line to its baseline, where the text layer knows it. */
  ascent?: number
}

/** The text-line look-ups of a page (the text layer's). */
export interface LineLookup {
  findLineAt(y: number, preferredY?: number, x?: number): LineBox | null
  linesBetween(y1: number, y2: number, minX?: number, maxX?: number): LineBox[]
}

export interface MarkRow {
  y: number
  height: number
  startX: number
  endX: number
}

export interface MarkDrag {
  rows: MarkRow[]
  anchorX: number
  anchorY: number
  anchorHeight: number
  bandTop: number
  bandBottom: number
  direction: 'none' | 'down' | 'up'
}

/** Row height where no text line is near. */
export const BARE_ROW_HEIGHT = 14
const SAME_LINE = 5

const bandAround = (line: { y: number; height: number }) => {
  const m = Math.max(10, 0.5 * line.height)
  return { bandTop: line.y - m, bandBottom: line.y + line.height + m }
}

export function startMarkDrag(lines: LineLookup, press: Point): MarkDrag {
  let line = lines.findLineAt(press.y, undefined, press.x)
  if (line && Math.abs(press.y - (line.y + line.height / 2)) > Math.max(1.5 * line.height, 25))
    line = null
  if (line)
    return {
      rows: [{ y: line.y, height: line.height, startX: press.x, endX: press.x }],
      anchorX: press.x,
      anchorY: line.y,
      anchorHeight: line.height,
      ...bandAround(line),
      direction: 'none',
    }
  return {
    rows: [{ y: press.y, height: BARE_ROW_HEIGHT, startX: press.x, endX: press.x }],
    anchorX: press.x,
    anchorY: press.y,
    anchorHeight: BARE_ROW_HEIGHT,
    bandTop: press.y - 10,
    bandBottom: press.y + 24,
    direction: 'none',
  }
}

function extendWithin(d: MarkDrag, x: number): MarkDrag {
  if (d.rows.length === 1)
    return {
      ...d,
      rows: [{ y: d.anchorY, height: d.anchorHeight, startX: d.anchorX, endX: x }],
    }
  const rows = d.rows.map((r) => ({ ...r }))
  if (d.direction === 'up') rows[0].startX = x
  else rows[rows.length - 1].endX = x
  return { ...d, rows }
}

export function moveMarkDrag(lines: LineLookup, d: MarkDrag, p: Point): MarkDrag {
  if (p.y >= d.bandTop && p.y <= d.bandBottom) return extendWithin(d, p.x)
  const preferred =
    d.rows.length === 1 || d.direction === 'up' ? d.rows[0].y : d.rows[d.rows.length - 1].y
  const line = lines.findLineAt(p.y, preferred, d.anchorX)
  if (!line) return extendWithin(d, p.x)
  if (Math.abs(line.y - d.anchorY) < SAME_LINE)
    return {
      ...d,
      direction: 'none',
      rows: [{ y: d.anchorY, height: d.anchorHeight, startX: d.anchorX, endX: p.x }],
      ...bandAround(line),
    }
  const down = line.y > d.anchorY
  const column = lines.findLineAt(d.anchorY, undefined, d.anchorX)
  const between = lines
    .linesBetween(d.anchorY, line.y, column?.minX, column?.maxX)
    .filter((l) => Math.abs(l.y - d.anchorY) >= SAME_LINE && Math.abs(l.y - line.y) >= SAME_LINE)
    .sort((a, b) => a.y - b.y)
  const anchorEnd = column?.maxX ?? d.anchorX
  const anchorStart = column?.minX ?? d.anchorX
  const anchorRow: MarkRow = down
    ? { y: d.anchorY, height: d.anchorHeight, startX: d.anchorX, endX: anchorEnd }
    : { y: d.anchorY, height: d.anchorHeight, startX: anchorStart, endX: d.anchorX }
  const foundRow: MarkRow = down
    ? { y: line.y, height: line.height, startX: line.minX, endX: p.x }
    : { y: line.y, height: line.height, startX: p.x, endX: line.maxX }
  const middle = between.map((l) => ({ y: l.y, height: l.height, startX: l.minX, endX: l.maxX }))
  return {
    ...d,
    direction: down ? 'down' : 'up',
    rows: down ? [anchorRow, ...middle, foundRow] : [foundRow, ...middle, anchorRow],
    ...bandAround(line),
  }
}

const overlapArea = (a: Box, b: Box) =>
  Math.max(0, Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x)) *
  Math.max(0, Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y))

const normalised = (b: Box): Box => ({
  x: Math.min(b.x, b.x + b.width),
  y: Math.min(b.y, b.y + b.height),
  width: Math.abs(b.width),
  height: Math.abs(b.height),
})

/** Whether a mark of `type` already covers at least 0.7 of `box` on the page. */
export function isDuplicateMarkup(
  existing: readonly AnnotationRecord[],
  pageNumber: number,
  type: AnnotationType,
  box: Box,
): boolean {
  const b = normalised(box)
  const area = b.width * b.height
  if (area === 0) return false
  return existing.some(
    (a) =>
      a.pageNumber === pageNumber && a.type === type && overlapArea(normalised(a), b) >= 0.7 * area,
  )
}

export interface MarkContext {
  type: AnnotationType
  pageNumber: number
  rotation: number
  pageSize: PageSize
  color: string
  opacity: number
  existing: readonly AnnotationRecord[]
  newId?: () => string
  now?: Date
}

/**
 * The records of the rows of a text mark: rows wider than 5, carried into the
 * unrotated frame, skipping what an existing mark of the same type already
 * covers; two or more share a new group.
 */
export function rowsToRecords(rows: readonly MarkRow[], ctx: MarkContext): AnnotationRecord[] {
  const newId = ctx.newId ?? (() => crypto.randomUUID())
  const now = ctx.now ?? new Date()
  const out: AnnotationRecord[] = []
  for (const row of rows) {
    const width = Math.abs(row.endX - row.startX)
    if (!(width > 5)) continue
    const shown = { x: Math.min(row.startX, row.endX), y: row.y, width, height: row.height }
    const box = displayBoxToPage(shown, ctx.rotation, ctx.pageSize, 1)
    if (isDuplicateMarkup(ctx.existing, ctx.pageNumber, ctx.type, box)) continue
    out.push({
      id: newId(),
      type: ctx.type,
      pageNumber: ctx.pageNumber,
      ...box,
      color: ctx.color,
      opacity: ctx.opacity,
      content: '',
      fontSize: 0,
      fontFamily: '',
      strokeWidth: 0,
      createdAt: now,
      updatedAt: now,
    })
  }
  if (out.length > 1) {
    const groupId = newId()
    for (const r of out) r.groupId = groupId
  }
  return out
}
