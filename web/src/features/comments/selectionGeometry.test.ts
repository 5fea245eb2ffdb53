import { describe, expect, it } from 'vitest'
import { linkRows, selectionBox } from './selectionGeometry'
import { pageBoxToScreen, type PagePlacement } from '../../viewer/pageFrame'

// A 600 × 800 page whose wrapper starts at (100, 50) in the window, at zoom 2.
const place = (rotation: number): PagePlacement => ({
  origin: { left: 100, top: 50 },
  zoom: 2,
  rotation,
  size: { width: 600, height: 800 },
})
const rect = (left: number, top: number, width: number, height: number) => ({
  left,
  top,
  width,
  height,
})

describe('the box of a comment on text', () => {
  it('is the union of the rectangles with an area, unrotated', () => {
    const rects = [rect(120, 90, 40, 20), rect(0, 0, 0, 0), rect(170, 88, 60, 24)]
    expect(selectionBox(rects, place(0))).toEqual({ x: 10, y: 19, width: 55, height: 12 })
    expect(selectionBox([rect(5, 5, 0, 10)], place(0))).toBeNull()
  })

  it('leaves out what the selection holds of the next page, for a comment and for a link', () => {
    // The 600 × 800 page ends at window y 50 + 1600; the next page's first line lies below it.
    const here = rect(120, 90, 40, 20)
    const nextPage = rect(120, 50 + 1620, 300, 24)
    expect(selectionBox([here, nextPage], place(0))).toEqual({
      x: 10,
      y: 20,
      width: 20,
      height: 10,
    })
    expect(linkRows([here, nextPage], place(0))).toEqual([{ x: 10, y: 20, width: 20, height: 10 }])
    expect(selectionBox([nextPage], place(0))).toBeNull()
  })
})

describe('the rows of a link from a selection', () => {
  it('joins rectangles of one line, drops slivers, sorts by top', () => {
    const z = 2
    const line = (top: number, left: number, width: number) =>
      rect(100 + left * z, 50 + top * z, width * z, 12 * z)
    const rows = linkRows(
      [
        line(130, 50, 40),
        line(100, 80, 100),
        line(101, 200, 30), // the same line, one unit lower
        line(115, 50, 1.5), // a sliver starts no row
        line(115, 60, 200),
      ],
      place(0),
    )
    expect(rows).toEqual([
      { x: 80, y: 100, width: 150, height: 12 },
      { x: 60, y: 115, width: 200, height: 12 },
      { x: 50, y: 130, width: 40, height: 12 },
    ])
  })

  it('keeps the lines of a turned page apart (they are columns on the screen)', () => {
    // Two lines of unrotated text at y 100 and 115, shown at 90 degrees.
    const p = place(90)
    const shown = [
      pageBoxToScreen({ x: 50, y: 100, width: 200, height: 12 }, p),
      pageBoxToScreen({ x: 50, y: 115, width: 120, height: 12 }, p),
    ]
    expect(shown[0].top).toBe(shown[1].top)
    const rows = linkRows(shown, p)
    expect(rows.map((r) => [r.x, r.y, r.width, r.height])).toEqual([
      [50, 100, 200, 12],
      [50, 115, 120, 12],
    ])
  })
})
