import { describe, expect, it } from 'vitest'
import type { PageMark } from './markClient'
import {
  canDeleteMark,
  canMoveMark,
  canResizeMark,
  copyEdit,
  deleteEdit,
  groupByStream,
  markOutlinePath,
  markScreenBox,
  marksInMarquee,
  moveEdit,
  pageShiftToText,
  pageToScreen,
  predictedBox,
  reselectedPosition,
  resizeEdit,
  screenToPage,
  selectionHint,
} from './markGeometry'

const frame = (rotation: number, zoom = 2, offsetX = 0, offsetY = 0) => ({
  width: 600,
  height: 800,
  rotation,
  zoom,
  offsetX,
  offsetY,
})

const mark = (fields: Partial<PageMark> = {}): PageMark => ({
  kind: 'path',
  bbox: [100, 600, 200, 700],
  op_start: 2,
  op_end: 5,
  stream_id: null,
  shared: false,
  filled: false,
  outline: [],
  text_matrix: null,
  ctm: [1, 0, 0, 1, 0, 0],
  xobject: null,
  ...fields,
})

describe('marks on screen', () => {
  it.each([
    // The top-left corner of the unturned page (0, 800) at each turn, and a point inside.
    [0, [0, 0], [200, 300]],
    [90, [1600, 0], [1300, 200]],
    [180, [1200, 1600], [1000, 1300]],
    [270, [0, 1200], [300, 1000]],
  ])('at %s° maps page points both ways', (rotation, corner, inside) => {
    const f = frame(rotation)
    expect(pageToScreen(0, 800, f)).toEqual({ x: corner[0], y: corner[1] })
    const p = pageToScreen(100, 650, f)
    expect([p.x, p.y]).toEqual(inside)
    expect(screenToPage(p.x, p.y, f)).toEqual({ x: 100, y: 650 })
  })

  it('places marks on a page whose view box does not start at 0, 0', () => {
    const f = frame(0, 1, 1000, 2000)
    expect(markScreenBox(mark({ bbox: [1100, 2600, 1200, 2700] }), f)).toEqual({
      left: 100,
      top: 100,
      width: 100,
      height: 100,
    })
  })

  it('draws a box, or the outline polygons unclosed', () => {
    expect(markOutlinePath(mark(), frame(0, 1))).toBe('M100.00 100.00 h100.00 v100.00 h-100.00 Z')
    const lined = mark({
      outline: [
        [
          [100, 700],
          [200, 600],
        ],
        [
          [0, 800],
          [10, 800],
        ],
      ],
    })
    expect(markOutlinePath(lined, frame(0, 1))).toBe(
      'M100.00 100.00 L200.00 200.00 M0.00 0.00 L10.00 0.00',
    )
  })

  it.each([
    ['path', {}, [true, true, true]],
    ['image', {}, [true, true, true]],
    ['text with a matrix', { kind: 'text', text_matrix: [1, 0, 0, 1, 0, 0] }, [true, false, true]],
    ['pinned text', { kind: 'text' }, [false, false, true]],
    ['shading', { kind: 'shading' }, [false, false, false]],
    ['a shared path', { shared: true }, [false, false, false]],
  ] as const)('%s: move, resize, delete', (_, fields, allowed) => {
    const m = mark(fields as Partial<PageMark>)
    expect([canMoveMark(m), canResizeMark(m), canDeleteMark(m)]).toEqual(allowed)
  })
})

describe('edits from pointer movements', () => {
  it.each([
    [0, [5, -10]],
    [90, [10, 5]],
    [180, [-5, 10]],
    [270, [-10, -5]],
  ])('a drag of (10, 20) px at zoom 2 and %s° moves a path by %j page units', (rotation, shift) => {
    expect(moveEdit(mark(), 10, 20, frame(rotation))).toEqual({
      kind: 'transform',
      op_start: 2,
      op_end: 5,
      matrix: [1, 0, 0, 1, ...shift],
      ctm: [1, 0, 0, 1, 0, 0],
    })
  })

  it('moves and copies text in its own space; pinned text and shadings give nothing', () => {
    const text = mark({ kind: 'text', text_matrix: [2, 0, 0, 2, 0, 0] })
    expect(moveEdit(text, 10, 20, frame(0))).toEqual({
      kind: 'movetext',
      op_end: 5,
      dx: 2.5,
      dy: -5,
    })
    expect(copyEdit(text, 10, 20, frame(0))).toMatchObject({ kind: 'copytext' })
    expect(moveEdit(mark({ kind: 'text' }), 10, 20, frame(0))).toBeNull()
    expect(moveEdit(mark({ kind: 'shading' }), 10, 20, frame(0))).toBeNull()
    expect(pageShiftToText(1, 1, [0, 0, 0, 0])).toBeNull()
    expect(deleteEdit(mark({ kind: 'shading' }))).toBeNull()
    expect(deleteEdit(mark())).toEqual({ kind: 'delete', op_end: 5 })
  })

  it('resizes by a corner around the opposite one, the aspect kept unless asked', () => {
    // At zoom 1 the box is 100 × 100 px at (100, 100); dragging "se" by (50, 10).
    const kept = resizeEdit(mark(), 'se', 50, 10, frame(0, 1), true)!
    expect(kept.matrix).toEqual([1.5, 0, 0, 1.5, 100 * -0.5, 700 * -0.5])
    // The anchor (the top-left corner, page point 100, 700) stays where it is.
    const m = kept.matrix as number[]
    expect([m[0] * 100 + m[4], m[3] * 700 + m[5]]).toEqual([100, 700])
    const free = resizeEdit(mark(), 'se', 50, 10, frame(0, 1), false)!
    expect((free.matrix as number[]).slice(0, 4)).toEqual([1.5, 0, 0, 1.1])
    // On a turned page the screen's width is the page's height.
    const turned = resizeEdit(mark(), 'se', 50, 10, frame(90, 1), false)!
    expect((turned.matrix as number[]).slice(0, 4)).toEqual([1.1, 0, 0, 1.5])
    expect(
      resizeEdit(
        mark({ kind: 'text', text_matrix: [1, 0, 0, 1, 0, 0] }),
        'se',
        5,
        5,
        frame(0),
        true,
      ),
    ).toBeNull()
  })

  it('groups edits by content stream in order of first appearance; predicts a moved box', () => {
    const a = mark({ stream_id: [7, 0] })
    const b = mark()
    const groups = groupByStream([
      { mark: a, edit: { kind: 'delete', op_end: 1 } },
      { mark: b, edit: { kind: 'delete', op_end: 2 } },
      { mark: a, edit: { kind: 'delete', op_end: 3 } },
    ])
    expect(groups.map((g) => [g.streamId, g.edits.map((e) => e.op_end)])).toEqual([
      [
        [7, 0],
        [1, 3],
      ],
      [null, [2]],
    ])
    expect(predictedBox(mark(), [2, 0, 0, 2, 10, -5])).toEqual([210, 1195, 410, 1395])
  })
})

describe('the marquee', () => {
  // At zoom 2, bbox [100, 600, 200, 700] is the screen box left 200, top 200,
  // 200 wide and high on an unturned page; turned 90 degrees, left 1200, top 200.
  const marks = [
    mark(),
    mark({ bbox: [300, 100, 320, 120] }),
    mark({ kind: 'image', bbox: [0, 0, 10, 10] }),
  ]
  const m = (x0: number, y0: number, x1: number, y1: number) => ({
    page: 0,
    x0,
    y0,
    x1,
    y1,
    adding: false,
  })
  it.each([
    ['meets the first box only', 0, m(150, 150, 250, 250), [0]],
    ['drawn backwards', 0, m(250, 250, 150, 150), [0]],
    ['edges touching count', 0, m(400, 400, 500, 420), [0]],
    ['just past the edge', 0, m(400.5, 400, 500, 420), []],
    ['the whole page, in list order', 0, m(0, 0, 1200, 1600), [0, 1, 2]],
    ['on a turned page', 90, m(1190, 190, 1210, 210), [0]],
  ])('%s', (_, rotation, marquee, hit) => {
    expect(marksInMarquee(marks, marquee, frame(rotation))).toEqual(hit)
  })
})

describe('finding a moved mark again', () => {
  const guess = {
    page: 0,
    kind: 'path' as const,
    box: [110, 590, 210, 690] as [number, number, number, number],
  }
  it.each([
    [
      'the closest of its kind',
      [mark({ bbox: [110.4, 590, 210, 690] }), mark({ bbox: [110.1, 590, 210, 690] })],
      1,
    ],
    [
      'an equal distance keeps the earlier',
      [mark({ bbox: [110.2, 590, 210, 690] }), mark({ bbox: [109.8, 590, 210, 690] })],
      0,
    ],
    ['another kind is not taken', [mark({ kind: 'image', bbox: [110, 590, 210, 690] })], null],
    ['too far away', [mark({ bbox: [110, 590, 210.6, 690] })], null],
    ['no marks', [], null],
  ])('%s', (_, marks, found) => {
    expect(reselectedPosition(marks as PageMark[], guess)).toBe(found)
  })
})

describe('the hint for a selection', () => {
  const text: Partial<PageMark> = { kind: 'text', text_matrix: [1, 0, 0, 1, 72, 700] }
  it.each([
    ['a path', [mark()], 'objectEdit.resizeHint'],
    ['a picture', [mark({ kind: 'image', xobject: 'Im1' })], 'objectEdit.resizeHint'],
    ['movable text', [mark(text)], 'objectEdit.dragHint'],
    ['pinned text', [mark({ kind: 'text' })], 'objectEdit.pinnedText'],
    ['a shading', [mark({ kind: 'shading' })], 'objectEdit.fixedElement'],
    ['a shared shading', [mark({ kind: 'shading', shared: true })], 'objectEdit.sharedElement'],
    ['a shared path', [mark({ shared: true })], 'objectEdit.sharedElement'],
    ['a shared text', [mark({ ...text, shared: true })], 'objectEdit.sharedElement'],
  ] as const)('one mark, %s', (_, marks, key) => {
    expect(selectionHint(marks)).toEqual({ key })
  })

  it.each([
    [[mark(), mark({ kind: 'image' }), mark(text)], 'objectEdit.selectedCount', { count: 3 }],
    [
      [mark(), mark({ kind: 'shading' }), mark({ kind: 'text' })],
      'objectEdit.selectedPartly',
      { count: 3, movable: 1 },
    ],
    [
      [mark({ kind: 'shading' }), mark({ shared: true })],
      'objectEdit.selectedPartly',
      { count: 2, movable: 0 },
    ],
  ] as const)('several marks: %#', (marks, key, values) => {
    expect(selectionHint(marks)).toEqual({ key, values })
  })
})
