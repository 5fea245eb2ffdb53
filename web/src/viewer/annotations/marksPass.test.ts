import { beforeEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import type { AnnotationRecord, PageRecord } from '../../document/records'
import { createInterfaceI18n } from '../../i18n'
import AnnotationLayer from './AnnotationLayer.vue'
import { markAt, PASS_FROM, paintable, paintMarks, type PassContext } from './marksPass'
import { drawKind, type Drawn } from './useDrawnMarks'

function record(over: Partial<AnnotationRecord>): AnnotationRecord {
  return {
    id: 'a',
    type: 'rectangle',
    pageNumber: 1,
    x: 10,
    y: 20,
    width: 30,
    height: 40,
    color: '#2196F3',
    opacity: 1,
    content: '',
    fontSize: 14,
    fontFamily: 'Arial',
    strokeWidth: 2,
    createdAt: new Date(),
    updatedAt: new Date(),
    ...over,
  } as AnnotationRecord
}

const PAGE = { rotation: 0, W: 600, H: 800 }

function drawn(a: AnnotationRecord, classes: Record<string, boolean> = {}): Drawn {
  const box = { x: a.x, y: a.y, width: a.width, height: a.height }
  return {
    a,
    box,
    style: {},
    classes: { [a.type]: true, ...classes },
    ...drawKind(a, box, PAGE, 'm'),
  }
}

/** A 2D context that writes down what is drawn with it (fills and strokes with their style). */
function recorder() {
  const calls: string[] = []
  const state = { fillStyle: '', strokeStyle: '', globalAlpha: 1, lineWidth: 1 }
  const g = new Proxy(state as unknown as PassContext, {
    get(_target, key: string) {
      if (key in state) return (state as Record<string, unknown>)[key]
      if (key === 'measureText') return (t: string) => ({ width: t.length * 5 })
      return (...args: unknown[]) => {
        const s = state
        const r = (n: unknown) => (typeof n === 'number' ? Math.round(n * 100) / 100 : n)
        if (key === 'fillRect' || key === 'fill')
          calls.push(`${key}(${args.map(r)}) ${s.fillStyle} ${s.globalAlpha}`)
        else if (key === 'stroke')
          calls.push(`stroke ${s.strokeStyle} ${s.lineWidth} ${s.globalAlpha}`)
        else calls.push(`${key}(${args.map(r)})`)
      }
    },
    set(_t, key: string, value) {
      ;(state as Record<string, unknown>)[key] = value
      return true
    },
  })
  return { g, calls }
}

function paint(d: Drawn[], zoom = 1, ratio = 1) {
  const { g, calls } = recorder()
  paintMarks(g, d, { zoom, ratio, width: 600 * zoom, height: 800 * zoom }, () => null)
  return calls
}

describe('the one pass', () => {
  it('clears the layer at the device pixel ratio, then draws each mark in its own state', () => {
    const calls = paint(
      [drawn(record({ type: 'highlight' })), drawn(record({ type: 'highlight', x: 50 }))],
      1,
      2,
    )
    expect(calls.slice(0, 2)).toEqual(['setTransform(1,0,0,1,0,0)', 'clearRect(0,0,1200,1600)'])
    expect(calls.filter((c) => c === 'setTransform(2,0,0,2,0,0)')).toHaveLength(2)
    expect(calls.filter((c) => c === 'save()')).toHaveLength(2)
    expect(calls.filter((c) => c === 'restore()')).toHaveLength(2)
  })

  // What each kind draws, its box at zoom 2 (10, 20, 30 × 40 page units: 20, 40, 60 × 80 px).
  it.each<[string, Partial<AnnotationRecord>, Record<string, boolean>, string[]]>([
    [
      'a highlight fills its box faintly',
      { type: 'highlight' },
      {},
      ['fillRect(20,40,60,80) #2196F3 0.4'],
    ],
    [
      'an underline is a 2 px line under its box',
      { type: 'underline' },
      {},
      ['fillRect(20,120,60,2) #2196F3 1'],
    ],
    [
      'a strike-through crosses two thirds of its ascent',
      { type: 'strikethrough', textAscent: 30 },
      {},
      ['fillRect(20,79,60,2) #2196F3 1'],
    ],
    [
      'a rectangle is filled at 70% inside a 2 px border',
      {},
      {},
      ['rect(20,40,60,80)', 'fill() #2196F3 0.7', 'rect(21,41,58,78)', 'stroke #2196F3 2 1'],
    ],
    [
      'an outlined rectangle is a ring outside its box',
      {},
      { outline: true },
      ['rect(19,39,62,82)', 'stroke #2196F3 2 1'],
    ],
    [
      'a white cover is filled whole',
      { color: '#FFFFFF' },
      { cover: true },
      ['rect(20,40,60,80)', 'fill() #FFFFFF 1'],
    ],
    [
      'a circle is an ellipse in its box',
      { type: 'circle' },
      {},
      [
        'ellipse(50,80,30,40,0,0,6.28)',
        'fill() #2196F3 0.7',
        'ellipse(50,80,29,39,0,0,6.28)',
        'stroke #2196F3 2 1',
      ],
    ],
    [
      'a redaction is black inside a red border, hatched faintly',
      { type: 'redaction' },
      {},
      [
        'fillRect(20,40,60,80) #ff0000 1',
        'fillRect(22,42,56,76) #000000 1',
        'clip()',
        'stroke #ff0000 1 0.3',
      ],
    ],
    [
      'a comment with a note is a faint box over a dotted line',
      { type: 'comment', content: 'n' },
      {},
      ['fillRect(20,40,60,80) #2196F3 0.5', 'fillRect(20,118,2,2) #d4a900 1'],
    ],
    [
      "a sticky note draws nothing (its icon is the comments')",
      { type: 'comment' },
      { sticky: true },
      [],
    ],
  ])('%s', (_name, over, classes, expected) => {
    const calls = paint([drawn(record(over), classes)], 2)
    const drawing = calls.filter((c) => /^(fillRect|fill|stroke|rect|ellipse|clip)\b/.test(c))
    for (const e of expected) expect(drawing).toContain(e)
    if (expected.length === 0) expect(drawing).toEqual([])
  })

  it('draws a stroke, an arrow and a measurement in page units at the zoom, their widths zoomed', () => {
    const stroke = record({
      type: 'freehand',
      strokeWidth: 3,
      points: [
        { x: 10, y: 60 },
        { x: 40, y: 20 },
      ],
    })
    const s = paint([drawn(stroke)], 2)
    expect(s).toEqual(
      expect.arrayContaining([
        'translate(20,40)',
        'scale(2,2)',
        'moveTo(0,40)',
        'lineTo(30,0)',
        'stroke #2196F3 3 1',
      ]),
    )
    const arrow = paint([drawn(record({ type: 'arrow' }))], 2)
    // The line to the box's far corner, then its head (a triangle at the end, turned along the line).
    expect(arrow).toEqual(
      expect.arrayContaining([
        'moveTo(0,0)',
        'lineTo(30,40)',
        'translate(30,40)',
        'rotate(0.93)',
        'scale(2,2)',
        'lineTo(1,0)',
      ]),
    )
    const area = record({
      type: 'measure',
      content: '12 m²',
      points: [
        { x: 10, y: 20 },
        { x: 40, y: 20 },
        { x: 40, y: 60 },
      ],
      measure: { kind: 'area', scale: { paper: 1, paperUnit: 'mm', real: 1, realUnit: 'm' } },
    })
    const m = paint([drawn(area)], 2)
    expect(m).toEqual(
      expect.arrayContaining(['moveTo(0,0)', 'lineTo(30,0)', 'lineTo(30,40)', 'closePath()']),
    )
    expect(m.some((c) => c.startsWith('fill()') && c.endsWith('0.15'))).toBe(true)
    expect(m.some((c) => c.startsWith('fillText(12 m²,'))).toBe(true)
  })

  it('draws a picture fitted whole in its box, at its opacity, once it is decoded', () => {
    const a = record({ type: 'image', opacity: 0.5, imageData: 'data:image/png;base64,AAAA' })
    const { g, calls } = recorder()
    const img = { width: 60, height: 20 } as unknown as CanvasImageSource
    paintMarks(g, [drawn(a)], { zoom: 1, ratio: 1, width: 600, height: 800 }, () => img)
    // 30 × 40 box: the 60 × 20 picture at half size, centred.
    expect(calls).toEqual(
      expect.arrayContaining(['translate(25,40)', 'drawImage([object Object],-15,-5,30,10)']),
    )
    const none = recorder()
    paintMarks(none.g, [drawn(a)], { zoom: 1, ratio: 1, width: 600, height: 800 }, () => null)
    expect(none.calls.some((c) => c.startsWith('drawImage'))).toBe(false)
  })
})

describe('what the pass draws and what it finds', () => {
  it.each<[string, Partial<AnnotationRecord>, Record<string, boolean>, boolean]>([
    ['a rectangle only shown', {}, {}, true],
    ['the selected one', {}, { selected: true }, false],
    ['the dragged one', {}, { dragging: true }, false],
    ['one the eraser would take', {}, { 'erase-hover': true }, false],
    ['a locked one', { locked: true }, {}, false],
    ['a text box', { type: 'text' }, {}, false],
    ['a link', { type: 'link' }, {}, false],
    ['a designed field', { type: 'formfield' }, {}, false],
    ['a stamp with no picture', { type: 'stamp' }, {}, false],
    [
      'a stamp with its picture',
      { type: 'stamp', imageData: 'data:image/png;base64,AAAA' },
      {},
      true,
    ],
  ])('%s: %s', (_n, over, classes, expected) => {
    expect(paintable(drawn(record(over), classes))).toBe(expected)
  })

  it('finds the topmost mark whose box holds the point, borders included', () => {
    const marks = [
      drawn(record({ id: 'under', x: 0, y: 0, width: 100, height: 100 })),
      drawn(record({ id: 'over', x: 50, y: 50, width: 100, height: 100 })),
    ]
    expect(markAt(marks, 60, 60)?.id).toBe('over')
    expect(markAt(marks, 10, 10)?.id).toBe('under')
    expect(markAt(marks, 150, 150)?.id).toBe('over')
    expect(markAt(marks, 151, 10)).toBeNull()
  })
})

describe('a page of many marks', () => {
  beforeEach(() => {
    document.body.innerHTML = ''
  })

  // PASS_FROM + 10 boxes of 20 × 20 on a grid 30 apart.
  function page(tool = 'select') {
    const pinia = createPinia()
    setActivePinia(pinia)
    const count = PASS_FROM + 10
    const annotations = Array.from({ length: count }, (_, i) =>
      record({ id: `m${i}`, x: (i % 10) * 30, y: Math.floor(i / 10) * 30, width: 20, height: 20 }),
    )
    const wrapper = mount(
      {
        template: '<div class="pdf-page-wrapper"><AnnotationLayer v-bind="$attrs" /></div>',
        components: { AnnotationLayer },
      },
      {
        attrs: {
          docId: 'd',
          page: {
            pageNumber: 1,
            originalPageIndex: 0,
            width: 600,
            height: 800,
            rotation: 0,
            annotations,
          } as unknown as PageRecord,
          width: 600,
          height: 800,
          zoom: 1,
          rotation: 0,
          tool,
          selectedId: null,
          markerPrefix: 'm',
          isFrozen: () => false,
          editingId: null,
          placeholder: '',
        },
        attachTo: document.body,
        global: { plugins: [pinia, createInterfaceI18n('en')] },
      },
    )
    const layer = wrapper.findComponent(AnnotationLayer)
    const at = (type: string, x: number, y: number, target: Element) =>
      target.dispatchEvent(
        new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, button: 0 }),
      )
    const elements = () =>
      wrapper.findAll('.annotation').map((e) => e.attributes('data-annotation-id'))
    const painted = () =>
      (wrapper.find('canvas.marks-pass').attributes('data-painted') ?? '').split(' ')
    return { wrapper, layer, at, elements, painted, count }
  }

  it('draws them in one pass; the one under the pointer becomes an element that takes the press', async () => {
    const { wrapper, layer, at, elements, painted, count } = page()
    expect(elements()).toEqual([])
    expect(painted()).toHaveLength(count)
    // Over m11 (30..50, 30..50).
    at('mousemove', 40, 40, wrapper.element)
    await wrapper.vm.$nextTick()
    expect(elements()).toEqual(['m11'])
    expect(painted()).not.toContain('rectangle:m11')
    expect(painted()).toHaveLength(count - 1)
    const el = wrapper.find('[data-annotation-id="m11"]')
    expect(el.classes()).toContain('movable')
    await el.trigger('click')
    expect(layer.emitted('select')).toEqual([['m11']])
    // Between marks: none is an element, every one is drawn again.
    at('mousemove', 55, 55, wrapper.element)
    await wrapper.vm.$nextTick()
    expect(elements()).toEqual([])
    expect(painted()).toHaveLength(count)
  })

  it('finds a drawn mark for a menu or a click that reaches the layer itself', async () => {
    const { wrapper, layer, at } = page('highlight')
    const el = wrapper.find('.annotation-layer').element
    at('contextmenu', 95, 5, el)
    expect(layer.emitted('menu')?.[0][1]).toMatchObject({ id: 'm3' })
    at('contextmenu', 25, 5, el)
    expect(layer.emitted('menu')).toHaveLength(1)
  })
})
