import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  clampGridCellSize,
  draggedWidth,
  keyedWidth,
  readGridCellSize,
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
