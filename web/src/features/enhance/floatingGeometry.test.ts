import { afterEach, describe, expect, it } from 'vitest'
import { clampToViewport, loadGeometry, resized, saveGeometry } from './floatingGeometry'

const enhance = { defaultWidth: 380, defaultHeight: 330, minWidth: 320, minHeight: 280 }
const compare = { defaultWidth: 1080, defaultHeight: 760, minWidth: 560, minHeight: 400 }

afterEach(() => localStorage.clear())

describe('floating window geometry', () => {
  it.each([
    [
      'stored far left, too small',
      enhance,
      { x: -500, y: 20, w: 200, h: 100 },
      { x: -272, y: 20, w: 320, h: 280 },
    ],
    ['nothing stored', compare, null, { x: 16, y: 16, w: 968, h: 668 }],
    ['text that does not parse', compare, 'not json', { x: 16, y: 16, w: 968, h: 668 }],
  ])('%s', (_, limits, stored, expected) => {
    if (stored !== null)
      localStorage.setItem('k', typeof stored === 'string' ? stored : JSON.stringify(stored))
    expect(loadGeometry('k', limits, 1000, 700)).toEqual(expected)
  })

  it('keeps 48 px above the bottom and the top in view', () => {
    expect(clampToViewport({ x: 10, y: 900, w: 300, h: 200 }, 1000, 700).y).toBe(652)
    expect(clampToViewport({ x: 10, y: -40, w: 300, h: 200 }, 1000, 700).y).toBe(0)
  })

  it('resizes from the west and north keeping the far edges', () => {
    expect(resized({ x: 100, y: 100, w: 400, h: 300 }, 'nw', 50, 30, enhance)).toEqual({
      x: 150,
      y: 120,
      w: 350,
      h: 280,
    })
    expect(resized({ x: 100, y: 100, w: 400, h: 300 }, 'se', 20, 10, enhance)).toEqual({
      x: 100,
      y: 100,
      w: 420,
      h: 310,
    })
  })

  it('saves under its key only', () => {
    saveGeometry(undefined, { x: 1, y: 2, w: 3, h: 4 })
    expect(localStorage.length).toBe(0)
    saveGeometry('k', { x: 1, y: 2, w: 3, h: 4 })
    expect(JSON.parse(localStorage.getItem('k')!)).toEqual({ x: 1, y: 2, w: 3, h: 4 })
  })
})
