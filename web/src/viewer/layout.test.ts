import { describe, expect, it } from 'vitest'
import {
  canvasSize,
  keptPositions,
  MAX_CANVAS_PIXELS,
  pageRows,
  renderQueue,
  trackCurrentPage,
} from './layout'

describe('rows', () => {
  it.each([
    [1, false, [[0]]],
    [3, false, [[0], [1], [2]]],
    [1, true, [[null, 0]]],
    [
      4,
      true,
      [
        [null, 0],
        [1, 2],
        [3, null],
      ],
    ],
    [
      5,
      true,
      [
        [null, 0],
        [1, 2],
        [3, 4],
      ],
    ],
    [0, true, []],
  ])('%i pages, spread %s', (count, spread, rows) => {
    expect(pageRows(count, spread)).toEqual(rows)
  })
})

describe('rendering near the visible pages', () => {
  it('queues each visible page, then one and two on either side, without rendered ones', () => {
    expect(renderQueue([5], 20, () => false)).toEqual([5, 4, 6, 3, 7])
    expect(renderQueue([0], 20, () => false)).toEqual([0, 1, 2])
    expect(renderQueue([5, 6], 20, (p) => p === 5)).toEqual([4, 6, 3, 7, 8])
  })

  it('keeps pictures within two positions of a visible page; short documents keep all', () => {
    expect([...keptPositions([10], 30)!].sort((a, b) => a - b)).toEqual([8, 9, 10, 11, 12])
    expect(keptPositions([1], 3)).toBeNull()
    expect(keptPositions([], 30)).toBeNull()
  })

  it('the current page follows the most visible page, ties going to the lower number', () => {
    expect(
      trackCurrentPage(
        new Map([
          [2, 0.5],
          [3, 0.5],
        ]),
        3,
      ),
    ).toBe(2)
    expect(
      trackCurrentPage(
        new Map([
          [2, 0.5],
          [3, 0.54],
        ]),
        1,
      ),
    ).toBe(2)
    expect(
      trackCurrentPage(
        new Map([
          [2, 0.4],
          [3, 0.6],
        ]),
        1,
      ),
    ).toBe(3)
    expect(trackCurrentPage(new Map([[4, 0.04]]), 1)).toBe(1)
  })
})

describe('canvas size', () => {
  it('a page within the cap is drawn at one canvas pixel per CSS pixel', () => {
    expect(canvasSize(765.4, 990.9)).toEqual({ width: 765, height: 990, scale: 1 })
  })

  it('a large page at a high zoom is drawn within the cap, keeping its proportions', () => {
    // An A0 poster (2384 x 3370 pt) at zoom 4.
    const size = canvasSize(2384 * 4, 3370 * 4)
    expect(size.width * size.height).toBeLessThanOrEqual(MAX_CANVAS_PIXELS)
    expect(size.width * size.height).toBeGreaterThan(MAX_CANVAS_PIXELS * 0.99)
    expect(size.width / size.height).toBeCloseTo(2384 / 3370, 3)
    expect(size.scale).toBeLessThan(1)
  })
})
