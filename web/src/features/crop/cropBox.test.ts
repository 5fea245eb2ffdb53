import { describe, expect, it } from 'vitest'
import { cropMargins, cropPageSize, dragCropBox, initialCropBox } from './cropBox'

describe('crop box', () => {
  const W = 612
  const H = 792
  const start = initialCropBox(W, H)

  it('starts inset by 5 % and sends whole-unit margins', () => {
    expect(start.x).toBeCloseTo(30.6)
    expect(start.y).toBeCloseTo(39.6)
    expect(start.width).toBeCloseTo(550.8)
    expect(start.height).toBeCloseTo(712.8)
    expect(cropMargins(start, W, H)).toEqual({ left: 31, top: 40, right: 31, bottom: 40 })
  })

  it.each([
    ['the west handle far right stops at 20 wide', 'w', 2000, 0, { width: 20 }],
    ['the west handle past the left edge stops at 0', 'w', -500, 0, { x: 0 }],
    ['moving past the right edge stops on the edge', 'move', 500, 0, { x: W - start.width }],
    [
      'the south-east corner past the page',
      'se',
      500,
      500,
      { width: W - start.x, height: H - start.y },
    ],
    ['the north handle down stops at 20 high', 'n', 0, 5000, { height: 20 }],
  ] as const)('%s', (_, handle, dx, dy, expected) => {
    const b = dragCropBox(start, handle, dx, dy, W, H)
    for (const [k, v] of Object.entries(expected))
      expect(b[k as keyof typeof b]).toBeCloseTo(v as number)
    expect(b.x).toBeGreaterThanOrEqual(0)
    expect(b.x + b.width).toBeLessThanOrEqual(W + 1e-9)
  })

  it.each([
    [
      'text well inside keeps the 5 % inset',
      { x: 100, y: 100, width: 300, height: 400 },
      [30.6, 39.6, 581.4, 752.4],
    ],
    [
      'a heading near the top moves the top edge above it',
      { x: 100, y: 20, width: 300, height: 500 },
      [30.6, 14, 581.4, 752.4],
    ],
    [
      'text running to the sides widens the box past it',
      { x: 28, y: 100, width: 560, height: 400 },
      [22, 39.6, 594, 752.4],
    ],
    [
      'a footer at the very bottom: the box stops at the page',
      { x: 100, y: 100, width: 300, height: 690 },
      [30.6, 39.6, 581.4, 792],
    ],
    ['no text: the inset', null, [30.6, 39.6, 581.4, 752.4]],
  ] as const)('the proposed box keeps clear of the text: %s', (_, text, [l, t, r, b]) => {
    const box = initialCropBox(W, H, text)
    expect(box.x).toBeCloseTo(l)
    expect(box.y).toBeCloseTo(t)
    expect(box.x + box.width).toBeCloseTo(r)
    expect(box.y + box.height).toBeCloseTo(b)
  })

  it('an unknown page size is US Letter', () => {
    expect(cropPageSize({ width: 0, height: 0 })).toEqual({ W: 612, H: 792 })
    expect(cropPageSize(undefined)).toEqual({ W: 612, H: 792 })
  })
})
