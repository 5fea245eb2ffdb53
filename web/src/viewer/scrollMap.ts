/**
 * The page list of a very long document as a window: only the rows near the
 * view are made, a spacer before and after them stands for the others, and the
 * scroll range maps onto the document's true offsets.
 *
 * The engine lays out no element taller than 33,554,432 px, and a row element
 * for each of 50,000 pages costs the web process over a gigabyte; a document
 * whose list would be taller than `SAFE_HEIGHT`, or has more rows than
 * `WINDOWED_FROM_ROWS`, is shown through a window. Inside the window the
 * rows are laid out at their true size, one pixel scrolled is one pixel of the
 * document (wheel, arrows, Page Down); the spacers before and after it are
 * the true length of the rows they stand for scaled by one factor, so that the
 * whole list stays below `SAFE_HEIGHT` and the scroll bar's thumb, Home, End
 * and Ctrl+End reach the document's ends and every place between.
 *
 * Offsets here are "true" (the page list as it would be laid out whole: the
 * container's padding, each row and the gap after it) or "scroll" (the
 * container's scrollTop with the window in place). Every conversion between
 * them goes through `toDocument` and `toScroll`.
 */

/** The page list's padding at its top and bottom (`.pdf-viewer-container`, styles/viewer.css). */
export const LIST_PADDING = 20
/** The room between two rows (the same style sheet's gap). */
export const LIST_GAP = 20
/** The tallest the page list is laid out: far below the engine's limit of 33,554,432 px. */
export const SAFE_HEIGHT = 8_000_000
/** A document of more rows than this is shown through a window, whatever its height. */
export const WINDOWED_FROM_ROWS = 4000
/** Rows kept on each side of the view, in views' heights. */
export const WINDOW_MARGIN_VIEWS = 2
/** The window moves once the view comes closer than this to its edge, in views' heights. */
export const RECENTRE_VIEWS = 1

export interface RowLayout {
  /** Each row's true top. */
  tops: Float64Array
  heights: Float64Array
  /** The whole list's true height, paddings included. */
  height: number
  /** The factor the spacers shrink the rows they stand for by (1: not at all). */
  scale: number
}

/** The true layout of rows of these heights. */
export function rowLayout(heights: ArrayLike<number>, safeHeight = SAFE_HEIGHT): RowLayout {
  const n = heights.length
  const tops = new Float64Array(n)
  const h = new Float64Array(n)
  let y = LIST_PADDING
  for (let r = 0; r < n; r++) {
    tops[r] = y
    h[r] = Math.max(0, heights[r] || 0)
    y += h[r] + (r < n - 1 ? LIST_GAP : 0)
  }
  const height = y + LIST_PADDING
  return { tops, heights: h, height, scale: height > safeHeight ? safeHeight / height : 1 }
}

/** Whether the rows are shown through a window. */
export function isWindowed(layout: RowLayout, maxRows = WINDOWED_FROM_ROWS): boolean {
  return layout.tops.length > maxRows || layout.scale < 1
}

/** The row at a true offset: the last whose top is at or above it (0 above the first). */
export function rowAt(layout: RowLayout, y: number): number {
  const { tops } = layout
  let lo = 0
  let hi = tops.length - 1
  if (hi < 0) return 0
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1
    if (tops[mid] <= y) lo = mid
    else hi = mid - 1
  }
  return lo
}

/**
 * The rows made and the spacers' heights, with the offsets where the rows
 * start and end. A spacer of 0 is not made.
 */
export interface PageWindow {
  first: number
  last: number
  /** The spacer before the first row (px). */
  before: number
  /** The spacer after the last row (px). */
  after: number
  /** True and scroll offsets of the first row's top. */
  top: number
  scrollTop: number
  /** True and scroll offsets of the last row's bottom. */
  bottom: number
  scrollBottom: number
  /** The list's height with the window in place. */
  scrollHeight: number
  /** The view's height the window was made for. */
  view: number
}

/** The first and last rows of a window around a view at the true offset `y`. */
function windowRows(layout: RowLayout, y: number, view: number, keep?: number): [number, number] {
  const n = layout.tops.length
  const margin = Math.max(view, 1) * WINDOW_MARGIN_VIEWS
  let first = rowAt(layout, y - margin)
  let last = rowAt(layout, y + view + margin)
  if (keep !== undefined && keep >= 0 && keep < n && Math.abs(keep - first) < 64) {
    first = Math.min(first, keep)
    last = Math.max(last, keep)
  }
  return [first, last]
}

/**
 * The window for a view `view` px high whose top is at the true offset `y`,
 * each spacer the true length of the rows it stands for scaled by the
 * layout's factor: the rows within `WINDOW_MARGIN_VIEWS` views of it, and
 * `keep` (the current page's row) when it is near. A part left beyond the
 * window too short to scroll through on its own is taken into it.
 */
export function pageWindow(layout: RowLayout, y: number, view: number, keep?: number): PageWindow {
  const n = layout.tops.length
  let [first, last] = windowRows(layout, y, view, keep)
  // A part beyond whose spacer (with the padding) is no taller than the view
  // could not be scrolled through: its rows are made instead.
  const k = layout.scale
  const reach = view + LIST_GAP + 1
  while (first > 0 && (layout.tops[first] - LIST_PADDING) * k <= reach) first--
  while (last < n - 1 && (layout.height - rowBottom(layout, last)) * k <= reach) last++
  return windowOf(layout, first, last, view)
}

function rowBottom(layout: RowLayout, r: number): number {
  return layout.tops[r] + layout.heights[r]
}

/** The window of rows `first` to `last`, its spacers scaled by the layout's factor. */
export function windowOf(layout: RowLayout, first: number, last: number, view: number): PageWindow {
  const n = layout.tops.length
  const k = layout.scale
  const top = n ? layout.tops[first] : LIST_PADDING
  const bottom = n ? rowBottom(layout, last) : LIST_PADDING
  // Each spacer stands with a gap between it and the rows: together they are
  // the true part they stand for, scaled.
  const before = first > 0 ? Math.max(1, (top - LIST_PADDING) * k - LIST_GAP) : 0
  const after =
    last < n - 1 ? Math.max(1, (layout.height - LIST_PADDING - bottom) * k - LIST_GAP) : 0
  const scrollTop = LIST_PADDING + (before > 0 ? before + LIST_GAP : 0)
  const scrollBottom = scrollTop + (bottom - top)
  const scrollHeight = scrollBottom + (after > 0 ? LIST_GAP + after : 0) + LIST_PADDING
  return { first, last, before, after, top, scrollTop, bottom, scrollBottom, scrollHeight, view }
}

/**
 * The window around the true offset `y` that shows it at the scroll offset
 * `s` within a list `scrollHeight` high: the rows are moved under a view
 * being scrolled without the scroll offset being set (which would stop a
 * smooth scroll on its way, to the end say). Null when no spacers fit (near
 * the list's ends): the window is then placed anew (`pageWindow`).
 */
export function pinnedWindow(
  layout: RowLayout,
  y: number,
  s: number,
  view: number,
  scrollHeight: number,
): PageWindow | null {
  const n = layout.tops.length
  if (n === 0) return null
  let [first, last] = windowRows(layout, y, view)
  const firstInView = rowAt(layout, y)
  const lastInView = Math.max(firstInView, rowAt(layout, y + view))
  const rowTop = (f: number) => s - (y - layout.tops[f])
  // Rows before the view are left out while the spacer before them would not fit.
  while (first < firstInView && first > 0 && rowTop(first) - LIST_PADDING - LIST_GAP < 1) first++
  const scrollTop = rowTop(first)
  let before: number
  if (Math.abs(scrollTop - LIST_PADDING) < 0.5 && first === 0) before = 0
  else if (scrollTop - LIST_PADDING - LIST_GAP >= 1) before = scrollTop - LIST_PADDING - LIST_GAP
  else return null
  const spaceAfter = (l: number) =>
    scrollHeight - LIST_PADDING - (scrollTop + rowBottom(layout, l) - layout.tops[first]) - LIST_GAP
  while (last > lastInView && spaceAfter(last) < 1) last--
  const scrollBottom = scrollTop + rowBottom(layout, last) - layout.tops[first]
  let after: number
  if (Math.abs(scrollHeight - LIST_PADDING - scrollBottom) < 0.5 && last === n - 1) after = 0
  else if (spaceAfter(last) >= 1) after = spaceAfter(last)
  else return null
  return {
    first,
    last,
    before,
    after,
    top: layout.tops[first],
    scrollTop,
    bottom: rowBottom(layout, last),
    scrollBottom,
    scrollHeight: scrollBottom + (after > 0 ? LIST_GAP + after : 0) + LIST_PADDING,
    view,
  }
}

/** The largest offset a view `view` px high scrolls to (true, or with the window in place). */
function furthest(height: number, view: number): number {
  return Math.max(0, height - view)
}

/** The largest true offset a view `view` px high shows at its top: the document's end. */
export function furthestOffset(layout: RowLayout, view: number): number {
  return furthest(layout.height, view)
}

/** Whether the spacer before the window stands for rows (else only for room). */
function scaledBefore(w: PageWindow): boolean {
  return w.before > 0 && w.first > 0
}

/** Whether the spacer after the window stands for rows, with room to scroll through it. */
function scaledAfter(layout: RowLayout, w: PageWindow): boolean {
  return (
    w.after > 0 &&
    w.last < layout.tops.length - 1 &&
    furthest(w.scrollHeight, w.view) > w.scrollBottom &&
    furthest(layout.height, w.view) > w.bottom
  )
}

/**
 * The true offset shown at the scroll offset `s`. Before the window the
 * offsets scale from the list's start; after it, from the window's end to the
 * furthest offset, so that the end of the scroll range is the document's end.
 */
export function toDocument(layout: RowLayout, w: PageWindow, s: number): number {
  if (scaledBefore(w) && s <= w.scrollTop) return (s / w.scrollTop) * w.top
  if (!scaledAfter(layout, w) || s <= w.scrollBottom) return w.top + (s - w.scrollTop)
  const scrollEnd = furthest(w.scrollHeight, w.view)
  const trueEnd = furthest(layout.height, w.view)
  return w.bottom + ((s - w.scrollBottom) / (scrollEnd - w.scrollBottom)) * (trueEnd - w.bottom)
}

/** The scroll offset that shows the true offset `y`: the inverse of `toDocument`. */
export function toScroll(layout: RowLayout, w: PageWindow, y: number): number {
  if (scaledBefore(w) && y <= w.top) return (y / w.top) * w.scrollTop
  if (!scaledAfter(layout, w) || y <= w.bottom) return w.scrollTop + (y - w.top)
  const scrollEnd = furthest(w.scrollHeight, w.view)
  const trueEnd = furthest(layout.height, w.view)
  return w.scrollBottom + ((y - w.bottom) / (trueEnd - w.bottom)) * (scrollEnd - w.scrollBottom)
}

/**
 * Whether a view at the scroll offset `s` has come so near the window's edge
 * (short of the list's own ends) that the window is to move.
 */
export function needsRecentre(layout: RowLayout, w: PageWindow, s: number, view: number): boolean {
  const near = Math.max(view, 1) * RECENTRE_VIEWS
  if (view !== w.view) return true
  if (w.first > 0 && s - near < w.scrollTop) return true
  return w.last < layout.tops.length - 1 && s + view + near > w.scrollBottom
}

/** The true offset of a place: the row's top and a share of its height. */
export function placeOf(layout: RowLayout, row: number, within: number): number {
  if (layout.tops.length === 0) return 0
  const r = Math.min(Math.max(row, 0), layout.tops.length - 1)
  return layout.tops[r] + within * layout.heights[r]
}
