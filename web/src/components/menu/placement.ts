/**
 * Where a popup (a menu, a submenu, a tooltip) goes so that it lies inside
 * the window: moved along an axis as far as needed (and as far as it fits),
 * or put on the other side of what it opens from when its own side has no
 * room. Boxes and room are in the same pixels (the window's, or a zoomed
 * layer's own).
 */

export interface Box {
  left: number
  top: number
  width: number
  height: number
}

export interface Room {
  width: number
  height: number
}

/** The space kept between a popup and the window's edge. */
export const EDGE = 4

/** How far a box must move along one axis to lie within [margin, room - margin] (its start kept in view first). */
function shiftAlong(start: number, size: number, room: number, margin: number): number {
  const over = start + size - (room - margin)
  let shift = over > 0 ? -over : 0
  if (start + shift < margin) shift = margin - start
  return shift
}

/** How far the box must move to lie inside the room (0 where it already does). */
export function shiftInside(box: Box, room: Room, margin = EDGE): { dx: number; dy: number } {
  return {
    dx: shiftAlong(box.left, box.width, room.width, margin),
    dy: shiftAlong(box.top, box.height, room.height, margin),
  }
}

/**
 * The top-left corner of a popup of `size` below `anchor` (above it when the
 * room below is too small and there is more above), `gap` pixels away,
 * centred on `centre` (the anchor's middle by default), then moved inside.
 */
export function placeBelow(
  anchor: Box,
  size: Room,
  room: Room,
  gap = 6,
  centre = anchor.left + anchor.width / 2,
  margin = EDGE,
): { left: number; top: number } {
  const below = anchor.top + anchor.height + gap
  const above = anchor.top - gap - size.height
  const fitsBelow = below + size.height <= room.height - margin
  const top = fitsBelow || above < margin ? below : above
  const left = centre - size.width / 2
  const { dx, dy } = shiftInside({ left, top, ...size }, room, margin)
  return { left: left + dx, top: top + dy }
}

/**
 * Whether a submenu of `width` opening beside `owner` goes on its left: when
 * the right has no room for it and the left has more.
 */
export function opensLeft(owner: Box, width: number, room: Room, margin = EDGE): boolean {
  const roomRight = room.width - margin - (owner.left + owner.width)
  return width > roomRight && owner.left - margin > roomRight
}
