import { describe, expect, it } from 'vitest'
import {
  LIST_GAP,
  LIST_PADDING,
  SAFE_HEIGHT,
  furthestOffset,
  isWindowed,
  needsRecentre,
  pageWindow,
  pinnedWindow,
  placeOf,
  rowAt,
  rowLayout,
  toDocument,
  toScroll,
  type PageWindow,
  type RowLayout,
} from './scrollMap'

const VIEW = 757
/** Rows of letter pages at a zoom (792 pt high). */
const letterRows = (count: number, zoom: number) => rowLayout(new Array(count).fill(792 * zoom))

function windowAt(layout: RowLayout, y: number): PageWindow {
  return pageWindow(layout, y, VIEW)
}

/** The list laid out with the window in place, as the engine would: the rows' tops. */
function laidOut(layout: RowLayout, w: PageWindow): Map<number, number> {
  const tops = new Map<number, number>()
  let y = LIST_PADDING + (w.before > 0 ? w.before + LIST_GAP : 0)
  for (let r = w.first; r <= w.last; r++) {
    tops.set(r, y)
    y += layout.heights[r] + LIST_GAP
  }
  return tops
}

describe('the page list through a window', () => {
  it.each([
    // [rows, zoom, windowed, scaled]
    [1000, 1, false, false],
    [4000, 1, false, false],
    [4001, 0.1, true, false],
    [9000, 1, true, false],
    [12000, 1, true, true],
    [50000, 1, true, true],
    [50000, 0.1, true, false],
    [50000, 4, true, true],
  ])('%i rows at zoom %f: windowed %s, scaled %s', (rows, zoom, windowed, scaled) => {
    const layout = letterRows(rows, zoom)
    expect(isWindowed(layout)).toBe(windowed)
    expect(layout.scale < 1).toBe(scaled)
  })

  it.each([
    [50000, 1],
    [50000, 0.25],
    [50000, 4],
    [12000, 1],
    [4001, 0.1],
  ])(
    '%i rows at zoom %f: every row at the view top round-trips and the list stays below the engine limit',
    (rows, zoom) => {
      const layout = letterRows(rows, zoom)
      for (const row of [
        0,
        1,
        2,
        3,
        Math.floor(rows / 2),
        39999 % rows,
        rows - 3,
        rows - 2,
        rows - 1,
      ]) {
        const y = Math.min(placeOf(layout, row, 0), furthestOffset(layout, VIEW))
        const w = windowAt(layout, y)
        // The rows made, at their true size, above the scaled rest.
        expect(w.scrollHeight).toBeLessThan(SAFE_HEIGHT + 5 * VIEW + 3 * (792 * zoom + LIST_GAP))
        expect(w.first).toBeLessThanOrEqual(rowAt(layout, y))
        expect(w.last).toBeGreaterThanOrEqual(rowAt(layout, y + VIEW))
        const s = toScroll(layout, w, y)
        expect(toDocument(layout, w, s)).toBeCloseTo(y, 4)
        expect(rowAt(layout, toDocument(layout, w, s))).toBe(rowAt(layout, y))
        // The mapping agrees with where the rows are laid out.
        const top = laidOut(layout, w).get(rowAt(layout, y))!
        expect(s - top).toBeCloseTo(y - layout.tops[rowAt(layout, y)], 4)
      }
    },
  )

  it.each([
    [50000, 1],
    [50000, 0.3],
    [9000, 2],
  ])(
    '%i rows at zoom %f: the ends of the scroll range are the ends of the document',
    (rows, zoom) => {
      const layout = letterRows(rows, zoom)
      // From a window in the middle, the scroll range's start and end are the document's.
      const middle = windowAt(layout, layout.height / 2)
      expect(toDocument(layout, middle, 0)).toBe(0)
      const scrollEnd = middle.scrollHeight - VIEW
      const trueEnd = furthestOffset(layout, VIEW)
      expect(toDocument(layout, middle, scrollEnd)).toBeCloseTo(trueEnd, 3)
      // The window there holds the last row, and the view at the end of the
      // scroll range shows the end of the document.
      const end = windowAt(layout, trueEnd)
      expect(end.last).toBe(rows - 1)
      expect(end.after).toBe(0)
      expect(toScroll(layout, end, trueEnd)).toBeCloseTo(end.scrollHeight - VIEW, 3)
      const start = windowAt(layout, 0)
      expect(start.first).toBe(0)
      expect(start.before).toBe(0)
      expect(toScroll(layout, start, 0)).toBe(0)
    },
  )

  it('the scroll range maps onto the document in order, so the thumb reaches every page', () => {
    const layout = letterRows(50000, 1)
    const w = windowAt(layout, placeOf(layout, 20000, 0))
    let last = -1
    for (let s = 0; s <= w.scrollHeight - VIEW; s += 997) {
      const y = toDocument(layout, w, s)
      expect(y).toBeGreaterThanOrEqual(last)
      last = y
    }
    // The thumb a little past half way is a little past half the document.
    const half = toDocument(layout, w, (w.scrollHeight - VIEW) * 0.8)
    expect(rowAt(layout, half)).toBeGreaterThan(39000)
    expect(rowAt(layout, half)).toBeLessThan(41000)
  })

  it('the same place in the document is found again across a zoom', () => {
    const before = letterRows(50000, 1)
    const after = letterRows(50000, 2)
    for (const [row, within] of [
      [0, 0],
      [12345, 0.25],
      [49999, 0],
    ] as const) {
      const y = placeOf(after, row, within)
      const w = windowAt(after, Math.min(y, furthestOffset(after, VIEW)))
      const shown = toDocument(after, w, toScroll(after, w, y))
      expect(rowAt(after, shown)).toBe(rowAt(before, placeOf(before, row, within)))
    }
  })

  it('a view scrolled on is given rows where it is, without its scroll offset changing', () => {
    const layout = letterRows(50000, 1)
    const w = windowAt(layout, placeOf(layout, 30000, 0))
    // A smooth scroll on its way down, past the window's rows.
    const s = w.scrollBottom + 5 * VIEW
    expect(needsRecentre(layout, w, s, VIEW)).toBe(true)
    const y = toDocument(layout, w, s)
    const moved = pinnedWindow(layout, y, s, VIEW, w.scrollHeight)!
    expect(moved.scrollHeight).toBeCloseTo(w.scrollHeight, 6)
    expect(toDocument(layout, moved, s)).toBeCloseTo(y, 4)
    expect(moved.first).toBeLessThanOrEqual(rowAt(layout, y))
    expect(moved.last).toBeGreaterThanOrEqual(rowAt(layout, y + VIEW))
    expect(needsRecentre(layout, moved, s, VIEW)).toBe(false)
    // Near the start, where no spacer fits above the rows, the window is placed anew.
    expect(pinnedWindow(layout, placeOf(layout, 5, 0), 30, VIEW, w.scrollHeight)).toBeNull()
  })
})
