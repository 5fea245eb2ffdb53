/**
 * Between the page as shown (turned clockwise by its rotation) and the page's
 * unrotated frame, where every record is stored. Both frames are in page units
 * with the origin at the top-left corner and y growing downwards; W and H are
 * the unrotated page's width and height.
 */
import type { Point } from '../../document/records'

export interface PageSize {
  width: number
  height: number
}

export interface Box {
  x: number
  y: number
  width: number
  height: number
}

/** A rotation brought into 0, 90, 180 or 270. */
export function normaliseRotation(rotation: number): 0 | 90 | 180 | 270 {
  const r = (((Math.round(rotation / 90) * 90) % 360) + 360) % 360
  return r as 0 | 90 | 180 | 270
}

/** The page as shown: sides exchanged at 90 and 270. */
export function displayedSize(size: PageSize, rotation: number): PageSize {
  const r = normaliseRotation(rotation)
  return r === 90 || r === 270 ? { width: size.height, height: size.width } : { ...size }
}

/** A point of the shown page carried into the unrotated frame. */
export function displayToPage(p: Point, rotation: number, size: PageSize): Point {
  const { width: W, height: H } = size
  switch (normaliseRotation(rotation)) {
    case 90:
      return { x: p.y, y: H - p.x }
    case 180:
      return { x: W - p.x, y: H - p.y }
    case 270:
      return { x: W - p.y, y: p.x }
    default:
      return { x: p.x, y: p.y }
  }
}

/** The inverse of `displayToPage`. */
export function pageToDisplay(p: Point, rotation: number, size: PageSize): Point {
  const { width: W, height: H } = size
  switch (normaliseRotation(rotation)) {
    case 90:
      return { x: H - p.y, y: p.x }
    case 180:
      return { x: W - p.x, y: H - p.y }
    case 270:
      return { x: p.y, y: W - p.x }
    default:
      return { x: p.x, y: p.y }
  }
}

/**
 * A box drawn on the shown page as a box of the unrotated frame: the span of
 * its two carried corners. `minSide` replaces a zero width or height (drawn
 * shapes keep at least 1 unit on a turned page).
 */
export function displayBoxToPage(box: Box, rotation: number, size: PageSize, minSide = 0): Box {
  if (normaliseRotation(rotation) === 0) return { ...box }
  const a = displayToPage({ x: box.x, y: box.y }, rotation, size)
  const b = displayToPage({ x: box.x + box.width, y: box.y + box.height }, rotation, size)
  const width = Math.abs(b.x - a.x)
  const height = Math.abs(b.y - a.y)
  return {
    x: Math.min(a.x, b.x),
    y: Math.min(a.y, b.y),
    width: width === 0 ? Math.max(width, minSide) : width,
    height: height === 0 ? Math.max(height, minSide) : height,
  }
}

/**
 * The stored box of a picture mark (stamp, signature, picture) that should
 * look `width` × `height` on the shown page, centred on the press: the press
 * is carried into the unrotated frame and the box built around it, its sides
 * exchanged at 90 and 270. The picture itself is turned by minus the page's
 * rotation (`pictureTurn`) so that it reads upright as the page is shown.
 */
export function boxAroundPress(
  press: Point,
  width: number,
  height: number,
  rotation: number,
  size: PageSize,
): Box {
  const r = normaliseRotation(rotation)
  const c = displayToPage(press, r, size)
  const [w, h] = r === 90 || r === 270 ? [height, width] : [width, height]
  return { x: c.x - w / 2, y: c.y - h / 2, width: w, height: h }
}

/** Degrees, clockwise, by which a picture is turned before it is stored on a page. */
export function pictureTurn(rotation: number): 0 | 90 | 180 | 270 {
  return normaliseRotation(-normaliseRotation(rotation))
}
