import { describe, expect, it } from 'vitest'
import {
  boxAroundPress,
  displayBoxToPage,
  displayDeltaToPage,
  displayedSize,
  displayToPage,
  frameOfViewport,
  frameTransform,
  isSideways,
  pageBoxToDisplay,
  pageBoxToScreen,
  pageToDisplay,
  pictureTurn,
  roundToQuarterTurn,
  screenPointToDisplay,
  screenRectToPage,
  unrotatedSize,
  type PagePlacement,
} from './pageFrame'

// A 600 × 800 page (not square, so that a width taken for a height shows).
const page = { width: 600, height: 800 }

// Per rotation: the stored point (15, 25) as shown; the stored box
// (10, 20, 100 × 50) as shown; the shown movement (3, 4) as stored; the
// page's shown size.
const TURNS = [
  [0, { x: 15, y: 25 }, { x: 10, y: 20, width: 100, height: 50 }, { x: 3, y: 4 }, [600, 800]],
  [90, { x: 775, y: 15 }, { x: 730, y: 10, width: 50, height: 100 }, { x: 4, y: -3 }, [800, 600]],
  [
    180,
    { x: 585, y: 775 },
    { x: 490, y: 730, width: 100, height: 50 },
    { x: -3, y: -4 },
    [600, 800],
  ],
  [270, { x: 25, y: 585 }, { x: 20, y: 490, width: 50, height: 100 }, { x: -4, y: 3 }, [800, 600]],
  [-90, { x: 25, y: 585 }, { x: 20, y: 490, width: 50, height: 100 }, { x: -4, y: 3 }, [800, 600]],
  [450, { x: 775, y: 15 }, { x: 730, y: 10, width: 50, height: 100 }, { x: 4, y: -3 }, [800, 600]],
] as const

describe('the page frame', () => {
  it.each(TURNS)(
    'at %i° carries points, boxes and movements both ways',
    (rotation, point, box, delta, [w, h]) => {
      const stored = { x: 15, y: 25 }
      expect(pageToDisplay(stored, rotation, page)).toEqual(point)
      expect(displayToPage(point, rotation, page)).toEqual(stored)

      const storedBox = { x: 10, y: 20, width: 100, height: 50 }
      expect(pageBoxToDisplay(storedBox, rotation, page)).toEqual(box)
      expect(displayBoxToPage(box, rotation, page)).toEqual(storedBox)

      expect(displayDeltaToPage(3, 4, rotation)).toEqual(delta)
      expect(displayedSize(page, rotation)).toEqual({ width: w, height: h })
      expect(unrotatedSize({ width: w, height: h }, rotation)).toEqual(page)
      expect(isSideways(rotation)).toBe(w === 800)
    },
  )

  it.each(TURNS.map((t) => t[0]))('at %i° goes display → page → display unchanged', (rotation) => {
    const shown = displayedSize(page, rotation)
    for (const x of [0, 0.5, 37, shown.width / 2, shown.width])
      for (const y of [0, 12.25, 401, shown.height]) {
        const p = displayToPage({ x, y }, rotation, page)
        // The point stays on the unrotated page, and comes back where it was.
        expect(p.x).toBeGreaterThanOrEqual(0)
        expect(p.x).toBeLessThanOrEqual(page.width)
        expect(p.y).toBeGreaterThanOrEqual(0)
        expect(p.y).toBeLessThanOrEqual(page.height)
        expect(pageToDisplay(p, rotation, page)).toEqual({ x, y })
        // A movement from the corner agrees with the carried points.
        const o = displayToPage({ x: 0, y: 0 }, rotation, page)
        const d = displayDeltaToPage(x, y, rotation)
        expect({ x: o.x + d.x, y: o.y + d.y }).toEqual(p)
      }
  })

  // The page's wrapper starts at (100, 50) in the window, at zoom 2.
  const place = (rotation: number): PagePlacement => ({
    origin: { left: 100, top: 50 },
    zoom: 2,
    rotation,
    size: page,
  })

  it.each(TURNS)(
    'at %i° carries window points and rectangles both ways',
    (rotation, point, box) => {
      // A press at the stored point (15, 25) as the window shows it.
      const pointer = { clientX: 100 + point.x * 2, clientY: 50 + point.y * 2 }
      const shown = screenPointToDisplay(pointer, place(rotation).origin, 2)
      expect(displayToPage(shown, rotation, page)).toEqual({ x: 15, y: 25 })

      // The stored box as shown, times the zoom, moved to the wrapper's corner.
      const onScreen = {
        left: 100 + box.x * 2,
        top: 50 + box.y * 2,
        width: box.width * 2,
        height: box.height * 2,
      }
      const stored = screenRectToPage(onScreen, place(rotation))
      expect(stored).toEqual({ x: 10, y: 20, width: 100, height: 50 })
      expect(pageBoxToScreen(stored, place(rotation))).toEqual(onScreen)
    },
  )

  it('turns the unrotated frame onto the page as shown', () => {
    // Where the frame's corners land under each CSS transform is where
    // `pageToDisplay` puts them.
    const land = (t: string, x: number, y: number) => {
      if (t === 'none') return { x, y }
      const [, tx, ty, deg] = /translate\(([-\d.]+)px, ([-\d.]+)px\) rotate\((\d+)deg\)/
        .exec(t)!
        .map(Number)
      const a = (deg * Math.PI) / 180
      const rx = Math.round(x * Math.cos(a) - y * Math.sin(a))
      const ry = Math.round(x * Math.sin(a) + y * Math.cos(a))
      return { x: rx + tx, y: ry + ty }
    }
    for (const rotation of [0, 90, 180, 270])
      for (const [x, y] of [
        [0, 0],
        [600, 0],
        [0, 800],
        [600, 800],
        [15, 25],
      ])
        expect(land(frameTransform(rotation, 600, 800), x, y)).toEqual(
          pageToDisplay({ x, y }, rotation, page),
        )
  })

  it('gives the unrotated frame of a drawn page, its view box origin kept', () => {
    const viewport = { width: 1600, height: 1200, offsetX: -100, offsetY: 40 }
    expect(frameOfViewport(viewport, 90, 2)).toEqual({
      width: 600,
      height: 800,
      offsetX: -100,
      offsetY: 40,
    })
    expect(frameOfViewport({ width: 600, height: 800 }, 0, 0)).toEqual({
      width: 600,
      height: 800,
      offsetX: 0,
      offsetY: 0,
    })
  })

  it.each([
    [0, 0],
    [44, 0],
    [46, 90],
    [-90, 270],
    [-180, 180],
    [630, 270],
    [720, 0],
  ])('reads %i° as %i°', (rotation, turn) => {
    expect(roundToQuarterTurn(rotation)).toBe(turn)
  })

  it('keeps a flat shape 0 high unturned and 1 unit high when turned', () => {
    const letter = { width: 612, height: 792 }
    const flat = { x: 50, y: 60, width: 100, height: 0 }
    expect(displayBoxToPage(flat, 0, letter, 1).height).toBe(0)
    expect(displayBoxToPage(flat, 90, letter, 1)).toEqual({ x: 60, y: 642, width: 1, height: 100 })
  })

  // A 150 × 60 signature pressed at (300, 200) of the shown page: stored
  // centred on the carried press, sides exchanged at 90 and 270, and turned
  // back so it reads upright on screen.
  it.each([
    [0, { x: 225, y: 170, width: 150, height: 60 }, 0],
    [90, { x: 170, y: 417, width: 60, height: 150 }, 270],
    [180, { x: 237, y: 562, width: 150, height: 60 }, 180],
    [270, { x: 382, y: 225, width: 60, height: 150 }, 90],
  ])('centres a picture mark at %i° on the press', (rotation, box, turn) => {
    const letter = { width: 612, height: 792 }
    const press = { x: 300, y: 200 }
    const stored = boxAroundPress(press, 150, 60, rotation, letter)
    expect(stored).toEqual(box)
    expect(pictureTurn(rotation)).toBe(turn)
    const centre = { x: stored.x + stored.width / 2, y: stored.y + stored.height / 2 }
    expect(pageToDisplay(centre, rotation, letter)).toEqual(press)
  })
})
