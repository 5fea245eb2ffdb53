import { describe, expect, it } from 'vitest'
import type { AnnotationRecord } from '../../document/records'
import { normalBox } from './annotationGeometry'
import { pageBoxToDisplay } from '../pageFrame'
import { fieldInlineLabel, fieldTag, measureShape } from './markShapes'

const PAGE = { width: 600, height: 800 }
const scale = { paper: 1, paperUnit: 'mm', real: 1, realUnit: 'mm' } as const

function mark(kind: 'distance' | 'perimeter' | 'area', points: { x: number; y: number }[]) {
  const xs = points.map((p) => p.x)
  const ys = points.map((p) => p.y)
  const x = Math.min(...xs)
  const y = Math.min(...ys)
  return {
    id: 'm',
    type: 'measure',
    pageNumber: 1,
    x,
    y,
    width: Math.max(...xs) - x || 1,
    height: Math.max(...ys) - y || 1,
    color: '#1A5FD6',
    opacity: 1,
    points,
    measure: { kind, scale: { ...scale } },
    content: '1.00 mm',
  } as unknown as AnnotationRecord
}

const pts = (s: string) => s.split(' ').map((p) => p.split(',').map(Number))

describe('measurement marks on the page as shown', () => {
  // Page 600 × 800 unrotated; a horizontal distance from (100, 200) to (200, 200).
  const W = 600
  const H = 800
  it.each([
    // rotation, shown points (zoom 2, relative to the shown box, which is 1 unit
    // deep, as a level line's box is), tick direction
    [
      0,
      [
        [0, 0],
        [200, 0],
      ],
      'upright',
    ],
    [
      90,
      [
        [2, 0],
        [2, 200],
      ],
      'level',
    ],
    [
      180,
      [
        [200, 2],
        [0, 2],
      ],
      'upright',
    ],
    [
      270,
      [
        [0, 200],
        [0, 0],
      ],
      'level',
    ],
  ] as const)(
    'at %i degrees the line and its end ticks turn with the page',
    (rotation, shown, across) => {
      const a = mark('distance', [
        { x: 100, y: 200 },
        { x: 200, y: 200 },
      ])
      const box = pageBoxToDisplay(normalBox(a), rotation, { width: W, height: H })
      const s = measureShape(a, box, rotation, { width: W, height: H }, 2)!
      expect(s.closed).toBe(false)
      expect(pts(s.points)).toEqual(shown.map((p) => [...p]))
      expect(s.ticks).toHaveLength(2)
      for (const [k, t] of s.ticks.entries()) {
        // 4 units to each side of each end, across the line: 8 px at zoom 2.
        expect(Math.hypot(t.x2 - t.x1, t.y2 - t.y1)).toBeCloseTo(16)
        expect((t.x1 + t.x2) / 2).toBeCloseTo(shown[k === 0 ? 0 : 1][0])
        expect((t.y1 + t.y2) / 2).toBeCloseTo(shown[k === 0 ? 0 : 1][1])
        if (across === 'upright') expect(t.x1).toBeCloseTo(t.x2)
        else expect(t.y1).toBeCloseTo(t.y2)
      }
      // The label sits half way along.
      expect(s.label.x).toBeCloseTo((shown[0][0] + shown[1][0]) / 2)
      expect(s.label.y).toBeCloseTo((shown[0][1] + shown[1][1]) / 2)
    },
  )

  it('closes perimeters and areas without ticks; an area labels its centre', () => {
    const square = [
      { x: 10, y: 10 },
      { x: 110, y: 10 },
      { x: 110, y: 110 },
      { x: 10, y: 110 },
    ]
    const a = mark('area', square)
    const s = measureShape(a, normalBox(a), 0, PAGE, 1)!
    expect(s.closed).toBe(true)
    expect(s.ticks).toEqual([])
    expect(s.label).toEqual({ x: 50, y: 50 })
    const p = measureShape(mark('perimeter', square), normalBox(a), 0, PAGE, 1)!
    expect(p.closed).toBe(true)
    // The open path's half way point, not the centre.
    expect(p.label).toEqual({ x: 100, y: 50 })
  })

  it('draws nothing for fewer than two points, and a line of no length gets upright ticks', () => {
    expect(
      measureShape(
        mark('distance', [{ x: 5, y: 5 }]),
        { x: 5, y: 5, width: 1, height: 1 },
        0,
        PAGE,
        1,
      ),
    ).toBeNull()
    const dot = mark('distance', [
      { x: 5, y: 5 },
      { x: 5, y: 5 },
    ])
    const s = measureShape(dot, normalBox(dot), 0, PAGE, 1)!
    expect(s.ticks[0]).toEqual({ x1: 0, y1: -4, x2: 0, y2: 4 })
  })
})

describe('designed field labels', () => {
  it.each([
    [{ fieldType: 'text', fieldName: 'field_1' }, 'ab field_1'],
    [{ fieldType: 'dropdown', fieldName: 'choice' }, '▾ choice'],
    [{ fieldType: 'signature', fieldName: 'signature_1' }, '✎ signature_1'],
    [{ fieldName: 'plain' }, 'ab plain'],
  ])('tags %o as %s', (over, tag) => {
    expect(fieldTag(over as AnnotationRecord)).toBe(tag)
  })

  it('labels check boxes by name and radio buttons by group and value', () => {
    expect(
      fieldInlineLabel({ fieldType: 'checkbox', fieldName: 'agree' } as AnnotationRecord),
    ).toBe('agree')
    expect(
      fieldInlineLabel({
        fieldType: 'radio',
        fieldName: 'field_3',
        exportValue: 'choice_2',
      } as AnnotationRecord),
    ).toBe('field_3 = choice_2')
  })
})
