import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { AnnotationRecord } from '../../document/records'
import * as actions from '../../app/actions'
import { layer, record } from './layerTesting'

beforeEach(() => {
  document.body.innerHTML = ''
})

describe('held annotations', () => {
  it('carry the held look and a badge naming the holder; a click asks the store to refuse', async () => {
    const { wrapper, store, el } = layer([record({ id: 'box' }), record({ id: 'free', x: 300 })])
    store.heldBy = { d: { box: 'Ann Example' } }
    await wrapper.vm.$nextTick()
    expect(el('box').classes()).toContain('held')
    expect(el('box').classes()).not.toContain('movable')
    const badge = el('box').find('.held-badge')
    expect(badge.text()).toBe('Ann Example')
    expect(badge.attributes('title')).toBe('Ann Example is editing this right now.')
    expect(el('free').classes()).not.toContain('held')
    expect(el('free').find('.held-badge').exists()).toBe(false)
    await el('box').trigger('click')
    expect(store.heldRefusal?.name).toBe('Ann Example')
  })

  it('show the holder as text, never as markup', async () => {
    const { wrapper, store, el } = layer([record({ id: 'box' })])
    store.heldBy = { d: { box: '<img src=x onerror=alert(1)>' } }
    await wrapper.vm.$nextTick()
    expect(el('box').find('.held-badge img').exists()).toBe(false)
    expect(el('box').find('.held-badge').text()).toBe('<img src=x onerror=alert(1)>')
  })
})

describe('measurement and designed-field marks', () => {
  it('draws a distance as a line with two end ticks and its label', () => {
    const m = record({
      id: 'm',
      type: 'measure',
      x: 100,
      y: 200,
      width: 100,
      height: 1,
      color: '#1A5FD6',
      strokeWidth: 1.5,
      points: [
        { x: 100, y: 200 },
        { x: 200, y: 200 },
      ],
      measure: { kind: 'distance', scale: { paper: 1, paperUnit: 'mm', real: 1, realUnit: 'mm' } },
      content: '35.28 mm',
    })
    const { wrapper, el } = layer([m], { zoom: 2, width: 1200, height: 1600 })
    // Drawn in page units, scaled by the layer's zoom (one property for every mark).
    expect(wrapper.find('.annotation-layer').attributes('style')).toContain('--z: 2')
    const svg = el('m').find('svg.measure-svg')
    expect(svg.find('g.zoomed polyline').attributes('points')).toBe('0,0 100,0')
    expect(svg.find('polyline').attributes('stroke-width')).toBe('1.5')
    const ticks = svg
      .findAll('line')
      .map((l) => ['x1', 'y1', 'x2', 'y2'].map((k) => Number(l.attributes(k))))
    expect(ticks).toEqual([
      [0, -4, 0, 4],
      [100, -4, 100, 4],
    ])
    const label = el('m').find('.measure-label')
    expect(label.text()).toBe('35.28 mm')
    expect(label.attributes('style')).toContain('font-size: calc(var(--z) * 9px)')
    expect(label.attributes('style')).toContain('left: calc(var(--z) * 50px)')
  })

  it('draws an area closed and filled faintly', () => {
    const m = record({
      id: 'm',
      type: 'measure',
      x: 0,
      y: 0,
      width: 100,
      height: 100,
      points: [
        { x: 0, y: 0 },
        { x: 100, y: 0 },
        { x: 100, y: 100 },
      ],
      measure: { kind: 'area', scale: { paper: 1, paperUnit: 'mm', real: 1, realUnit: 'mm' } },
      content: '1,764.00 mm²',
    })
    const { el } = layer([m])
    const shape = el('m').find('polygon')
    expect(shape.attributes('fill-opacity')).toBe('0.15')
    expect(el('m').findAll('line')).toHaveLength(0)
  })

  it('draws a designed field with its kind, name and tab order; its edit button opens the properties', async () => {
    const run = vi.spyOn(actions, 'dispatchRegisteredAction').mockReturnValue(true)
    const f = record({
      id: 'f',
      type: 'formfield',
      color: '#1A73E8',
      fieldType: 'dropdown',
      fieldName: 'country',
      tabIndex: 3,
    })
    const radio = record({
      id: 'r',
      type: 'formfield',
      fieldType: 'radio',
      fieldName: 'g',
      exportValue: 'choice_2',
      x: 300,
    })
    const { el } = layer([f, radio], { selectedId: 'f' })
    expect(el('f').find('.formfield-content.formfield-dropdown').exists()).toBe(true)
    expect(el('f').find('.formfield-label').text()).toBe('▾ country')
    expect(el('f').find('.formfield-tab-badge').text()).toBe('3')
    expect(el('r').find('.formfield-checkbox-box.round').exists()).toBe(true)
    expect(el('r').find('.formfield-inline-label').text()).toBe('g = choice_2')
    expect(el('r').find('.formfield-edit-btn').exists()).toBe(false)
    await el('f').find('.formfield-edit-btn').trigger('click')
    await el('r').find('.formfield-content').trigger('dblclick')
    expect(run.mock.calls.map(([name, a]) => [name, (a as AnnotationRecord).id])).toEqual([
      ['edit-form-field', 'f'],
      ['edit-form-field', 'r'],
    ])
    run.mockRestore()
  })
})

describe('pictures on a turned page', () => {
  const png = 'data:image/png;base64,iVBORw0KGgo='
  it.each([
    ['image', 90],
    ['signature', 270],
    ['stamp', 90],
  ] as const)(
    'a %s turned %i° keeps its own size and fills its box once turned',
    (type, rotation) => {
      // 300 × 100 on the unturned page: 100 × 300 once the page is turned.
      const { el } = layer(
        [record({ id: 'p', type, x: 100, y: 100, width: 300, height: 100, imageData: png })],
        { rotation, width: 800, height: 600 },
      )
      const box = el('p').element as HTMLElement
      expect([box.style.width, box.style.height]).toEqual([
        'calc(var(--z) * 100px)',
        'calc(var(--z) * 300px)',
      ])
      const img = el('p').find('img.annotation-picture').element as HTMLElement
      expect([img.style.width, img.style.height]).toEqual([
        'calc(var(--z) * 300px)',
        'calc(var(--z) * 100px)',
      ])
      expect(img.style.transform).toContain(`rotate(${rotation}deg)`)
    },
  )

  it('an unturned page leaves the picture to fill its box', () => {
    const { el } = layer([record({ id: 'p', type: 'image', imageData: png })])
    const img = el('p').find('img.annotation-picture').element as HTMLElement
    expect([img.style.width, img.style.transform]).toEqual(['', ''])
  })
})

describe('marks on a turned page', () => {
  const picture = 'data:image/png;base64,iVBORw0KGgo='
  it('turns a picture and a text box typed upright with the page, at their own size', () => {
    const { el } = layer(
      [
        record({ id: 'p', type: 'stamp', width: 150, height: 40, imageData: picture }),
        record({ id: 't', type: 'text', width: 200, height: 24, content: 'Typed', turn: 0 }),
        record({ id: 'n', type: 'text', width: 24, height: 200, content: 'Here', turn: 90 }),
      ],
      { rotation: 90, width: 800, height: 600 },
    )
    const style = (s: string | undefined) => s?.replace(/\s+/g, ' ') ?? ''
    const img = style(el('p').find('img').attributes('style'))
    expect(img).toContain('width: calc(var(--z) * 150px)')
    expect(img).toContain('height: calc(var(--z) * 40px)')
    expect(img).toContain('rotate(90deg)')
    const typed = style(el('t').find('.text-annotation-content').attributes('style'))
    expect(typed).toContain('width: calc(var(--z) * 200px)')
    expect(typed).toContain('rotate(90deg)')
    // Typed on the page as it is now turned: upright, filling its box.
    const upright = style(el('n').find('.text-annotation-content').attributes('style'))
    expect(upright).not.toContain('rotate')
  })
})
