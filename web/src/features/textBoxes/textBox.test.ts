import { describe, expect, it } from 'vitest'
import type { AnnotationRecord } from '../../document/records'
import { findAnnotationAt } from '../../viewer/annotations/annotationGeometry'
import { displayToPage } from '../../viewer/pageFrame'
import { textBoxAt, textBoxRecord, textBoxSpan } from './textBox'

describe('textBoxSpan', () => {
  it.each([
    // A press and release 10 screen pixels apart at zoom 2 (5 units): a click.
    [
      'click at zoom 2',
      { x: 100, y: 50 },
      { x: 105, y: 55 },
      14,
      { x: 100, y: 50, width: 200, height: 24 },
    ],
    [
      'drag of 30 × 10 at size 14',
      { x: 100, y: 50 },
      { x: 130, y: 60 },
      14,
      { x: 100, y: 50, width: 60, height: 24 },
    ],
    [
      'drag up and left',
      { x: 300, y: 200 },
      { x: 100, y: 100 },
      14,
      { x: 100, y: 100, width: 200, height: 100 },
    ],
    [
      'one axis past the limit is a drag',
      { x: 10, y: 10 },
      { x: 12, y: 50 },
      20,
      { x: 10, y: 10, width: 60, height: 40 },
    ],
    [
      'larger font, taller click',
      { x: 0, y: 0 },
      { x: 0, y: 0 },
      30,
      { x: 0, y: 0, width: 200, height: 40 },
    ],
  ])('%s', (_name, press, release, size, box) => {
    expect(textBoxSpan(press, release, size)).toEqual(box)
  })
})

describe('textBoxRecord', () => {
  const pageSize = { width: 600, height: 800 }
  const now = new Date('2026-01-01T00:00:00Z')

  it('takes the text settings and starts empty', () => {
    const r = textBoxRecord(
      { x: 10, y: 20, width: 200, height: 24 },
      { pageNumber: 3, rotation: 0, pageSize, now, newId: () => 'id1' },
      { textColor: '#ff0000', fontSize: 18, fontFamily: 'Courier' },
    )
    expect(r).toMatchObject({
      id: 'id1',
      type: 'text',
      pageNumber: 3,
      x: 10,
      y: 20,
      width: 200,
      height: 24,
      color: '#ff0000',
      opacity: 1,
      content: '',
      fontSize: 18,
      fontFamily: 'Courier',
      turn: 0,
      createdAt: now,
      updatedAt: now,
    })
    const plain = textBoxRecord(
      { x: 0, y: 0, width: 60, height: 24 },
      { pageNumber: 1, rotation: 0, pageSize },
      {},
    )
    expect(plain).toMatchObject({ color: '#000000', fontSize: 14, fontFamily: 'Arial' })
  })

  it.each([90, 180, 270])(
    'on a page turned by %i stores the unrotated box of the same corners',
    (rotation) => {
      const shown = { x: 100, y: 40, width: 200, height: 24 }
      const r = textBoxRecord(shown, { pageNumber: 1, rotation, pageSize }, {})
      const a = displayToPage({ x: shown.x, y: shown.y }, rotation, pageSize)
      const b = displayToPage(
        { x: shown.x + shown.width, y: shown.y + shown.height },
        rotation,
        pageSize,
      )
      expect(r.x).toBeCloseTo(Math.min(a.x, b.x))
      expect(r.y).toBeCloseTo(Math.min(a.y, b.y))
      const sides = rotation === 180 ? [200, 24] : [24, 200]
      expect([r.width, r.height]).toEqual(sides)
      // It keeps reading upright on the page turned so, whatever turns follow.
      expect(r.turn).toBe(rotation)
    },
  )
})

describe('textBoxAt', () => {
  const rec = (
    id: string,
    type: AnnotationRecord['type'],
    x: number,
    y: number,
  ): AnnotationRecord => ({
    id,
    type,
    pageNumber: 1,
    x,
    y,
    width: 100,
    height: 40,
    color: '#000',
    opacity: 1,
    content: '',
    fontSize: 14,
    fontFamily: 'Arial',
    strokeWidth: 1,
    createdAt: new Date(),
    updatedAt: new Date(),
  })

  it('finds a text box even under a later shape, and nothing elsewhere', () => {
    const list = [rec('box', 'text', 0, 0), rec('shape', 'rectangle', 50, 0)]
    expect(textBoxAt(list, { x: 60, y: 10 }, findAnnotationAt)?.id).toBe('box')
    expect(textBoxAt(list, { x: 140, y: 10 }, findAnnotationAt)).toBeNull()
    expect(textBoxAt(list, { x: 300, y: 300 }, findAnnotationAt)).toBeNull()
  })
})
