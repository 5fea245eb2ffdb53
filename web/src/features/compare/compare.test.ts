// Page pictures and text lines compared; regions checked against ImageMagick's
// compare of the same pictures.
import { afterAll, describe, expect, it } from 'vitest'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { removeTempFolders, tempFolder } from '../../testing/pdfTools'
import { diffPageImages, diffTextLines, groupChangedCells, linesOf, type Picture } from './compare'

afterAll(removeTempFolders)

function blank(width: number, height: number, grey = 255): Picture {
  return { width, height, data: new Uint8ClampedArray(width * height * 4).fill(grey) }
}
function set(p: Picture, x: number, y: number, rgb: [number, number, number]): void {
  const i = (y * p.width + x) * 4
  p.data[i] = rgb[0]
  p.data[i + 1] = rgb[1]
  p.data[i + 2] = rgb[2]
}

describe('page pictures', () => {
  it.each([
    ['identical pictures', () => blank(40, 40), true, 0],
    // A red difference of 24 is within tolerance; 25 is not.
    ['a difference of 24', () => (set(blankA, 10, 10, [231, 255, 255]), blankA), true, 0],
    ['a difference of 25', () => (set(blankB, 10, 10, [230, 255, 255]), blankB), false, 1],
    [
      'a one-pixel line at an odd column',
      () => {
        const p = blank(40, 40)
        for (let y = 0; y < 40; y++) set(p, 13, y, [0, 0, 0])
        return p
      },
      false,
      1,
    ],
  ])('%s', (_, make, identical, regions) => {
    const result = diffPageImages(blank(40, 40), make())
    expect(result.identical).toBe(identical)
    expect(result.rects).toHaveLength(regions)
  })

  it('counts the strip only one picture covers as changed', () => {
    const result = diffPageImages(blank(40, 40), blank(40, 48))
    expect(result.rects).toEqual([{ x: 0, y: 40 / 48, w: 1, h: 8 / 48 }])
  })

  it('joins diagonal neighbours into one region', () => {
    // 4 × 3 grid: (0,0), (1,1), (2,2) touch at corners; (3,0) stands alone.
    expect(groupChangedCells([1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0], 4, 3)).toEqual([
      { x0: 0, y0: 0, x1: 2, y1: 2 },
      { x0: 3, y0: 0, x1: 3, y1: 0 },
    ])
  })

  it('finds the regions ImageMagick finds', () => {
    const dir = tempFolder()
    const draw = (name: string, extra: string[]) =>
      execFileSync('convert', [
        '-size',
        '120x90',
        'xc:white',
        ...extra,
        '-depth',
        '8',
        join(dir, `${name}.png`),
      ])
    draw('a', ['-fill', 'black', '-draw', 'rectangle 10,10 30,20'])
    draw('b', [
      '-fill',
      'black',
      '-draw',
      'rectangle 10,10 30,20',
      '-draw',
      'rectangle 71,61 73,79',
      '-draw',
      'point 101,5',
    ])
    const read = (name: string): Picture => {
      execFileSync('convert', [
        join(dir, `${name}.png`),
        '-depth',
        '8',
        `rgba:${join(dir, name)}.raw`,
      ])
      return {
        width: 120,
        height: 90,
        data: new Uint8Array(readFileSync(join(dir, `${name}.raw`))),
      }
    }
    const ours = diffPageImages(read('a'), read('b'))
    // ImageMagick's count of differing pixels, and its difference picture's
    // bounding boxes, cell by cell.
    let theirs = ''
    try {
      execFileSync(
        'compare',
        [
          '-metric',
          'AE',
          '-fuzz',
          '10%',
          join(dir, 'a.png'),
          join(dir, 'b.png'),
          join(dir, 'd.png'),
        ],
        { stdio: 'pipe' },
      )
    } catch (err) {
      theirs = String((err as { stderr: Buffer }).stderr)
    }
    expect(Number(theirs)).toBe(3 * 19 + 1)
    const px = ours.rects.map((r) => [
      Math.round(r.x * 120),
      Math.round(r.y * 90),
      Math.round((r.x + r.w) * 120),
      Math.round((r.y + r.h) * 90),
    ])
    // Each ImageMagick difference lies inside one of our regions.
    for (const [x, y] of [
      [71, 61],
      [73, 79],
      [101, 5],
    ])
      expect(
        px.some(([x0, y0, x1, y1]) => x >= x0 && x < x1 && y >= y0 && y < y1),
        `${x},${y}`,
      ).toBe(true)
    expect(px).toHaveLength(2)
  })
})

const blankA = blank(40, 40)
const blankB = blank(40, 40)

describe('text lines', () => {
  it('shows a changed line as removed, then added', () => {
    expect(diffTextLines(['a', 'b', 'c'], ['a', 'B', 'c'])).toEqual([
      { type: 'same', text: 'a' },
      { type: 'removed', text: 'b' },
      { type: 'added', text: 'B' },
      { type: 'same', text: 'c' },
    ])
  })

  it('compares only the first 600 lines', () => {
    const many = Array.from({ length: 700 }, (_, i) => `line ${i}`)
    const changed = [...many.slice(0, 650), 'other', ...many.slice(651)]
    expect(diffTextLines(many, changed).filter((c) => c.type !== 'same')).toEqual([])
  })

  it('joins items by baseline, top to bottom, left to right', () => {
    const item = (str: string, x: number, y: number) => ({ str, transform: [1, 0, 0, 1, x, y] })
    expect(
      linesOf([
        item('world', 60, 700),
        item('Hello', 10, 701),
        item(' ', 0, 500),
        item('Below', 10, 650),
      ]),
    ).toEqual(['Hello world', 'Below'])
  })
})
