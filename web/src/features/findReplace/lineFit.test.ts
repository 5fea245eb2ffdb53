// A replaced line kept to its place: a little longer, it is set a little
// smaller on its baseline to end where the old line ended; much longer, it
// keeps its size and wraps within its column, whose right edge is the next
// column's words or the text block's own edge, never the page's.
import { describe, expect, it } from 'vitest'
import { annotation } from '../../testing/records'
import type { PageTextRun } from '../text/pageText'
import { columnRight, fitReplacedLine, LEAST_SCALE } from './lineFit'

// Every character half an em wide.
const measure = (_f: string, size: number) => (t: string) => t.length * size * 0.5
const rect = { x: 72, y: 100, width: 60, height: 12 }
const box = (content: string, more = {}) =>
  annotation('text', { content, x: 70, y: 98, width: 64, height: 15, fontSize: 12, ...more })
const line = (replaced: string, right?: number) => ({
  rect,
  original: 'ten chars.',
  replaced,
  ...(right !== undefined ? { columnRight: right } : {}),
})

describe('a replaced line', () => {
  it.each([
    ['as long', 'ten words.', 136, 12, 1],
    ['a tenth longer: a little smaller', 'eleven char', 136, 12 / 1.1 / 1.02, 1],
    ['a third longer, the column ending with it: wrapped', 'thirteen char', 136, 12, 2],
    ['a third longer, room in the column: longer', 'thirteen char', 200, 12, 1],
  ])('%s', (_, text, right, size, lines) => {
    const { box: fitted, grew } = fitReplacedLine(box(text), line(text, right), 612, measure)
    expect(Math.abs(fitted.fontSize - size)).toBeLessThan(0.1)
    expect(fitted.fontSize).toBeGreaterThanOrEqual(12 * LEAST_SCALE)
    expect(grew).toBe(lines - 1)
    // The baseline stays: the top moves down as much as the size shrinks.
    expect(fitted.y).toBeCloseTo(98 + (12 - fitted.fontSize), 5)
    // Never past its column (its right edge less the padding).
    expect(fitted.x + fitted.width).toBeLessThanOrEqual(right + 0.01)
  })

  it('much longer, wraps within the column, not the page, as tall as its lines', () => {
    const text = 'a great deal longer than the line it replaces'
    const { box: fitted, grew } = fitReplacedLine(
      box(text, { width: 300 }),
      line(text, 150),
      612,
      measure,
    )
    expect(fitted.fontSize).toBe(12)
    expect(fitted.x + fitted.width).toBeLessThanOrEqual(152)
    expect(grew).toBeGreaterThanOrEqual(3)
    expect(fitted.height).toBeGreaterThan(15 * 3)
  })

  it('set along the side of the page comes back as it is', () => {
    const turned = box('a great deal longer than the line', { turn: 90 })
    expect(fitReplacedLine(turned, line('a great deal longer', 150), 612, measure).box).toBe(turned)
  })
})

describe("a line's column", () => {
  const run = (x: number, y: number, width: number): PageTextRun => ({
    str: 'words',
    transform: [12, 0, 0, 12, x, 792 - y],
    width,
    height: 12,
    hasEOL: false,
    rect: { x, y, width, height: 12 },
  })
  const page = (...runs: PageTextRun[]) => ({ pageIndex: 0, runs, view: [0, 0, 612, 792] })
  const own = { x: 72, y: 100, width: 150, height: 12 }

  it.each([
    ['one column: the right edge of the text below', [run(72, 100, 150), run(72, 114, 200)], 272],
    [
      'two columns: the next column less half an em',
      [run(72, 100, 150), run(300, 100, 200), run(72, 114, 200)],
      272,
    ],
    ['a neighbour near the line', [run(72, 100, 150), run(240, 114, 100), run(72, 128, 300)], 234],
    ['no other text: its own right edge', [run(72, 100, 150)], 222],
  ])('%s', (_, runs, right) => {
    expect(columnRight(page(...runs), new Set([0]), own, 12)).toBe(right)
  })
})
