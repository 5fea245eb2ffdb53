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

/** The box on entering crop mode: the page inset by 5 % on every side. */
export function initialCropBox(W: number, H: number): Box {
  return { x: 0.05 * W, y: 0.05 * H, width: 0.9 * W, height: 0.9 * H }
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
