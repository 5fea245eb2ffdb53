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

  it('an unknown page size is US Letter', () => {
    expect(cropPageSize({ width: 0, height: 0 })).toEqual({ W: 612, H: 792 })
    expect(cropPageSize(undefined)).toEqual({ W: 612, H: 792 })
  })
})
