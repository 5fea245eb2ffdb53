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
