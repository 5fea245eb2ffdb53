import { describe, expect, it } from 'vitest'
import type { AnnotationRecord, DocumentRecord } from '../../document/records'
import {
  findAnnotationAt,
  dragCandidate,
  keepOnPage,
  mapHandleToPage,
  resizeBox,
  turnedFrame,
} from './annotationGeometry'
import { copiesForAllPages, groupOf, recoloured, shiftedCopy } from './annotationActions'

const rec = (over: Partial<AnnotationRecord>): AnnotationRecord =>
  ({
    id: 'a',
    type: 'rectangle',
    pageNumber: 1,
    x: 0,
    y: 0,
    width: 10,
    height: 10,
    color: '#000000',
    opacity: 1,
    ...over,
  }) as AnnotationRecord

describe('moving and resizing on turned pages', () => {
  it.each([
    ['se', 0, 'se'],
    ['n', 90, 'w'],
    ['e', 90, 'n'],
    ['nw', 90, 'sw'],
    ['ne', 180, 'sw'],
    ['w', 270, 'n'],
    ['se', 270, 'sw'],
  ])('mapHandleToPage(%s, %s) = %s', (handle, rotation, stored) => {
    expect(mapHandleToPage(handle, rotation)).toBe(stored)
  })

  const o = { x: 100, y: 100, width: 50, height: 40 }
  it.each([
    ['se grows', o, 'se', 10, 5, 0, false, { x: 100, y: 100, width: 60, height: 45 }],
    [
      'w past the east edge stops at 10',
      o,
      'w',
      80,
      0,
      0,
      false,
      { x: 140, y: 100, width: 10, height: 40 },
    ],
    [
      'n past the south edge stops at 10',
      o,
      'n',
      0,
      90,
      0,
      false,
      { x: 100, y: 130, width: 50, height: 10 },
    ],
    [
      'e shrinks to 10 at most',
      o,
      'e',
      -100,
      0,
      0,
      false,
      { x: 100, y: 100, width: 10, height: 40 },
    ],
    // Turned by 90: the handle on the right moves the stored north edge.
    [
      'e on a page turned by 90',
      o,
      'e',
      10,
      0,
      90,
      false,
      { x: 100, y: 90, width: 50, height: 50 },
    ],
    [
      'an arrow up and left keeps its direction',
      { x: 200, y: 200, width: -50, height: -40 },
      'nw',
      -10,
      -10,
      0,
      true,
      { x: 200, y: 200, width: -60, height: -50 },
    ],
  ])('%s', (_, box, handle, dx, dy, rotation, arrow, expected) => {
    expect(
      resizeBox(
        box,
        handle as string,
        dx as number,
        dy as number,
        rotation as number,
        arrow as boolean,
      ),
    ).toEqual(expected)
  })

  it.each([
    ['under the threshold', { x: 1.5, y: -1.9 }, 0, false, null],
    ['past it on one axis', { x: 2, y: 0 }, 0, false, { x: 12, y: 20 }],
    ['once begun, any movement', { x: 0.5, y: 0 }, 0, true, { x: 10.5, y: 20 }],
    ['to the right on a page turned by 90', { x: 30, y: 0 }, 90, false, { x: 10, y: -10 }],
  ])('dragCandidate: %s', (_, delta, rotation, begun, expected) => {
    const start = { x: 10, y: 20 }
    expect(dragCandidate(start, start, delta, rotation as number, begun as boolean)).toEqual(
      expected,
    )
  })

  it.each([
    ['inside stays', 100, 100, { x: 100, y: 100 }],
    ['far right keeps 10 on the page', 5000, 100, { x: 602, y: 100 }],
    ['far up-left keeps 10 on the page', -5000, -5000, { x: -40, y: -30 }],
  ])('keepOnPage: %s', (_, x, y, expected) => {
    expect(
      keepOnPage({ x: 0, y: 0, width: 50, height: 40 }, x as number, y as number, 612, 792),
    ).toEqual(expected)
  })

  it('keeps an arrow drawn backwards partly on the page', () => {
    expect(keepOnPage({ x: 0, y: 0, width: -50, height: -40 }, 5000, 100, 612, 792)).toEqual({
      x: 652,
      y: 100,
    })
  })
})

describe('findAnnotationAt', () => {
  it('gives the last record under the point, text boxes and locked covers first', () => {
    const under = rec({ id: 'under', x: 0, y: 0, width: 100, height: 100 })
    const over = rec({ id: 'over', x: 50, y: 50, width: 100, height: 100 })
    const text = rec({ id: 'text', type: 'text', x: 0, y: 0, width: 60, height: 60 })
    const cover = rec({
      id: 'cover',
      fillStyle: 'solid',
      locked: true,
      x: 0,
      y: 0,
      width: 80,
      height: 80,
    })
    const arrow = rec({ id: 'arrow', type: 'arrow', x: 300, y: 300, width: -50, height: -50 })
    const list = [text, cover, under, over, arrow]
    expect(findAnnotationAt(list, 75, 75)?.id).toBe('cover')
    expect(findAnnotationAt(list, 55, 55)?.id).toBe('text')
    expect(findAnnotationAt(list, 90, 90)?.id).toBe('over')
    expect(findAnnotationAt(list, 150, 150)?.id).toBe('over')
    expect(findAnnotationAt(list, 260, 260)?.id).toBe('arrow')
    expect(findAnnotationAt(list, 151, 151)).toBeNull()
  })
})

describe('menu actions', () => {
  it('copies 20 units on, points of a stroke with them, with a new id', () => {
    const stroke = rec({
      type: 'freehand',
      x: 5,
      y: 5,
      points: [
        { x: 5, y: 5 },
        { x: 15, y: 10 },
      ],
      groupId: 'g',
    })
    const c = shiftedCopy(stroke, () => 'new')
    expect(c).toMatchObject({
      id: 'new',
      x: 25,
      y: 25,
      groupId: 'g',
      points: [
        { x: 25, y: 25 },
        { x: 35, y: 30 },
      ],
    })
    expect(stroke.points![0]).toEqual({ x: 5, y: 5 })
  })

  it('copies a picture to every other page once', () => {
    const stamp = rec({
      id: 's',
      type: 'stamp',
      imageData: 'data:image/png;base64,AA',
      x: 10,
      y: 10,
    })
    const pages = [1, 2, 3, 4, 5].map((n) => ({
      pageNumber: n,
      annotations: n === 1 ? [stamp] : [],
    }))
    const doc = { pages } as unknown as DocumentRecord
    const copies = copiesForAllPages(doc, stamp)
    expect(copies.map((c) => c.pageNumber)).toEqual([2, 3, 4, 5])
    copies.forEach((c) => pages[c.pageNumber - 1].annotations.push(c))
    expect(copiesForAllPages(doc, stamp)).toEqual([])
  })

  it('finds a group across pages and recolours a text box whole', () => {
    const a = rec({ id: 'a', groupId: 'g' })
    const b = rec({ id: 'b', groupId: 'g', pageNumber: 2 })
    const doc = {
      pages: [{ annotations: [a] }, { annotations: [b, rec({ id: 'c' })] }],
    } as unknown as DocumentRecord
    expect(groupOf(doc, a).map((x) => x.id)).toEqual(['a', 'b'])
    const text = rec({ type: 'text', richContent: [{ text: 'x', color: '#ff0000', bold: true }] })
    expect(recoloured(text, '#00FF00').richContent).toEqual([{ text: 'x', bold: true }])
  })
})

describe('a mark turned with its page', () => {
  const box = { width: 200, height: 24 }
  it.each([
    // page rotation, the rotation the mark reads upright on, frame
    [0, 0, null],
    [90, 90, null],
    [90, 0, { width: 200, height: 24, angle: 90 }],
    [180, 0, { width: 200, height: 24, angle: 180 }],
    [270, 0, { width: 200, height: 24, angle: 270 }],
    [0, 90, { width: 24, height: 200, angle: 270 }],
    [180, 90, { width: 24, height: 200, angle: 90 }],
    [-90, 0, { width: 200, height: 24, angle: 270 }],
  ])('on a page turned %i, upright on %i: %o', (rotation, turn, frame) => {
    expect(turnedFrame(box, rotation, turn)).toEqual(frame)
  })
})
