import { describe, expect, it } from 'vitest'
import { ref } from 'vue'
import type { AnnotationRecord, PageRecord } from '../../document/records'
import { drawKind, safePicture, strikeTop, useDrawnMarks } from './useDrawnMarks'

const record = (over: Partial<AnnotationRecord>) =>
  ({
    id: 'a',
    type: 'rectangle',
    pageNumber: 1,
    x: 100,
    y: 100,
    width: 100,
    height: 50,
    color: '#2196F3',
    opacity: 0.5,
    ...over,
  }) as AnnotationRecord

const upright = { rotation: 0, W: 600, H: 800 }
const png = 'data:image/png;base64,iVBORw0KGgo='

describe('what a kind adds to its mark', () => {
  it('draws a stroke and an arrow in the mark box, an arrow pointing with the page', () => {
    const box = { x: 100, y: 100, width: 100, height: 50 }
    const stroke = record({
      type: 'freehand',
      points: [
        { x: 100, y: 150 },
        { x: 200, y: 100 },
      ],
    })
    expect(drawKind(stroke, box, upright, 'm').path).toBe('M 0 50 L 100 0')
    expect(drawKind(record({ type: 'arrow' }), box, upright, 'm-0-3').arrow).toEqual({
      x1: 0,
      y1: 0,
      x2: 100,
      y2: 50,
      marker: 'm-0-3',
    })
    // A stroke of one point draws nothing.
    expect(
      drawKind(record({ type: 'freehand', points: [{ x: 1, y: 1 }] }), box, upright, 'm'),
    ).toEqual({})
  })

  it.each([
    ['an inline picture', png, png],
    ['an address elsewhere', 'https://example.test/a.png', null],
    ['a picture of a kind not shown', 'data:image/svg+xml;base64,PHN2Zz4=', null],
  ])('shows %s only when it is safe', (_name, url, shown) => {
    expect(safePicture(url)).toBe(shown)
    // On a turned page a picture shown is turned with it.
    const turned = { rotation: 90, W: 600, H: 800 }
    const kind = drawKind(record({ type: 'image', imageData: url }), record({}), turned, 'm')
    expect(kind.picture).toBe(shown)
    expect(!!kind.frame).toBe(shown !== null)
  })

  it('turns a text box typed on an upright page with the page', () => {
    const text = record({ type: 'text', turn: 0 })
    const box = { x: 650, y: 100, width: 50, height: 100 }
    const frame = drawKind(text, box, { rotation: 90, W: 600, H: 800 }, 'm').frame!
    expect(frame.transform).toBe('translate(-50%, -50%) rotate(90deg)')
    expect(frame.width).toBe('calc(var(--z) * 100px)')
  })

  it('crosses text two thirds of its ascent down', () => {
    expect(strikeTop(record({ height: 30, textAscent: 15 }))).toBe('33.33333333333333%')
    expect(strikeTop(record({ height: 30 }))).toBe('68%')
  })
})

describe('the marks of a page', () => {
  function marks(
    annotations: AnnotationRecord[],
    tool = 'select',
    selectedId: string | null = null,
  ) {
    const page = { pageNumber: 1, originalPageIndex: 4, annotations } as unknown as PageRecord
    const dragging = ref<string | null>(null)
    const eraseHover = ref<ReadonlySet<string>>(new Set())
    const drawn = useDrawnMarks({
      page: () => page,
      frame: () => upright,
      tool: () => tool,
      selectedId: () => selectedId,
      markerPrefix: () => 'v1',
      isFrozen: (a) => a.locked === true,
      holderOf: (id) => (id === 'held' ? 'Ann' : null),
      heldTitle: (name) => `${name} holds it`,
      dragging,
      eraseHover,
    })
    return { drawn, dragging, eraseHover }
  }

  it('lays out each mark in page units at the layer zoom', () => {
    const { drawn } = marks([record({ id: 'r' })])
    expect(drawn.value[0].style).toMatchObject({
      left: 'calc(var(--z) * 100px)',
      width: 'calc(var(--z) * 100px)',
      '--annotation-color': '#2196F3',
    })
    expect(drawn.value[0].style.opacity).toBeUndefined()
  })

  it('gives each mark the look of its state', () => {
    const { drawn, dragging, eraseHover } = marks(
      [
        record({ id: 'sel' }),
        record({ id: 'locked', locked: true }),
        record({ id: 'held' }),
        record({ id: 'cover', color: '#ffffff' }),
        record({ id: 'arrow', type: 'arrow' }),
      ],
      'select',
      'sel',
    )
    const on = (i: number) =>
      Object.entries(drawn.value[i].classes)
        .filter(([, v]) => v)
        .map(([k]) => k)
        .sort()
    expect(on(0)).toEqual(['movable', 'rectangle', 'selected'])
    // A locked rectangle is a cover over the page, kept clickable for its menu.
    expect(on(1)).toEqual(['cover', 'locked', 'rectangle', 'white-overlay'])
    expect(on(2)).toEqual(['held', 'movable', 'rectangle'])
    expect(drawn.value[2].heldTitle).toBe('Ann holds it')
    expect(on(3)).toEqual(['cover', 'movable', 'rectangle'])
    expect(drawn.value[4].arrow?.marker).toBe('v1-4-4')
    dragging.value = 'sel'
    expect(drawn.value[0].classes.dragging).toBe(true)
    eraseHover.value = new Set(['sel'])
    expect(drawn.value[0].classes['erase-hover']).toBe(false)
  })

  it('marks under the eraser what it would erase, never a frozen mark', () => {
    const { drawn, eraseHover } = marks(
      [record({ id: 'a' }), record({ id: 'b', locked: true })],
      'eraser',
    )
    eraseHover.value = new Set(['a', 'b'])
    expect(drawn.value.map((d) => [d.classes.erasable, d.classes['erase-hover']])).toEqual([
      [true, true],
      [false, false],
    ])
  })
})
