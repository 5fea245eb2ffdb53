/** Zoom values: bounds, steps, typed and shown zooms, and the fitting zoom. */

export const MIN_ZOOM = 0.1
export const MAX_ZOOM = 4
/** Zooms closer than this count as equal. */
export const ZOOM_TOLERANCE = 0.005
export const WHEEL_FACTOR = 1.1
/** Taken off the available width and height when fitting. */
export const FIT_SLACK = 8
/** Taken off the width in spread view: the gap between the two pages. */
export const SPREAD_GAP = 2
/**
 * Fit width also fits the pages up to this share wider than the page it is
 * made for, so that pages of nearly one width all lie inside the view.
 */
export const FIT_WIDTH_KIN = 0.1
/** Page units assumed for a page of unknown size. */
export const DEFAULT_PAGE_SIZE = { width: 612, height: 792 }

export const zoomSteps = [
  0.1, 0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4,
] as const

/** Rounded to hundredths, then held within 0.1 and 4. */
export function clampZoom(z: number): number {
  const rounded = Math.round(z * 100) / 100
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, rounded))
}

/** The next zoom step up (direction above 0) or down from z. */
export function stepZoom(z: number, direction: number): number {
  if (direction > 0) return zoomSteps.find((s) => s > z + ZOOM_TOLERANCE) ?? MAX_ZOOM
  for (let i = zoomSteps.length - 1; i >= 0; i--)
    if (zoomSteps[i] < z - ZOOM_TOLERANCE) return zoomSteps[i]
  return MIN_ZOOM
}

/** The same operation by the name the shell's menus and keys use. */
export const nextZoomStep = stepZoom

/** One Ctrl+wheel event: out when the wheel turns towards the user. */
export function wheelZoom(z: number, deltaY: number): number {
  return clampZoom(deltaY > 0 ? z / WHEEL_FACTOR : z * WHEEL_FACTOR)
}

/** "150", "150%", "150 %", "87,5" → a zoom; anything else → null. */
export function parseZoomText(text: string): number | null {
  const m = /^(\d+(?:[.,]\d+)?)\s*%?$/.exec(text.trim())
  if (!m) return null
  const value = Number(m[1].replace(',', '.'))
  if (!Number.isFinite(value) || value <= 0) return null
  return clampZoom(value / 100)
}

/** 1 → "100%", 0.333 → "33.3%". */
export function formatZoom(z: number): string {
  return `${Math.round(z * 1000) / 10}%`
}

export interface Size {
  width: number
  height: number
}

/** The zoom at which a page of `page` units fits `available` pixels, or null. */
export function fitZoom(mode: 'width' | 'page', page: Size, available: Size): number | null {
  if (!(page.width > 0) || !(page.height > 0) || !(available.width > 0)) return null
  const r = available.width / page.width
  if (mode === 'width') return clampZoom(r)
  if (!(available.height > 0)) return null
  return clampZoom(Math.min(r, available.height / page.height))
}

export interface FitInput {
  mode: 'width' | 'page'
  /** The reference page's size in page units. */
  page: Size
  /** The scroll container's inner size and padding, in pixels. */
  container: { width: number; height: number; padX: number; padY: number }
  spread: boolean
  zoom: number
}

/**
 * The zoom the fit mode asks for, or null when it is not to change (no fit
 * possible, or within the tolerance of the current zoom).
 */
export function refitZoom({ mode, page, container, spread, zoom }: FitInput): number | null {
  const available = {
    width: container.width - container.padX - FIT_SLACK - (spread ? SPREAD_GAP : 0),
    height: container.height - container.padY - FIT_SLACK,
  }
  const z = fitZoom(
    mode,
    { width: spread ? page.width * 2 : page.width, height: page.height },
    available,
  )
  if (z === null || Math.abs(z - zoom) <= ZOOM_TOLERANCE) return null
  return z
}
