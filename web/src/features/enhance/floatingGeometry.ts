/** Where a floating window sits: kept on screen, loaded from and saved to local storage. */

export interface Geometry {
  x: number
  y: number
  w: number
  h: number
}

export interface SizeLimits {
  defaultWidth: number
  defaultHeight: number
  minWidth: number
  minHeight: number
}

const KEEP = 48

/** At least 48 px stay inside the left and right edges and above the bottom; the top stays in view. */
export function clampToViewport(g: Geometry, W: number, H: number): Geometry {
  const w = Math.min(g.w, W)
  const h = Math.min(g.h, H)
  return {
    w,
    h,
    x: Math.min(Math.max(g.x, KEEP - w), W - KEEP),
    y: Math.min(Math.max(g.y, 0), H - KEEP),
  }
}

const num = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)

export function loadGeometry(
  key: string | undefined,
  limits: SizeLimits,
  W: number,
  H: number,
): Geometry {
  try {
    const stored = key ? JSON.parse(localStorage.getItem(key) ?? 'null') : null
    if (stored && num(stored.w) && num(stored.h))
      return clampToViewport(
        {
          w: Math.max(limits.minWidth, stored.w),
          h: Math.max(limits.minHeight, stored.h),
          x: num(stored.x) ? stored.x : 0,
          y: num(stored.y) ? stored.y : 0,
        },
        W,
        H,
      )
  } catch {
    // Unreadable geometry: the defaults apply.
  }
  const w = Math.min(limits.defaultWidth, W - 32)
  const h = Math.min(limits.defaultHeight, H - 32)
  return { w, h, x: Math.max(0, (W - w) / 2), y: Math.max(0, (H - h) / 2) }
}

export function saveGeometry(key: string | undefined, g: Geometry): void {
  if (!key) return
  try {
    localStorage.setItem(key, JSON.stringify({ x: g.x, y: g.y, w: g.w, h: g.h }))
  } catch {
    // A full or refused storage only loses the position.
  }
}

export type Grip = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw'

/** The geometry after dragging `grip` by (dx, dy) from `start`. */
export function resized(
  start: Geometry,
  grip: Grip,
  dx: number,
  dy: number,
  limits: SizeLimits,
): Geometry {
  const g = { ...start }
  if (grip.includes('e')) g.w = Math.max(limits.minWidth, start.w + dx)
  if (grip.includes('s')) g.h = Math.max(limits.minHeight, start.h + dy)
  if (grip.includes('w')) {
    g.w = Math.max(limits.minWidth, start.w - dx)
    g.x = start.x + start.w - g.w
  }
  if (grip.includes('n')) {
    g.h = Math.max(limits.minHeight, start.h - dy)
    g.y = start.y + start.h - g.h
  }
  return g
}
