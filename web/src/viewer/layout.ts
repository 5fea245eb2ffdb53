/**
 * The page viewer's decisions that need no DOM: rows, which pages to render
 * and to drop, which page is current, and how large a page's canvas may be.
 */

/** Pages queued for rendering on each side of a visible page. */
export const QUEUE_SPREAD = 2
/**
 * Pages kept rendered on each side of a visible page: the pages queued, no
 * more (a page further away is drawn again when it comes back).
 */
export const KEEP_SPREAD = QUEUE_SPREAD
/** A document of at most this many pages keeps every picture. */
export const NEVER_PRUNE_UP_TO = 3
/** Margin by which a page's visible fraction must beat the best to become current. */
export const TAKEOVER_MARGIN = 0.05
/**
 * Pixels a page canvas may have. Beyond it the page is drawn at a lower
 * resolution and the picture is stretched to its size by the style sheet: a
 * large page at a high zoom is shown a little soft instead of never at all.
 */
export const MAX_CANVAS_PIXELS = 16_777_216

/** Rows of page positions; null is an empty entry beside a page. */
export function pageRows(count: number, spread: boolean): (number | null)[][] {
  const rows: (number | null)[][] = []
  if (count === 0) return rows
  if (!spread) {
    for (let i = 0; i < count; i++) rows.push([i])
    return rows
  }
  // The first page stands alone on the right, as a book's cover.
  rows.push([null, 0])
  for (let i = 1; i < count; i += 2) rows.push(i + 1 < count ? [i, i + 1] : [i, null])
  return rows
}

/**
 * Positions to render, in order: for each visible position (in the order they
 * became visible) itself, then 1 before and after, then 2 before and after;
 * without those that already have a picture.
 */
export function renderQueue(
  visible: number[],
  count: number,
  hasPicture: (position: number) => boolean,
): number[] {
  const queue: number[] = []
  const seen = new Set<number>()
  const add = (p: number) => {
    if (p < 0 || p >= count || seen.has(p)) return
    seen.add(p)
    queue.push(p)
  }
  for (const v of visible) {
    add(v)
    for (let d = 1; d <= QUEUE_SPREAD; d++) {
      add(v - d)
      add(v + d)
    }
  }
  return queue.filter((p) => !hasPicture(p))
}

/**
 * The positions that keep their pictures, or null when nothing is to be
 * dropped (a short document, or no visible page).
 */
export function keptPositions(visible: number[], count: number): Set<number> | null {
  if (count <= NEVER_PRUNE_UP_TO) return null
  const keep = new Set<number>()
  for (const v of visible)
    for (let p = Math.max(0, v - KEEP_SPREAD); p <= Math.min(count - 1, v + KEEP_SPREAD); p++)
      keep.add(p)
  return keep.size > 0 ? keep : null
}

/**
 * The page that is current after a visibility report: it starts with the
 * current page and a best of 0; in ascending page number a page takes over
 * when its fraction beats the best by more than the margin.
 */
export function trackCurrentPage(ratios: Map<number, number>, current: number): number {
  let winner = current
  let best = 0
  for (const page of [...ratios.keys()].sort((a, b) => a - b)) {
    const ratio = ratios.get(page)!
    if (ratio > best + TAKEOVER_MARGIN) {
      winner = page
      best = ratio
    }
  }
  return winner
}

export interface CanvasSize {
  width: number
  height: number
  /** The picture's resolution relative to the page's size on screen (1 or less). */
  scale: number
}

/** The canvas for a page of width x height CSS pixels, within the pixel cap. */
export function canvasSize(
  width: number,
  height: number,
  maxPixels = MAX_CANVAS_PIXELS,
): CanvasSize {
  const w = Math.floor(width)
  const h = Math.floor(height)
  if (w * h <= maxPixels) return { width: w, height: h, scale: 1 }
  const scale = Math.sqrt(maxPixels / (width * height))
  return { width: Math.floor(width * scale), height: Math.floor(height * scale), scale }
}
