/**
 * The page frame: the one conversion between the page as shown and the page's
 * unrotated frame, where every record is stored. Every layer of the viewer
 * (text, annotations, tools, forms, marks) and every feature that places
 * something on a page goes through it.
 *
 * The page as shown is the unrotated page turned clockwise by its rotation.
 * Both frames are in page units with the origin at the top-left corner and y
 * growing downwards; `size` is always the unrotated page's width and height.
 * A rotation is read to the nearest quarter turn (`roundToQuarterTurn`), so
 * -90 is 270 and 450 is 90.
 *
 * The window is the page as shown times the zoom, moved to where the page's
 * wrapper lies (`PagePlacement`).
 */
import type { Point } from '../document/records'

export type QuarterTurn = 0 | 90 | 180 | 270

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

/** A rectangle of the window, in window pixels. */
export interface ScreenRect {
  left: number
  top: number
  width: number
  height: number
}

/** Where a page is on the screen and how it is shown. */
export interface PagePlacement {
  /** The page wrapper's top-left corner in window pixels. */
  origin: { left: number; top: number }
  zoom: number
  rotation: number
  /** The unrotated page's size in page units. */
  size: PageSize
}

/**
 * A rotation in degrees brought to the nearest quarter turn in 0..270.
 * (A page's own /Rotate entry is read differently: see `quarterTurnOrZero`
 * in the document's page sizes.)
 */
export function roundToQuarterTurn(rotation: number): QuarterTurn {
  const r = (((Math.round(rotation / 90) * 90) % 360) + 360) % 360
  return r as QuarterTurn
}

/** Whether the page is shown on its side (90 or 270): its width and height exchange. */
export function isSideways(rotation: number): boolean {
  return roundToQuarterTurn(rotation) % 180 !== 0
}

/** The page as shown: sides exchanged at 90 and 270. */
export function displayedSize(size: PageSize, rotation: number): PageSize {
  return isSideways(rotation) ? { width: size.height, height: size.width } : { ...size }
}

/** The unrotated page of a page shown at `shown`: sides exchanged at 90 and 270. */
export function unrotatedSize(shown: PageSize, rotation: number): PageSize {
  return displayedSize(shown, rotation)
}

/** A point of the shown page carried into the unrotated frame. */
export function displayToPage(p: Point, rotation: number, size: PageSize): Point {
  const { width: W, height: H } = size
  switch (roundToQuarterTurn(rotation)) {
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

/** The inverse of `displayToPage`: a point of the unrotated frame on the shown page. */
export function pageToDisplay(p: Point, rotation: number, size: PageSize): Point {
  const { width: W, height: H } = size
  switch (roundToQuarterTurn(rotation)) {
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

/** A movement on the shown page as a movement in the unrotated frame. */
export function displayDeltaToPage(dx: number, dy: number, rotation: number): Point {
  switch (roundToQuarterTurn(rotation)) {
    case 90:
      return { x: dy, y: -dx }
    case 180:
      return { x: -dx, y: -dy }
    case 270:
      return { x: -dy, y: dx }
    default:
      return { x: dx, y: dy }
  }
}

/** The box spanned by two points (in either order), sizes positive. */
export function boxBetween(a: Point, b: Point): Box {
  return {
    x: Math.min(a.x, b.x),
    y: Math.min(a.y, b.y),
    width: Math.abs(b.x - a.x),
    height: Math.abs(b.y - a.y),
  }
}

/**
 * A box drawn on the shown page as a box of the unrotated frame: the span of
 * its two carried corners. `minSide` replaces a zero width or height (drawn
 * shapes keep at least 1 unit on a turned page).
 */
export function displayBoxToPage(box: Box, rotation: number, size: PageSize, minSide = 0): Box {
  if (roundToQuarterTurn(rotation) === 0) return { ...box }
  const a = displayToPage({ x: box.x, y: box.y }, rotation, size)
  const b = displayToPage({ x: box.x + box.width, y: box.y + box.height }, rotation, size)
  const span = boxBetween(a, b)
  if (span.width === 0) span.width = Math.max(0, minSide)
  if (span.height === 0) span.height = Math.max(0, minSide)
  return span
}

/** A box of the unrotated frame (sizes positive) on the shown page. */
export function pageBoxToDisplay(b: Box, rotation: number, size: PageSize): Box {
  const { width: W, height: H } = size
  switch (roundToQuarterTurn(rotation)) {
    case 90:
      return { x: H - b.y - b.height, y: b.x, width: b.height, height: b.width }
    case 180:
      return { x: W - b.x - b.width, y: H - b.y - b.height, width: b.width, height: b.height }
    case 270:
      return { x: b.y, y: W - b.x - b.width, width: b.height, height: b.width }
    default:
      return { ...b }
  }
}

/**
 * A pointer's place in the window (`clientX`, `clientY`) as a point of the
 * page as shown, whose top-left corner lies at `origin` in the window.
 */
export function screenPointToDisplay(
  pointer: { clientX: number; clientY: number },
  origin: { left: number; top: number },
  zoom: number,
): Point {
  const z = zoom > 0 ? zoom : 1
  return { x: (pointer.clientX - origin.left) / z, y: (pointer.clientY - origin.top) / z }
}

/** A rectangle of the window as a box of the unrotated page. */
export function screenRectToPage(rect: ScreenRect, place: PagePlacement): Box {
  const z = place.zoom > 0 ? place.zoom : 1
  const shown: Box = {
    x: (rect.left - place.origin.left) / z,
    y: (rect.top - place.origin.top) / z,
    width: rect.width / z,
    height: rect.height / z,
  }
  return displayBoxToPage(shown, place.rotation, place.size)
}

/** A box of the unrotated page as a rectangle of the window (the inverse of `screenRectToPage`). */
export function pageBoxToScreen(box: Box, place: PagePlacement): ScreenRect {
  const z = place.zoom > 0 ? place.zoom : 1
  const a = pageToDisplay({ x: box.x, y: box.y }, place.rotation, place.size)
  const b = pageToDisplay(
    { x: box.x + box.width, y: box.y + box.height },
    place.rotation,
    place.size,
  )
  const shown = boxBetween(a, b)
  return {
    left: place.origin.left + shown.x * z,
    top: place.origin.top + shown.y * z,
    width: shown.width * z,
    height: shown.height * z,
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
  const c = displayToPage(press, rotation, size)
  const [w, h] = isSideways(rotation) ? [height, width] : [width, height]
  return { x: c.x - w / 2, y: c.y - h / 2, width: w, height: h }
}

/** Degrees, clockwise, by which a picture is turned before it is stored on a page. */
export function pictureTurn(rotation: number): QuarterTurn {
  return roundToQuarterTurn(-roundToQuarterTurn(rotation))
}

/** The CSS transform that turns the unrotated frame (w × h px) into the page as shown. */
export function frameTransform(rotation: number, w: number, h: number): string {
  switch (roundToQuarterTurn(rotation)) {
    case 90:
      return `translate(${h}px, 0px) rotate(90deg)`
    case 180:
      return `translate(${w}px, ${h}px) rotate(180deg)`
    case 270:
      return `translate(0px, ${w}px) rotate(270deg)`
    default:
      return 'none'
  }
}

/** A page in its unrotated frame: view box size and origin, in page units. */
export interface PageFrame {
  width: number
  height: number
  offsetX: number
  offsetY: number
}

/** The unrotated frame of a page drawn `viewport` pixels large, as shown, at `zoom`. */
export function frameOfViewport(
  viewport: { width: number; height: number; offsetX?: number; offsetY?: number },
  rotation: number,
  zoom: number,
): PageFrame {
  const z = zoom > 0 ? zoom : 1
  const size = unrotatedSize({ width: viewport.width / z, height: viewport.height / z }, rotation)
  return { ...size, offsetX: viewport.offsetX ?? 0, offsetY: viewport.offsetY ?? 0 }
}
