import { describe, expect, it } from 'vitest'
import { annotation } from '../../testing/records'
import type { AnnotationRecord, Point } from '../../document/records'
import { EraserGesture, eraseAt, splitStroke } from './eraser'
import { stepStrokeWidth } from './strokeWidth'
import {
  isDuplicateMarkup,
  moveMarkDrag,
  rowsToRecords,
  startMarkDrag,
  type LineBox,
  type LineLookup,
} from './textMarks'

const letter = { width: 612, height: 792 }

describe('stroke width keys', () => {
  it.each([
    [12, 1, 12],
    [1, -1, 1],
    [2, 1, 3],
    [2, -1, 1.5],
    [5, -1, 4],
    [5, 1, 4],
    [7, 1, 6],
    [100, -1, 12],
  ] as const)('from %d, key %d gives %d', (from, dir, to) => {
    expect(stepStrokeWidth(from, dir)).toBe(to)
  })
})

const line = (...pts: [number, number][]): Point[] => pts.map(([x, y]) => ({ x, y }))

describe('eraser', () => {
  const stroke = line([0, 0], [20, 0], [40, 0], [60, 0], [80, 0], [100, 0], [120, 0])

  it.each([
    [
      'a stroke of many points',
      stroke,
      { x: 60, y: 0 },
      [line([0, 0], [20, 0], [40, 0], [50, 0]), line([70, 0], [80, 0], [100, 0], [120, 0])],
    ],
    [
      'a straight line of two points',
      line([0, 0], [100, 0]),
      { x: 50, y: 6 },
      [line([0, 0], [42, 0]), line([58, 0], [100, 0])],
    ],
    ['its start', line([0, 0], [100, 0]), { x: 0, y: 0 }, [line([10, 0], [100, 0])]],
    ['a short stroke wholly in reach', line([0, 0], [5, 0], [9, 0]), { x: 4, y: 0 }, []],
    ['nowhere near', line([0, 0], [100, 0]), { x: 50, y: 30 }, [line([0, 0], [100, 0])]],
  ])('the eraser cuts %s where it enters and leaves its reach', (_, pts, at, runs) => {
    const round = (rs: Point[][]) =>
      rs.map((r) => r.map((q) => ({ x: Math.round(q.x), y: Math.round(q.y) })))
    expect(round(splitStroke(pts, at))).toEqual(runs)
  })

  it('cuts strokes, deletes what it touches and never touches frozen records', () => {
    const records: AnnotationRecord[] = [
      annotation('freehand', { id: 's', points: stroke, x: 0, y: 0, width: 120, height: 1 }),
      annotation('rectangle', { id: 'r', x: 68, y: 10, width: 40, height: 40 }),
      annotation('rectangle', { id: 'cover', x: 50, y: -5, width: 30, height: 10, locked: true }),
      annotation('highlight', { id: 'held', x: 50, y: -5, width: 30, height: 10 }),
      annotation('rectangle', { id: 'far', x: 300, y: 300 }),
    ]
    const frozen = (a: AnnotationRecord) => a.locked === true || a.id === 'held'
    const plan = eraseAt(records, { x: 60, y: 2 }, frozen, () => 'new-1')
    expect(plan.deleted).toEqual(['r'])
    expect(plan.updated.map((a) => [a.id, a.points?.length])).toEqual([['s', 4]])
    expect(plan.updated[0]).toMatchObject({ x: 0, y: 0, height: 1 })
    expect(plan.updated[0].width).toBeCloseTo(60 - Math.sqrt(96))
    expect(plan.added.map((a) => [a.id, a.type, a.points?.length])).toEqual([
      ['new-1', 'freehand', 4],
    ])
    expect(plan.added[0].points!.at(-1)).toEqual({ x: 120, y: 0 })
  })

  it('shortens a two-point piece whose end the next pass reaches', () => {
    // The pass that first grazes a straight line leaves two pieces meeting at
    // the touching point; the next, closer pass must pull both ends back.
    let records: AnnotationRecord[] = [
      annotation('freehand', { id: 's', points: line([100, 300], [300, 300]) }),
    ]
    let n = 0
    for (const y of [290, 295, 300]) {
      const plan = eraseAt(
        records,
        { x: 200, y },
        () => false,
        () => `n${n++}`,
      )
      records = records
        .filter((a) => !plan.deleted.includes(a.id))
        .map((a) => plan.updated.find((u) => u.id === a.id) ?? a)
        .concat(plan.added)
    }
    const ends = records.map((a) => a.points!.map((q) => Math.round(q.x)))
    expect(ends).toEqual([
      [100, 190],
      [210, 300],
    ])
  })

  it('reaches 10 units beyond a box and no further', () => {
    const r = [annotation('rectangle', { id: 'r', x: 100, y: 100, width: 50, height: 50 })]
    expect(eraseAt(r, { x: 92, y: 120 }, () => false).deleted).toEqual(['r'])
    expect(eraseAt(r, { x: 89, y: 120 }, () => false).deleted).toEqual([])
  })

  it('one gesture gathers every pass into one before and after', () => {
    const records = new Map<string, AnnotationRecord>(
      [
        annotation('freehand', { id: 's', points: stroke }),
        annotation('circle', { id: 'c', x: 200, y: 0, width: 20, height: 20 }),
      ].map((a) => [a.id, a]),
    )
    const gesture = new EraserGesture()
    let n = 0
    const pass = (p: Point) => {
      const plan = eraseAt(
        [...records.values()],
        p,
        () => false,
        () => `piece-${++n}`,
      )
      gesture.apply(plan, (id) => records.get(id))
      for (const id of plan.deleted) records.delete(id)
      for (const a of [...plan.updated, ...plan.added]) records.set(a.id, a)
    }
    pass({ x: 60, y: 0 })
    pass({ x: 100, y: 0 })
    pass({ x: 205, y: 5 })
    expect(gesture.before.map((a) => a.id).sort()).toEqual(['c', 's'])
    expect(gesture.before.find((a) => a.id === 's')!.points).toEqual(stroke)
    // Cut at 60, the tail cut again at 100: the head keeps the id, two pieces follow.
    expect(gesture.after.map((a) => a.id)).toEqual(['s', 'piece-1', 'piece-2'])
    expect(gesture.after.map((a) => a.points!.map((q) => Math.round(q.x)))).toEqual([
      [0, 20, 40, 50],
      [70, 80, 90],
      [110, 120],
    ])
  })
})

/** Lines of a page set in one column, 12 units high every 20 units. */
function page(lines: LineBox[]): LineLookup {
  return {
    findLineAt(y, preferredY) {
      if (preferredY !== undefined) {
        const pref = lines.find((l) => Math.abs(l.y - preferredY) < 1)
        if (pref && y >= pref.y && y <= pref.y + pref.height) return pref
      }
      let best: LineBox | null = null
      for (const l of lines) {
        const d = Math.abs(y - (l.y + l.height / 2))
        if (!best || d < Math.abs(y - (best.y + best.height / 2))) best = l
      }
      return best
    },
    linesBetween(y1, y2, minX, maxX) {
      const lo = Math.min(y1, y2) - 4
      const hi = Math.max(y1, y2) + 4
      return lines.filter(
        (l) =>
          l.y >= lo &&
          l.y <= hi &&
          (minX === undefined || maxX === undefined || (l.maxX > minX && l.minX < maxX)),
      )
    },
  }
}

describe('text marks', () => {
  const lines = [100, 120, 140, 160].map((y) => ({ y, height: 12, minX: 72, maxX: 540 }))
  const text = page(lines)

  it('a drag from the middle of one line to the middle of the third gives three rows', () => {
    let d = startMarkDrag(text, { x: 300, y: 105 })
    d = moveMarkDrag(text, d, { x: 310, y: 125 })
    d = moveMarkDrag(text, d, { x: 250, y: 146 })
    expect(d.direction).toBe('down')
    expect(d.rows).toEqual([
      { y: 100, height: 12, startX: 300, endX: 540 },
      { y: 120, height: 12, startX: 72, endX: 540 },
      { y: 140, height: 12, startX: 72, endX: 250 },
    ])
    const records = rowsToRecords(d.rows, {
      type: 'highlight',
      pageNumber: 1,
      rotation: 0,
      pageSize: letter,
      color: '#FFEB3B',
      opacity: 0.5,
      existing: [],
    })
    expect(records).toHaveLength(3)
    expect(new Set(records.map((r) => r.groupId)).size).toBe(1)
    expect(records[0].groupId).toBeDefined()
  })

  it('dragging upwards fills from the found line to the anchor', () => {
    let d = startMarkDrag(text, { x: 300, y: 145 })
    d = moveMarkDrag(text, d, { x: 200, y: 104 })
    expect(d.direction).toBe('up')
    expect(d.rows).toEqual([
      { y: 100, height: 12, startX: 200, endX: 540 },
      { y: 120, height: 12, startX: 72, endX: 540 },
      { y: 140, height: 12, startX: 72, endX: 300 },
    ])
  })

  it('far from any text the rows are bars of height 14 at the pointer', () => {
    const none = page([])
    let d = startMarkDrag(none, { x: 50, y: 600 })
    d = moveMarkDrag(none, d, { x: 150, y: 603 })
    expect(d.rows).toEqual([{ y: 600, height: 14, startX: 50, endX: 150 }])
  })

  it('rows on a turned page are stored in the unrotated frame', () => {
    // The shown page at 90° is 792 wide; a row across its top maps to a
    // column along the unrotated page's left side.
    const [r] = rowsToRecords([{ y: 100, height: 12, startX: 200, endX: 300 }], {
      type: 'underline',
      pageNumber: 2,
      rotation: 90,
      pageSize: letter,
      color: '#000',
      opacity: 1,
      existing: [],
    })
    expect(r).toMatchObject({ pageNumber: 2, x: 100, y: 492, width: 12, height: 100 })
  })

  it('marking the same words twice adds nothing; another type does', () => {
    const old = [annotation('highlight', { x: 100, y: 100, width: 100, height: 12 })]
    const cases: [string, Parameters<typeof isDuplicateMarkup>[2], number, boolean][] = [
      ['same words', 'highlight', 100, true],
      ['other type', 'underline', 100, false],
      ['much longer', 'highlight', 200, false],
    ]
    for (const [, type, width, dup] of cases)
      expect(isDuplicateMarkup(old, 1, type, { x: 100, y: 100, width, height: 12 })).toBe(dup)
    expect(isDuplicateMarkup(old, 1, 'highlight', { x: 100, y: 100, width: 0, height: 12 })).toBe(
      false,
    )
    expect(isDuplicateMarkup(old, 2, 'highlight', { x: 100, y: 100, width: 100, height: 12 })).toBe(
      false,
    )
  })
})
