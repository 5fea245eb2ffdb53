/**
 * Text marks (highlight, underline, strike-through) made from a text
 * selection, as pure functions: the selection's window rectangles carried into
 * the page's unrotated frame (where the text lines are, on a turned page too),
 * grouped there into rows, and the rows made into records.
 */
import type { AnnotationRecord, AnnotationType } from '../../document/records'
import type { TextLine } from '../../viewer/text/textGeometry'
import {
  screenRectToPage,
  type Box,
  type PagePlacement,
  type ScreenRect,
} from '../../viewer/pageFrame'
import { rowsToRecords } from '../drawing/textMarks'
import { onPage } from './selectionGeometry'

/** The tools that turn a selection into text marks when chosen. */
export const TEXT_MARK_TOOLS: readonly string[] = ['highlight', 'underline', 'strikethrough']

/** Rectangles narrower or lower than this are dropped. */
const MIN_SIDE = 1
/** A rectangle narrower than this starts no row of its own. */
const MIN_ROW_START = 2

/**
 * Whether two boxes lie on one row: they overlap vertically by more than half
 * the lower one's height, or their tops differ by less than `near`.
 */
function sameRow(a: Box, b: Box, near: number): boolean {
  const overlap = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y)
  return overlap > 0.5 * Math.min(a.height, b.height) || Math.abs(a.y - b.y) < near
}

/** `row` grown to hold `b` as well. */
function grow(row: Box, b: Box): void {
  const x2 = Math.max(row.x + row.width, b.x + b.width)
  const y2 = Math.max(row.y + row.height, b.y + b.height)
  row.x = Math.min(row.x, b.x)
  row.y = Math.min(row.y, b.y)
  row.width = x2 - row.x
  row.height = y2 - row.y
}

/**
 * The rows of a selection in the unrotated frame: each rectangle joins the
 * first row on its line (the row grows to the union), else starts a row when
 * wider than 2; rows that ended up on one line are merged; sorted by top.
 * Rectangles of other pages (a selection running on past this one) are left out.
 */
export function markupRows(rects: readonly ScreenRect[], place: PagePlacement): Box[] {
  const zoom = place.zoom > 0 ? place.zoom : 1
  const near = Math.max(8, 12 / zoom)
  const rows: Box[] = []
  for (const rect of rects) {
    const b = screenRectToPage(rect, place)
    if (!(b.width >= MIN_SIDE && b.height >= MIN_SIDE) || !onPage(b, place.size)) continue
    const row = rows.find((r) => sameRow(r, b, near))
    if (row) grow(row, b)
    else if (b.width > MIN_ROW_START) rows.push({ ...b })
  }
  for (let i = 0; i < rows.length; i++) {
    for (let j = i + 1; j < rows.length;) {
      if (sameRow(rows[i], rows[j], near)) {
        grow(rows[i], rows[j])
        rows.splice(j, 1)
      } else j++
    }
  }
  return rows.sort((a, b) => a.y - b.y)
}

/**
 * The ascent a mark of `row` keeps for its strike-through line: that of the
 * page's text line whose top and height both lie within 2 of the row's, when
 * it is above 0 and not above the row's height; otherwise the row's height.
 */
export function rowAscent(row: Box, lines: readonly TextLine[]): number {
  const line = lines.find((l) => Math.abs(l.y - row.y) <= 2 && Math.abs(l.height - row.height) <= 2)
  return line && line.ascent > 0 && line.ascent <= row.height ? line.ascent : row.height
}

export interface SelectionMarkContext {
  type: AnnotationType
  pageNumber: number
  place: PagePlacement
  /** The page's text lines in the unrotated frame. */
  lines: readonly TextLine[]
  /** The page's records, for the duplicate check. */
  existing: readonly AnnotationRecord[]
  color: string
  opacity: number
  newId?: () => string
  now?: Date
}

/**
 * The text marks of a selection: its rows (none means nothing to mark) and
 * the records of the rows wider than 5 that no mark of the same type already
 * covers, each with its text ascent, two or more sharing one group.
 */
export function selectionMarks(
  rects: readonly ScreenRect[],
  ctx: SelectionMarkContext,
): { rows: Box[]; records: AnnotationRecord[] } {
  const rows = markupRows(rects, ctx.place)
  const records = rowsToRecords(
    rows.map((r) => ({ y: r.y, height: r.height, startX: r.x, endX: r.x + r.width })),
    {
      type: ctx.type,
      pageNumber: ctx.pageNumber,
      rotation: 0, // the rows are in the unrotated frame already
      pageSize: ctx.place.size,
      color: ctx.color,
      opacity: ctx.opacity,
      existing: ctx.existing,
      newId: ctx.newId,
      now: ctx.now,
    },
  )
  for (const r of records) r.textAscent = rowAscent(r, ctx.lines)
  return { rows, records }
}
