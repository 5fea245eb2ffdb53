import { describe, expect, it } from 'vitest'
import type { AnnotationRecord } from '../../document/records'
import type { TextItem } from '../viewCache'
import {
  wordAround,
  caretPosition,
  clip,
  findLineAt,
  glyphEdges,
  glyphsTouched,
  isCovered,
  isCoveringRectangle,
  linesBetween,
  pickLineByX,
  selectedText,
  runBox,
  spanScale,
  textLines,
} from './textGeometry'
import type { PageFrame } from '../pageFrame'

const FRAME: PageFrame = { width: 612, height: 792, offsetX: 0, offsetY: 0 }

/** A run at (x, baseline from the top) of font size fs and width w. */
function run(
  str: string,
  x: number,
  top: number,
  fs = 12,
  w = str.length * fs * 0.5,
  h = fs,
): TextItem {
  return { str, transform: [fs, 0, 0, fs, x, 792 - top], width: w, height: h, fontName: 'F1' }
}

describe('textLines', () => {
  it('joins runs whose tops differ by less than max(5, half the font size)', () => {
    // fs 12: ascent 0.75·12 = 9, line height 11.4; tops 91, 95 (one line) and 111.
    const items = [run('a', 10, 100), run('b', 60, 104), run('c', 10, 120)]
    const lines = textLines(items, FRAME)
    expect(lines.map((l) => l.items)).toEqual([[0, 1], [2]])
    expect(lines[0]).toMatchObject({
      y: 91,
      height: expect.closeTo(11.4),
      ascent: 9,
      minX: 10,
      maxX: 66,
    })
    // fs 30: threshold 15, so tops 14 apart are still one line.
    const big = textLines([run('A', 10, 100, 30), run('B', 90, 114, 30)], FRAME)
    expect(big).toHaveLength(1)
  })

  it('takes a renderer height below 0.95·fs as both ascent and line height', () => {
    const [line] = textLines([run('x', 0, 50, 20, 10, 15)], FRAME)
    expect(line).toMatchObject({ y: 35, height: 15, ascent: 15 })
  })

  it('measures from the view box origin', () => {
    const frame = { width: 612, height: 792, offsetX: -100, offsetY: -50 }
    const item: TextItem = {
      str: 'x',
      transform: [12, 0, 0, 12, 72, 700],
      width: 6,
      height: 12,
      fontName: '',
    }
    const [line] = textLines([item], frame)
    // x = 72 − (−100); baseline = 792 + (−50) − 700 = 42.
    expect(line).toMatchObject({ minX: 172, maxX: 178, y: 42 - 9 })
    expect(runBox(item, frame)).toEqual({ x: 172, y: 30, width: 6, height: 12 })
  })

  it('cuts lines at a gutter that enough lines vote for, in the middle of the text', () => {
    const rows = [0, 1, 2, 3].flatMap((k) => [
      run('left col', 50, 100 + 20 * k, 12, 100),
      run('right', 300, 100 + 20 * k, 12, 100),
    ])
    const lines = textLines(rows, FRAME)
    expect(lines).toHaveLength(8)
    expect(lines.slice(0, 2).map((l) => [l.minX, l.maxX])).toEqual([
      [50, 150],
      [300, 400],
    ])
    // Two voting lines are not enough (at least 3).
    expect(textLines(rows.slice(0, 4), FRAME)).toHaveLength(2)
  })

  it('gives no lines for a page without runs', () => {
    expect(textLines([], FRAME)).toEqual([])
  })
})

describe('findLineAt, pickLineByX and linesBetween', () => {
  const L = (y: number, minX = 0, maxX = 100, height = 12) => ({ y, height, minX, maxX })
  const lines = [L(100), L(130), L(130, 300, 400), L(200)]

  it.each([
    ['exactly inside a line', 105, undefined, undefined, lines[0]],
    ['in the 8-unit margin above, the line below wins', 125, undefined, undefined, lines[1]],
    ['two columns at one height: the one under x', 135, undefined, 350, lines[2]],
    ['far from every line (over 15 from the nearest middle)', 170, undefined, undefined, null],
    ['near a middle but outside margins', 160, undefined, undefined, null],
    ['past the last line within its height', 220, undefined, undefined, lines[3]],
    ['a preferred line holds in its margin', 120, 100, undefined, lines[0]],
    ["a preferred line lets go on another line's words", 131, 100, undefined, lines[1]],
  ])('%s', (_, y, preferred, x, expected) => {
    expect(
      findLineAt(lines, y as number, preferred as number | undefined, x as number | undefined),
    ).toBe(expected)
  })

  it('has nothing to find on an empty page', () => {
    expect(findLineAt([], 10)).toBeNull()
  })

  it('picks by the nearest centre, the first on a tie, all lines when x is outside every one', () => {
    const a = L(0, 0, 100)
    const b = L(0, 200, 300)
    expect(pickLineByX([a, b], 260)).toBe(b)
    expect(pickLineByX([a, b], 150)).toBe(a)
    expect(pickLineByX([a, b], 1000)).toBe(b)
    expect(pickLineByX([a, b])).toBe(a)
  })

  it('lists lines between two heights (4 units of slack) that overlap the anchor', () => {
    expect(linesBetween(lines, 104, 127)).toEqual([lines[0], lines[1], lines[2]])
    expect(linesBetween(lines, 127, 104, 0, 100)).toEqual([lines[0], lines[1]])
    expect(linesBetween(lines, 205, 196)).toEqual([lines[3]])
  })
})

describe('caretPosition', () => {
  // "Hello" 50 wide at 10, "World" 50 wide at 80, on one line (top 91).
  const items = [
    run('Hello', 10, 100, 12, 50),
    run('World', 80, 100, 12, 50),
    run('Other', 10, 200, 12, 50),
  ]
  it.each([
    [0, { index: 0, offset: 0 }],
    [10, { index: 0, offset: 0 }],
    [35, { index: 0, offset: 3 }],
    [64, { index: 0, offset: 5 }],
    [66, { index: 0, offset: 5 }],
    [75, { index: 1, offset: 0 }],
    [105, { index: 1, offset: 3 }],
    [500, { index: 1, offset: 5 }],
  ])('x = %s', (x, expected) => {
    expect(caretPosition(items, FRAME, 91, x)).toEqual(expected)
  })

  it('gives offset 0 in a run without width, and nothing off every line', () => {
    const flat = [run('abc', 10, 100, 12, 0), run('def', 40, 100, 12, 30)]
    expect(caretPosition(flat, FRAME, 91, 10)).toEqual({ index: 0, offset: 0 })
    expect(caretPosition(items, FRAME, 150, 30)).toBeNull()
  })
})

describe('glyphs a drag touches', () => {
  // Advance widths (thousandths of an em) of a proportional face: narrow i, l
  // and t, wide w and m, so an even share of a run would put the edges of a
  // word in the middle of a line whole glyphs away from where they are.
  const ADVANCE: Record<string, number> = {
    ' ': 250,
    i: 278,
    l: 278,
    t: 333,
    f: 333,
    r: 389,
    s: 389,
    e: 500,
    a: 500,
    n: 556,
    v: 556,
    y: 556,
    o: 556,
    C: 722,
    W: 944,
    m: 833,
    w: 722,
    d: 556,
    c: 500,
    h: 556,
    u: 556,
    p: 556,
  }
  const measure = (text: string, _item?: TextItem) =>
    [...text].reduce((sum, ch) => sum + (ADVANCE[ch] ?? 556), 0)
  const width = (text: string, fs = 12) => (measure(text) / 1000) * fs

  // A writer's page: one run for the whole line, the words in it.
  const writerLine = 'It runs natively with Caisse'
  const writer = [run(writerLine, 72, 100, 12, width(writerLine))]
  // A typesetter's page: one run a word, each placed on its own, a gap between.
  const words = ['It', 'runs', 'natively', 'with', 'Caisse']
  const typeset: TextItem[] = []
  let x = 72
  for (const w of words) {
    typeset.push(run(w, x, 100, 12, width(w)))
    x += width(w) + 3.3
  }

  /** Where a word lies on the line: its left and right edges. */
  function span(items: TextItem[], word: string): [number, number] {
    for (const item of items) {
      const at = item.str.indexOf(word)
      if (at < 0) continue
      const edges = glyphEdges(item, FRAME, measure)
      return [edges[at], edges[at + word.length]]
    }
    throw new Error(word)
  }
  const text = (items: TextItem[], parts: { index: number; from: number; to: number }[]) =>
    parts.map((p) => items[p.index].str.slice(p.from, p.to)).join(' ')

  it.each([
    ['writer', writer],
    ['typesetter', typeset],
  ])('on a %s page', (_name, items) => {
    const [n0, n1] = span(items, 'natively')
    const [c0, c1] = span(items, 'Caisse')
    const glyph = (n1 - n0) / 8
    const cases: Array<[string, number, number, string]> = [
      ['exactly across', n0, n1, 'natively'],
      ['right to left', n1, n0, 'natively'],
      [
        'from inside the first glyph to inside the last',
        n0 + 0.8 * glyph,
        n1 - 0.8 * glyph,
        'natively',
      ],
      ['from the space before', n0 - 1, n1, 'natively'],
      ['a word that ends the line', c0, c1, 'Caisse'],
      ['past the end of the line', c0 + 0.5, c1 + 40, 'Caisse'],
      ['a few glyphs inside a word', n0 + 1.2 * glyph, n0 + 2.2 * glyph, 'na'],
    ]
    for (const [what, a, b, expected] of cases) {
      expect(text(items, glyphsTouched(items, FRAME, 91, a, b, measure)), what).toBe(expected)
    }
    // Two words: a run each on the typesetter's page, one run on the writer's.
    const both = glyphsTouched(items, FRAME, 91, n0, span(items, 'with')[1], measure)
    expect(text(items, both).replace(/\s+/g, ' ')).toBe('natively with')
    // Another line is left alone.
    expect(glyphsTouched(items, FRAME, 191, n0, n1, measure)).toEqual([])
  })

  it('shares a run out evenly without a measure, and carets fall at the nearer glyph edge', () => {
    const item = run('Wil', 10, 100, 12, 30)
    expect(glyphEdges(item, FRAME)).toEqual([10, 20, 30, 40])
    const edges = glyphEdges(item, FRAME, measure)
    expect(edges[1]).toBeCloseTo(10 + (30 * 944) / 1500)
    expect(caretPosition([item], FRAME, 91, edges[1] + 1, measure)).toEqual({ index: 0, offset: 1 })
    expect(caretPosition([item], FRAME, 91, edges[2] - 1, measure)).toEqual({ index: 0, offset: 2 })
  })
})

describe('spans', () => {
  it.each([
    [100, 100, 'abc', 1],
    [0, 100, 'abc', 1],
    [100, 0, 'abc', 1],
    [100, 100, '', 1],
    [150, 100, 'abc', 1.5],
    [300, 100, 'abc', 2],
    [20, 100, 'abc', 0.5],
  ])('width %s px over measured %s px stretches by %s', (w, m, text, s) => {
    expect(spanScale(w, m, text)).toBe(s)
  })

  const rect = (over: Partial<AnnotationRecord>) =>
    ({
      type: 'rectangle',
      fillStyle: 'solid',
      color: '#ff0000',
      x: 0,
      y: 80,
      width: 100,
      height: 30,
      ...over,
    }) as AnnotationRecord

  it('knows covers: solid rectangles that are locked, or white', () => {
    expect(isCoveringRectangle(rect({ locked: true }))).toBe(true)
    expect(isCoveringRectangle(rect({ color: '#ffffff' }))).toBe(true)
    expect(isCoveringRectangle(rect({}))).toBe(false)
    expect(isCoveringRectangle(rect({ fillStyle: 'outline', locked: true }))).toBe(false)
    expect(isCoveringRectangle(rect({ type: 'circle', locked: true }))).toBe(false)
  })

  it('hides a run whose centre lies in a cover grown by 2', () => {
    const item = run('abcd', 10, 100, 12, 24) // centre (22, 94)
    expect(isCovered(item, FRAME, [rect({ locked: true })])).toBe(true)
    expect(isCovered(item, FRAME, [rect({ locked: true, x: 23, width: 50 })])).toBe(true)
    expect(isCovered(item, FRAME, [rect({ locked: true, x: 25, width: 50 })])).toBe(false)
    expect(isCovered(item, FRAME, [])).toBe(false)
  })
})

describe('copied text', () => {
  const items = [
    run('Alpha', 10, 100, 12, 30),
    run('beta', 44, 100, 12, 24),
    run('Delta', 10, 120, 12, 30),
    run(' zeta', 40, 120, 12, 30),
  ]
  it('is line by line, runs left to right, a space only between runs set apart', () => {
    const parts = [
      { index: 1, from: 0, to: 4 },
      { index: 0, from: 2, to: 5 },
      { index: 2, from: 0, to: 5 },
      { index: 3, from: 0, to: 3 },
    ]
    expect(selectedText(items, FRAME, parts)).toBe('pha beta\nDelta ze')
    expect(selectedText(items, FRAME, [])).toBe('')
  })

  it('previews a 100-character text whole and cuts a 101-character one', () => {
    expect(clip('x'.repeat(100), 100)).toBe('x'.repeat(100))
    expect(clip('x'.repeat(101), 100)).toBe(`${'x'.repeat(100)}...`)
  })
})

describe('wordAround', () => {
  it.each([
    ['Gentle words stay', 8, [7, 12]],
    ['Gentle words stay', 7, [7, 12]],
    ['Gentle words stay', 12, [7, 12]],
    ['Gentle words stay', 0, [0, 6]],
    ["don't stop", 2, [0, 5]],
    ['a  b', 2, null],
    ['', 0, null],
    ['– ,', 1, null],
    ['Straße', 99, [0, 6]],
  ] as const)('%j at %i → %j', (text, offset, want) => {
    expect(wordAround(text, offset)).toEqual(want)
  })
})
