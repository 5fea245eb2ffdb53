/**
 * The sidebar's sizes: the width of the panel in grid view (dragged by its
 * handle or set with the keys) and the cell size of the grid (its slider, kept
 * in local storage). Storage that cannot be read or written is ignored.
 */

export const LIST_WIDTH = 200
export const MIN_GRID_WIDTH = 300
/** The panel never takes more than this share of the window. */
export const MAX_WIDTH_SHARE = 0.6
/** Keyboard steps of the resize handle, in pixels (Shift: the large one). */
export const WIDTH_STEP = 10
export const WIDTH_STEP_LARGE = 50

export const MIN_GRID_CELL_SIZE = 80
export const MAX_GRID_CELL_SIZE = 300
export const DEFAULT_GRID_CELL_SIZE = 120
export const GRID_CELL_STEP = 10
export const GRID_CELL_SIZE_KEY = 'vellumo-grid-cell-size'

/** The widest the panel may be in a window this wide (never below the grid minimum). */
export function maxSidebarWidth(windowWidth: number): number {
  return Math.max(MIN_GRID_WIDTH, Math.floor(MAX_WIDTH_SHARE * windowWidth))
}

/** A grid-view width held to its limits. */
export function clampSidebarWidth(width: number, windowWidth: number): number {
  if (!Number.isFinite(width)) return MIN_GRID_WIDTH
  return Math.max(MIN_GRID_WIDTH, Math.min(Math.round(width), maxSidebarWidth(windowWidth)))
}

/** The width while the handle is dragged: moving left widens (the handle is the left edge). */
export function draggedWidth(
  startWidth: number,
  startX: number,
  x: number,
  windowWidth: number,
): number {
  return clampSidebarWidth(startWidth + (startX - x), windowWidth)
}

/** The width after a key on the handle, or null for keys the handle does not take. */
export function keyedWidth(
  width: number,
  key: string,
  shift: boolean,
  windowWidth: number,
): number | null {
  const step = shift ? WIDTH_STEP_LARGE : WIDTH_STEP
  switch (key) {
    case 'ArrowLeft':
      return clampSidebarWidth(width + step, windowWidth)
    case 'ArrowRight':
      return clampSidebarWidth(width - step, windowWidth)
    case 'Home':
      return MIN_GRID_WIDTH
    case 'End':
      return maxSidebarWidth(windowWidth)
    default:
      return null
  }
}

/** The panel's width shown: grid view on the pages tab takes the dragged width. */
export function shownSidebarWidth(grid: boolean, width: number): number {
  return grid ? Math.max(width, MIN_GRID_WIDTH) : LIST_WIDTH
}

export function clampGridCellSize(value: number): number {
  if (!Number.isFinite(value)) return DEFAULT_GRID_CELL_SIZE
  return Math.max(MIN_GRID_CELL_SIZE, Math.min(MAX_GRID_CELL_SIZE, Math.round(value)))
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

/** The saved cell size when it is a whole number within the limits, else the default. */
export function readGridCellSize(): number {
  let text: string | null = null
  try {
    text = storage()?.getItem(GRID_CELL_SIZE_KEY) ?? null
  } catch {
    text = null
  }
  if (text === null || !/^\s*\d+\s*$/.test(text)) return DEFAULT_GRID_CELL_SIZE
  const n = parseInt(text, 10)
  return n >= MIN_GRID_CELL_SIZE && n <= MAX_GRID_CELL_SIZE ? n : DEFAULT_GRID_CELL_SIZE
}

export function saveGridCellSize(size: number): void {
  try {
    storage()?.setItem(GRID_CELL_SIZE_KEY, String(size))
  } catch {
    // A full or refused storage only loses the remembered size.
  }
}

/** Device pixels a thumbnail needs to be sharp in an entry this wide (bounded). */
export const MAX_THUMBNAIL_PIXELS = 1600
export function thumbnailPixels(cssWidth: number, ratio: number): number {
  const r = Number.isFinite(ratio) && ratio > 0 ? ratio : 1
  const w = Number.isFinite(cssWidth) && cssWidth > 0 ? cssWidth : 0
  return Math.max(1, Math.min(MAX_THUMBNAIL_PIXELS, Math.ceil(w * r)))
}

// The page list is virtual: only the entries near the view exist. Their
// places are worked out from the pages' sizes, so that the list's full height
// (its scroll bar) and the place of any entry are known without drawing it.

/** Gaps between entries (pixels): the list's and the grid's. */
export const LIST_GAP = 8
export const GRID_GAP = 12
/** An entry's border on each side. */
export const ENTRY_BORDER = 2
/** Entries drawn beyond the view, above and below it (pixels). */
export const OVERSCAN = 600

export interface PageShape {
  width: number
  height: number
  /** The page's turn in degrees; a quarter turn swaps its sides. */
  rotation?: number
}

export interface ListRow {
  top: number
  height: number
  /** The row's first entry and one past its last. */
  first: number
  end: number
}

export interface ListLayout {
  columns: number
  /** An entry's width, border included. */
  entryWidth: number
  /** Each entry's height, border included. */
  heights: number[]
  rows: ListRow[]
  /** Index of the row of each entry. */
  rowOf: number[]
  total: number
}

function proportion(p: PageShape): number {
  const w = p.width > 0 ? p.width : 612
  const h = p.height > 0 ? p.height : 792
  const quarter = Math.abs(Math.round((p.rotation ?? 0) / 90)) % 2 === 1
  return quarter ? w / h : h / w
}

/** The places of every entry: one column in the list, as many cells as fit in the grid. */
export function listLayout(
  pages: PageShape[],
  width: number,
  grid: boolean,
  cellSize: number,
): ListLayout {
  const gap = grid ? GRID_GAP : LIST_GAP
  const w = Math.max(2 * ENTRY_BORDER + 1, width)
  const columns = grid ? Math.max(1, Math.floor((w + gap) / (cellSize + gap))) : 1
  const entryWidth = (w - gap * (columns - 1)) / columns
  const inner = entryWidth - 2 * ENTRY_BORDER
  const heights = pages.map((p) => Math.round(inner * proportion(p)) + 2 * ENTRY_BORDER)
  const rows: ListRow[] = []
  const rowOf: number[] = new Array(pages.length)
  let top = 0
  for (let first = 0; first < pages.length; first += columns) {
    const end = Math.min(pages.length, first + columns)
    let height = 0
    for (let i = first; i < end; i++) {
      height = Math.max(height, heights[i])
      rowOf[i] = rows.length
    }
    rows.push({ top, height, first, end })
    top += height + gap
  }
  return { columns, entryWidth, heights, rows, rowOf, total: Math.max(0, top - gap) }
}

/** The entries [first, end) whose rows come within `overscan` of the view. */
export function shownRange(
  layout: ListLayout,
  scrollTop: number,
  viewHeight: number,
  overscan = OVERSCAN,
): { first: number; end: number } {
  const { rows } = layout
  if (rows.length === 0) return { first: 0, end: 0 }
  const from = scrollTop - overscan
  const to = scrollTop + viewHeight + overscan
  // The first row ending below `from` (rows are in order).
  let lo = 0
  let hi = rows.length - 1
  while (lo < hi) {
    const mid = (lo + hi) >> 1
    if (rows[mid].top + rows[mid].height < from) lo = mid + 1
    else hi = mid
  }
  let last = lo
  while (last + 1 < rows.length && rows[last + 1].top <= to) last++
  return { first: rows[lo].first, end: rows[last].end }
}

/** The scroll position that shows entry `index` whole, or null when it is already. */
export function scrollToShow(
  layout: ListLayout,
  index: number,
  scrollTop: number,
  viewHeight: number,
): number | null {
  const row = layout.rows[layout.rowOf[index] ?? -1]
  if (!row) return null
  if (row.top < scrollTop) return row.top
  if (row.top + row.height > scrollTop + viewHeight)
    return Math.max(0, row.top + row.height - viewHeight)
  return null
}
