import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  clampGridCellSize,
  draggedWidth,
  keyedWidth,
  listLayout,
  readGridCellSize,
  scrollToShow,
  shownRange,
  saveGridCellSize,
  shownSidebarWidth,
  thumbnailPixels,
} from './layout'

afterEach(() => {
  vi.restoreAllMocks()
  localStorage.clear()
})

describe('sidebar width', () => {
  it.each([
    // start width, start x, pointer x, window width, expected
    [300, 1000, 900, 1600, 400], // dragging left widens
    [400, 1000, 1100, 1600, 300], // dragging right narrows, never below 300
    [300, 1000, 100, 1600, 960], // at most 0.6 of the window
    [300, 1000, 800, 400, 300], // a narrow window: 300 stays
  ])('a drag from %i px at x=%i to x=%i in a %i px window gives %i', (w, sx, x, ww, out) => {
    expect(draggedWidth(w, sx, x, ww)).toBe(out)
  })

  it.each([
    ['ArrowLeft', false, 310],
    ['ArrowLeft', true, 350],
    ['ArrowRight', false, 300],
    ['Home', false, 300],
    ['End', false, 600],
    ['a', false, null],
  ])('key %s (shift %s) from 300 px in a 1000 px window gives %s', (key, shift, out) => {
    expect(keyedWidth(300, key, shift, 1000)).toBe(out)
  })

  it('is 200 outside grid view and at least 300 in it', () => {
    expect(shownSidebarWidth(false, 500)).toBe(200)
    expect(shownSidebarWidth(true, 200)).toBe(300)
    expect(shownSidebarWidth(true, 420)).toBe(420)
  })
})

describe('grid cell size', () => {
  it.each([
    ['150', 150],
    ['80', 80],
    ['300', 300],
    ['500', 120],
    ['79', 120],
    ['abc', 120],
    ['12.5', 120],
    ['', 120],
  ])('saved text %j reads as %i', (text, size) => {
    localStorage.setItem('vellumo-grid-cell-size', text)
    expect(readGridCellSize()).toBe(size)
  })

  it('reads the default with nothing saved or storage refusing, and saves decimal text', () => {
    expect(readGridCellSize()).toBe(120)
    saveGridCellSize(210)
    expect(localStorage.getItem('vellumo-grid-cell-size')).toBe('210')
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('refused')
      },
      setItem: () => {
        throw new Error('full')
      },
    })
    try {
      expect(readGridCellSize()).toBe(120)
      expect(() => saveGridCellSize(100)).not.toThrow()
    } finally {
      vi.unstubAllGlobals()
    }
  })

  it.each([
    [10, 80],
    [999, 300],
    [155.4, 155],
    [Number.NaN, 120],
  ])('a slider value of %d is held to %i', (v, out) => {
    expect(clampGridCellSize(v)).toBe(out)
  })

  it('asks for device pixels: twice the width at scale 2, bounded', () => {
    expect(thumbnailPixels(176, 2)).toBe(352)
    expect(thumbnailPixels(100.5, 1)).toBe(101)
    expect(thumbnailPixels(5000, 2)).toBe(1600)
    expect(thumbnailPixels(0, 2)).toBe(1)
    expect(thumbnailPixels(100, Number.NaN)).toBe(100)
  })
})

describe('virtual page list layout', () => {
  const letter = { width: 612, height: 792 }
  const landscape = { width: 792, height: 612 }

  it('places entries from the page sizes: one column in the list, as many cells as fit in the grid', () => {
    // 188 px across: entries 184 px inside their borders.
    const list = listLayout([letter, landscape, { ...letter, rotation: 90 }], 188, false, 120)
    expect(list.columns).toBe(1)
    expect(list.heights).toEqual([
      4 + Math.round((184 * 792) / 612),
      4 + Math.round((184 * 612) / 792),
      4 + Math.round((184 * 612) / 792),
    ])
    expect(list.rows.map((r) => r.top)).toEqual([
      0,
      list.heights[0] + 8,
      list.heights[0] + list.heights[1] + 16,
    ])
    expect(list.total).toBe(list.heights[0] + list.heights[1] + list.heights[2] + 16)
    // The grid: 400 px, cells of 120 and gaps of 12 -> 3 columns; a row is as tall as its tallest entry.
    const grid = listLayout([landscape, letter, landscape, landscape], 400, true, 120)
    expect(grid.columns).toBe(3)
    expect(grid.entryWidth).toBeCloseTo((400 - 24) / 3)
    expect(grid.rows.map((r) => [r.first, r.end, r.height])).toEqual([
      [0, 3, grid.heights[1]],
      [3, 4, grid.heights[3]],
    ])
    expect(grid.rowOf).toEqual([0, 0, 0, 1])
    // Too narrow for one cell: still one column; no pages: nothing.
    expect(listLayout([letter], 50, true, 300).columns).toBe(1)
    expect(listLayout([], 200, false, 120)).toMatchObject({ rows: [], total: 0 })
  })

  it('draws only the entries near the view of a long list, wherever it is scrolled', () => {
    const pages = Array.from({ length: 1000 }, () => letter)
    const l = listLayout(pages, 188, false, 120)
    const step = l.heights[0] + 8
    expect(l.total).toBe(1000 * step - 8)
    for (const top of [0, 500 * step + 10, l.total - 600]) {
      const { first, end } = shownRange(l, top, 600, 600)
      expect(end - first).toBeLessThan(12)
      // Everything within 600 px of the view is there, and nothing far beyond it.
      expect(l.rows[first].top).toBeLessThanOrEqual(Math.max(0, top - 600))
      expect(l.rows[end - 1].top + l.heights[0]).toBeGreaterThanOrEqual(
        Math.min(l.total, top + 1200),
      )
      expect(l.rows[first].top + step).toBeGreaterThan(top - 600 - step)
    }
    expect(shownRange(listLayout([], 188, false, 120), 0, 600)).toEqual({ first: 0, end: 0 })
  })

  it('scrolls an entry into view only when it is not whole in it', () => {
    const l = listLayout(
      Array.from({ length: 50 }, () => letter),
      188,
      false,
      120,
    )
    const step = l.heights[0] + 8
    expect(scrollToShow(l, 0, 0, 600)).toBeNull()
    expect(scrollToShow(l, 20, 0, 600)).toBe(20 * step + l.heights[0] - 600)
    expect(scrollToShow(l, 3, 20 * step, 600)).toBe(3 * step)
    expect(scrollToShow(l, 99, 0, 600)).toBeNull()
  })
})
