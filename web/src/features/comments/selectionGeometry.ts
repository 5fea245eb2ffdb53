/**
 * The geometry of a text selection handed to the comment and link tools.
 * The selection's client rectangles are measured against the page wrapper
 * (the page as shown, divided by the zoom) and carried into the page's
 * unrotated frame, where every record is stored; rows are grouped there, so
 * the lines of a turned page (columns on the screen) stay separate rows.
 * A selection may run on past its page: only its rectangles on the page count.
 */
import {
  screenRectToPage,
  type Box,
  type PagePlacement,
  type PageSize,
  type ScreenRect,
} from '../../viewer/pageFrame'

/** Rows of one link: boxes of the unrotated frame. */
export type Row = Box

/** The rectangles that have an area (a range also yields empty ones at line ends). */
function visible(rects: readonly ScreenRect[]): ScreenRect[] {
  return rects.filter((r) => r.width > 0 && r.height > 0)
}

/** Whether a box reaches into the page (a selection running on into the next page does not). */
export function onPage(b: Box, size: PageSize): boolean {
  return b.x < size.width && b.x + b.width > 0 && b.y < size.height && b.y + b.height > 0
}

/** The selection's rectangles with an area that lie on this page, unrotated. */
function pageBoxes(rects: readonly ScreenRect[], place: PagePlacement): Box[] {
  return visible(rects)
    .map((r) => screenRectToPage(r, place))
    .filter((b) => onPage(b, place.size))
}

/** The smallest box holding every box; null for none. */
export function boundsOf(boxes: readonly Box[]): Box | null {
  if (boxes.length === 0) return null
  const x1 = Math.min(...boxes.map((b) => b.x))
  const y1 = Math.min(...boxes.map((b) => b.y))
  const x2 = Math.max(...boxes.map((b) => b.x + b.width))
  const y2 = Math.max(...boxes.map((b) => b.y + b.height))
  return { x: x1, y: y1, width: x2 - x1, height: y2 - y1 }
}

/** The box of a comment on text: the union of the selection's rectangles, unrotated. */
export function selectionBox(rects: readonly ScreenRect[], place: PagePlacement): Box | null {
  return boundsOf(pageBoxes(rects, place))
}

/** Rows within this of each other (top and height alike) are one row. */
const ROW_TOLERANCE = 5
/** A rectangle narrower than this starts no row of its own. */
const MIN_ROW_START = 2

/**
 * The rows of a link made from a selection: a rectangle joins the first row
 * whose top and height both differ from its own by less than 5 (the row
 * widens to cover it), otherwise starts a row when it is wider than 2. Rows
 * are sorted by top. Rectangles of other pages are left out.
 */
export function linkRows(rects: readonly ScreenRect[], place: PagePlacement): Row[] {
  const rows: Row[] = []
  for (const b of pageBoxes(rects, place)) {
    const row = rows.find(
      (w) => Math.abs(w.y - b.y) < ROW_TOLERANCE && Math.abs(w.height - b.height) < ROW_TOLERANCE,
    )
    if (row) {
      const x2 = Math.max(row.x + row.width, b.x + b.width)
      row.x = Math.min(row.x, b.x)
      row.width = x2 - row.x
    } else if (b.width > MIN_ROW_START) {
      rows.push({ ...b })
    }
  }
  return rows.sort((a, b) => a.y - b.y)
}
