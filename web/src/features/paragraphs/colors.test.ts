import { describe, expect, it } from 'vitest'
import { dominantColors, toHexColor } from './colors'

function picture(width: number, height: number, paint: (x: number, y: number) => number[]) {
  const px = new Uint8ClampedArray(width * height * 4)
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) px.set(paint(x, y), (y * width + x) * 4)
  return px
}

describe('dominantColors', () => {
  it('gives a single colour as background and no ink', () => {
    expect(
      dominantColors(
        picture(4, 4, () => [10, 20, 200, 255]),
        4,
        4,
      ),
    ).toEqual({
      background: '#0A14C8',
      foreground: '',
    })
  })

  it('finds black ink on white through antialiased edges', () => {
    // Columns: white, then grey ramps, then a solid black stroke.
    const shades = [255, 255, 255, 255, 200, 150, 90, 0, 0, 255, 255, 255]
    const px = picture(12, 6, (x) => [shades[x], shades[x], shades[x], 255])
    expect(dominantColors(px, 12, 6)).toEqual({ background: '#FFFFFF', foreground: '#000000' })
  })

  it('finds white words on a dark blue band', () => {
    const px = picture(10, 10, (x, y) =>
      y === 4 && x > 2 && x < 7 ? [255, 255, 255, 255] : [0, 0, 139, 255],
    )
    expect(dominantColors(px, 10, 10)).toEqual({ background: '#00008B', foreground: '#FFFFFF' })
  })

  it('ignores pixels under half opacity; nothing opaque gives none', () => {
    expect(
      dominantColors(
        picture(3, 3, () => [0, 0, 0, 0]),
        3,
        3,
      ),
    ).toBeNull()
    expect(dominantColors(new Uint8ClampedArray(0), 0, 0)).toBeNull()
    const px = picture(4, 1, (x) => (x < 3 ? [0, 0, 0, 100] : [255, 0, 0, 255]))
    expect(dominantColors(px, 4, 1)).toEqual({ background: '#FF0000', foreground: '' })
  })

  it('breaks a tie in favour of the colour met first', () => {
    const order = [
      [0, 0, 255],
      [255, 0, 0],
      [255, 0, 0],
      [0, 0, 255],
    ]
    const px = picture(4, 1, (x) => [...order[x], 255])
    expect(dominantColors(px, 4, 1)?.background).toBe('#0000FF')
  })

  it('writes colours rounded half up and clamped', () => {
    expect(toHexColor(0.5, 254.5, 300)).toBe('#01FFFF')
  })
})
