import { describe, expect, it } from 'vitest'
import { arrowMark, boxMark, extendStroke, freehandMark, linkMarks } from './shapes'

const letter = { width: 612, height: 792 }
const place = (rotation = 0) => ({ pageNumber: 1, rotation, pageSize: letter, newId: () => 'id' })
const style = { color: '#FF0000', opacity: 0.5, strokeWidth: 2, fillStyle: 'solid' as const }

describe('drawn marks', () => {
  it.each([
    [
      'dragged from lower right to upper left',
      { x: 200, y: 300 },
      { x: 100, y: 250 },
      0,
      { x: 100, y: 250, width: 100, height: 50 },
    ],
    [
      '100 wide and flat, unturned',
      { x: 100, y: 100 },
      { x: 200, y: 100 },
      0,
      { x: 100, y: 100, width: 100, height: 0 },
    ],
    [
      '100 wide and flat, turned',
      { x: 100, y: 100 },
      { x: 200, y: 100 },
      90,
      { x: 100, y: 592, width: 1, height: 100 },
    ],
    ['5 × 5', { x: 100, y: 100 }, { x: 105, y: 105 }, 0, undefined],
  ])('a rectangle %s', (_, a, b, rotation, box) => {
    const mark = boxMark('rectangle', a, b, place(rotation), style)
    if (box === undefined) expect(mark).toBeUndefined()
    else expect(mark).toMatchObject({ type: 'rectangle', ...box, color: '#FF0000' })
  })

  it('a redaction mark is black at full opacity whatever the tool colour', () => {
    const mark = boxMark('redaction', { x: 0, y: 0 }, { x: 50, y: 20 }, place(), style)
    expect(mark).toMatchObject({ type: 'redaction', color: '#000000', opacity: 1 })
    expect(boxMark('redaction', { x: 0, y: 0 }, { x: 5, y: 5 }, place(), style)).toBeUndefined()
  })

  it.each([
    [0, { x: 10, y: 20, width: 90, height: -10 }],
    [90, { x: 20, y: 782, width: -10, height: -90 }],
    [180, { x: 602, y: 772, width: -90, height: 10 }],
  ])('an arrow on a page turned %i° keeps its direction', (rotation, fields) => {
    const mark = arrowMark({ x: 10, y: 20 }, { x: 100, y: 10 }, place(rotation), style)
    expect(mark).toMatchObject(fields)
  })

  it('an arrow of 5 units or less either way is nothing', () => {
    expect(arrowMark({ x: 10, y: 10 }, { x: 15, y: 5 }, place(), style)).toBeUndefined()
  })

  it('Shift makes a freehand stroke straight from its first point; without it points add up', () => {
    let pts = [{ x: 0, y: 0 }]
    pts = extendStroke(pts, { x: 5, y: 3 }, false)
    pts = extendStroke(pts, { x: 10, y: 9 }, true)
    expect(pts).toEqual([
      { x: 0, y: 0 },
      { x: 10, y: 9 },
    ])
    pts = extendStroke(pts, { x: 12, y: 9 }, false)
    expect(pts).toHaveLength(3)
  })

  it('a freehand click is nothing; a turned stroke is stored unturned', () => {
    expect(freehandMark([{ x: 1, y: 1 }], place(), style)).toBeUndefined()
    const mark = freehandMark(
      [
        { x: 10, y: 20 },
        { x: 110, y: 20 },
      ],
      place(270),
      style,
    )!
    expect(mark.points).toEqual([
      { x: 592, y: 10 },
      { x: 592, y: 110 },
    ])
    expect(mark).toMatchObject({ x: 592, y: 10, width: 1, height: 100 })
  })

  it('a link over three rows makes three records of one group, stored unturned', () => {
    const rows = [0, 1, 2].map((i) => ({ x: 72, y: 100 + 20 * i, width: 200, height: 12 }))
    const marks = linkMarks('https://example.org', rows, rows[0], place(90))
    expect(marks).toHaveLength(3)
    expect(new Set(marks.map((m) => m.groupId))).toEqual(new Set(['id']))
    expect(marks[0]).toMatchObject({
      type: 'link',
      linkUrl: 'https://example.org',
      x: 100,
      y: 520,
      width: 12,
      height: 200,
    })
  })
})
