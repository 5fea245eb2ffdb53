import { describe, expect, it } from 'vitest'
import { detectParagraphs, detectTextLines, type LayoutItem } from './layout'

/** A run at (x, baseline) in PDF units; width from a 0.5 em per character. */
function run(
  str: string,
  x: number,
  y: number,
  size = 10,
  width?: number,
  fontName = 'f1',
): LayoutItem {
  return {
    str,
    transform: [size, 0, 0, size, x, y],
    width: width ?? str.length * size * 0.5,
    height: size,
    fontName,
  }
}

/** Lines of a paragraph: each [text, x, width] at a spacing of 12 from `top` down. */
function lines(top: number, rows: Array<[string, number, number]>, size = 10, step = 12) {
  return rows.map(([s, x, w], i) => run(s, x, top - i * step, size, w))
}

const texts = (items: LayoutItem[]) => detectParagraphs(items).map((p) => p.text)

describe('detectParagraphs', () => {
  it('finds nothing without inked runs', () => {
    expect(detectParagraphs([])).toEqual([])
    expect(detectParagraphs([run('  ', 10, 700), run('', 40, 700)])).toEqual([])
  })

  it('joins a blank run between words into their line, but a band of blanks makes no line', () => {
    const found = detectTextLines([
      run('Hello', 72, 700),
      run(' ', 97, 700, 10, 5),
      run('world', 102, 700),
      run('   ', 72, 650),
    ])
    expect(found.map((l) => l.text)).toEqual(['Hello world'])
  })

  it('splits a line at a wide gap, into columns when the parts do not overlap', () => {
    const items = [
      ...lines(700, [
        ['left one', 72, 100],
        ['left two', 72, 100],
      ]),
      ...lines(700, [
        ['right one', 300, 100],
        ['right two', 300, 100],
      ]),
    ]
    expect(texts(items)).toEqual(['left one left two', 'right one right two'])
  })

  it('splits rows at a gutter narrower than 2.5 ems that three rows share, not at one lone gap', () => {
    // Columns 72..272 and 287..487: a 15-unit (1.5 em) gutter on every row.
    const rows = [0, 1, 2].flatMap((i) => [
      { ...run(`left ${i}`, 72, 700 - 12 * i), width: 200 },
      { ...run(`right ${i}`, 287, 700 - 12 * i), width: 200 },
    ])
    expect(texts(rows)).toEqual(['left 0 left 1 left 2', 'right 0 right 1 right 2'])
    const lone = [
      { ...run('one', 72, 700), width: 200 },
      { ...run('two', 287, 700), width: 200 },
    ]
    expect(detectTextLines(lone).map((l) => l.text)).toEqual(['onetwo'])
  })

  it('makes a heading 20% larger its own paragraph by size alone', () => {
    const items = [
      run('Heading', 72, 712, 12, 100),
      ...lines(700, [
        ['body a', 72, 100],
        ['body b', 72, 100],
      ]),
    ]
    expect(texts(items)).toEqual(['Heading', 'body a body b'])
  })

  it.each([
    [1.4, 2],
    [1.3, 1],
  ])('a drop of %s × the usual spacing gives %s paragraph(s)', (factor, count) => {
    const items = [
      ...lines(700, [
        ['a', 72, 200],
        ['b', 72, 200],
        ['c', 72, 200],
      ]),
      ...lines(700 - 24 - 12 * factor, [
        ['d', 72, 200],
        ['e', 72, 200],
        ['f', 72, 200],
      ]),
    ]
    expect(detectParagraphs(items)).toHaveLength(count)
  })

  it('ends a ragged paragraph at a line short by more than half its width', () => {
    const items = lines(700, [
      ['one', 72, 200],
      ['two', 72, 190],
      ['end', 72, 60],
      ['next', 72, 195],
    ])
    expect(texts(items)).toEqual(['one two end', 'next'])
  })

  it('never takes the only line of a paragraph as short', () => {
    const items = lines(700, [
      ['one', 72, 60],
      ['two', 72, 200],
      ['three', 72, 200],
    ])
    expect(texts(items)).toEqual(['one two three'])
  })

  it('ends a justified paragraph at a line more than two ems short of the aligned edge', () => {
    const items = lines(700, [
      ['one', 72, 200],
      ['two', 72, 200],
      ['last', 72, 150],
      ['next', 72, 200],
      ['more', 72, 200],
    ])
    expect(texts(items)).toEqual(['one two last', 'next more'])
  })

  it('starts a paragraph at an indent after flush lines, but not at a centred line', () => {
    const indented = lines(700, [
      ['one', 72, 200],
      ['two', 72, 200],
      ['indented', 82, 190],
      ['four', 72, 200],
    ])
    expect(texts(indented)).toEqual(['one two', 'indented four'])
    const centred = lines(700, [
      ['one', 72, 200],
      ['two', 72, 200],
      ['centred', 82, 180],
    ])
    expect(texts(centred)).toEqual(['one two centred'])
  })

  it('keeps the other lines’ left edge under a first-line indent; one line leads by its size', () => {
    const [p] = detectParagraphs(
      lines(700, [
        ['first', 90, 182],
        ['second', 72, 200],
        ['third', 72, 200],
      ]),
    )
    expect(p).toMatchObject({
      left: 72,
      right: 272,
      top: 700,
      bottom: 676,
      leading: 12,
      fontSize: 10,
    })
    const [single] = detectParagraphs([run('alone', 72, 700, 11)])
    expect(single.leading).toBe(11)
  })

  it('orders columns left to right and works on a page whose view box does not start at 0', () => {
    const items = [...lines(2700, [['right', 1300, 100]]), ...lines(2700, [['left', 1072, 100]])]
    expect(texts(items)).toEqual(['left', 'right'])
  })
})
