import { describe, expect, it } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import type { AnnotationRecord } from '../../document/records'
import { useEraserHover } from '../../viewer/annotations/useEraserHover'
import './viewer'

const box = (id: string, x: number, y: number, over: Partial<AnnotationRecord> = {}) =>
  ({
    id,
    type: 'rectangle',
    pageNumber: 1,
    x,
    y,
    width: 100,
    height: 50,
    ...over,
  }) as AnnotationRecord

function setUp(records: AnnotationRecord[], rotation = 0) {
  const page = document.createElement('div')
  const layer = document.createElement('div')
  layer.getBoundingClientRect = () => ({ left: 0, top: 0 }) as DOMRect
  page.appendChild(layer)
  const tool = ref('eraser')
  const scope = effectScope()
  const e = scope.run(() =>
    useEraserHover({
      layer: ref(layer),
      tool: () => tool.value,
      annotations: () => records,
      zoom: () => 2,
      rotation: () => rotation,
      size: () => ({ W: 600, H: 800 }),
      isFrozen: (a) => a.locked === true,
    }),
  )!
  const move = (x: number, y: number) =>
    page.dispatchEvent(new MouseEvent('mousemove', { clientX: x, clientY: y }))
  const hovered = () => [...e.eraseHover.value].sort()
  return { e, tool, page, move, hovered, stop: () => scope.stop() }
}

describe('the eraser look', () => {
  it('follows the pointer on the page at the zoom, never marking a frozen record', () => {
    const v = setUp([box('a', 100, 100), box('b', 150, 120), box('c', 150, 120, { locked: true })])
    // Page point (160, 125): inside both a and b.
    v.move(320, 250)
    expect(v.hovered()).toEqual(['a', 'b'])
    v.move(20, 20)
    expect(v.hovered()).toEqual([])
    v.move(320, 250)
    v.page.dispatchEvent(new MouseEvent('mouseleave'))
    expect(v.hovered()).toEqual([])
    v.stop()
  })

  it('reads the pointer on a turned page in the unturned page', () => {
    // Turned a quarter: page point (120, 120) is shown at (800 - 120, 120).
    const v = setUp([box('a', 100, 100)], 90)
    v.move(2 * 680, 2 * 120)
    expect(v.hovered()).toEqual(['a'])
    v.move(2 * 120, 2 * 120)
    expect(v.hovered()).toEqual([])
    v.stop()
  })

  it('stops following once another tool is taken, or the layer goes', async () => {
    const v = setUp([box('a', 100, 100)])
    v.move(240, 240)
    expect(v.hovered()).toEqual(['a'])
    v.tool.value = 'select'
    await nextTick()
    expect(v.hovered()).toEqual([])
    v.move(240, 240)
    expect(v.hovered()).toEqual([])
    v.tool.value = 'eraser'
    await nextTick()
    v.e.dispose()
    v.move(240, 240)
    expect(v.hovered()).toEqual([])
    v.stop()
  })
})
