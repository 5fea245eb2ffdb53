/**
 * The crop box over one page: where it starts, how handles and moves change
 * it, and the margins it sends. Everything is in page units of the page as
 * shown (W × H); the crop command carries the margins over to each page.
 */
import type { Box } from '../../viewer/pageFrame'

export type CropHandle = 'nw' | 'ne' | 'sw' | 'se' | 'n' | 's' | 'w' | 'e'
export const MIN_CROP = 20

export interface CropMargins {
  left: number
  top: number
  right: number
  bottom: number
}

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi)

/** The page size the crop box is bounded by: 612 × 792 when unknown or 0. */
export function cropPageSize(page: { width?: number; height?: number } | undefined): {
  W: number
  H: number
} {
  return { W: page?.width || 612, H: page?.height || 792 }
}

/** What the proposed box keeps clear around the page's text, in page units. */
export const TEXT_CLEARANCE = 6

/**
 * The box on entering crop mode: the page inset by 5 % on every side, drawn
 * out wherever that would cut the page's text (`text`, the box its runs
 * cover), so that it keeps `TEXT_CLEARANCE` around it while the page allows.
 */
export function initialCropBox(W: number, H: number, text: Box | null = null): Box {
  let left = 0.05 * W
  let top = 0.05 * H
  let right = 0.95 * W
  let bottom = 0.95 * H
  if (text && text.width > 0 && text.height > 0) {
    left = clamp(Math.min(left, text.x - TEXT_CLEARANCE), 0, left)
    top = clamp(Math.min(top, text.y - TEXT_CLEARANCE), 0, top)
    right = clamp(Math.max(right, text.x + text.width + TEXT_CLEARANCE), right, W)
    bottom = clamp(Math.max(bottom, text.y + text.height + TEXT_CLEARANCE), bottom, H)
  }
  return { x: left, y: top, width: right - left, height: bottom - top }
}

/** The box after a move of (dx, dy) page units from the press, dragging `handle` or the whole box. */
export function dragCropBox(
  b: Box,
  handle: CropHandle | 'move',
  dx: number,
  dy: number,
  W: number,
  H: number,
): Box {
  if (handle === 'move')
    return {
      ...b,
      x: clamp(b.x + dx, 0, W - b.width),
      y: clamp(b.y + dy, 0, H - b.height),
    }
  const out = { ...b }
  if (handle.includes('w')) {
    out.x = clamp(b.x + dx, 0, b.x + b.width - MIN_CROP)
    out.width = b.width + (b.x - out.x)
  }
  if (handle.includes('e')) out.width = clamp(b.width + dx, MIN_CROP, W - b.x)
  if (handle.includes('n')) {
    out.y = clamp(b.y + dy, 0, b.y + b.height - MIN_CROP)
    out.height = b.height + (b.y - out.y)
  }
  if (handle.includes('s')) out.height = clamp(b.height + dy, MIN_CROP, H - b.y)
  return out
}

export function cropMargins(b: Box, W: number, H: number): CropMargins {
  return {
    left: Math.round(b.x),
    top: Math.round(b.y),
    right: Math.round(W - (b.x + b.width)),
    bottom: Math.round(H - (b.y + b.height)),
  }
}
