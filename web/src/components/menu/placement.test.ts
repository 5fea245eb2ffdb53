import { describe, expect, it } from 'vitest'
import { opensLeft, placeBelow, shiftInside } from './placement'

const room = { width: 512, height: 320 }

describe('a popup kept inside the window', () => {
  it.each([
    ['inside already', { left: 10, top: 10, width: 100, height: 50 }, { dx: 0, dy: 0 }],
    ['past the right edge', { left: 263, top: 70, width: 265, height: 190 }, { dx: -20, dy: 0 }],
    ['past the foot', { left: 10, top: 300, width: 100, height: 50 }, { dx: 0, dy: -34 }],
    ['before the left edge', { left: -30, top: 10, width: 100, height: 50 }, { dx: 34, dy: 0 }],
    // Wider than the window: its start stays in view.
    ['wider than the window', { left: 100, top: 10, width: 600, height: 50 }, { dx: -96, dy: 0 }],
  ])('%s', (_, box, shift) => {
    expect(shiftInside(box, room)).toEqual(shift)
  })
})

describe('a tooltip below its element', () => {
  const size = { width: 120, height: 24 }
  it('goes below, centred on the point given, moved in from the right edge', () => {
    const button = { left: 478, top: 162, width: 28, height: 30 }
    expect(placeBelow(button, size, room, 6, 490)).toEqual({ left: 388, top: 198 })
  })
  it('goes above where the room below is too small', () => {
    const field = { left: 100, top: 280, width: 60, height: 30 }
    expect(placeBelow(field, size, room)).toEqual({ left: 70, top: 250 })
  })
})

describe('the side a submenu opens on', () => {
  it.each([
    ['room on the right', { left: 10, top: 0, width: 200, height: 30 }, 200, false],
    [
      'no room on the right, more on the left',
      { left: 300, top: 0, width: 200, height: 30 },
      150,
      true,
    ],
    // Neither side has room: the side with more, here the right.
    ['more room on the right', { left: 5, top: 0, width: 218, height: 30 }, 350, false],
  ])('%s', (_, owner, width, left) => {
    expect(opensLeft(owner, width, room)).toBe(left)
  })
})
