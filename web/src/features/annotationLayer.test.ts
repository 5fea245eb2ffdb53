import { beforeEach, describe, expect, it } from 'vitest'
import { layer, record } from '../viewer/annotations/layerTesting'
import './viewerFeatures'

// The annotation layer with the features that name its tools and erase.
beforeEach(() => {
  document.body.innerHTML = ''
})

describe('the layer', () => {
  it.each([
    ['measure-distance', 'tool-measure'],
    ['measure-calibrate', 'tool-measure'],
    ['eraser', 'tool-eraser'],
    ['select', 'tool-select'],
  ])('names the tool %s as %s', (tool, name) => {
    const { wrapper } = layer([], { tool })
    expect(wrapper.find('.annotation-layer').classes()).toContain(name)
  })
})

describe('the eraser', () => {
  it('marks what a press at the pointer would erase, never a frozen record', async () => {
    const stroke = record({
      id: 's',
      type: 'freehand',
      x: 100,
      y: 400,
      width: 200,
      height: 1,
      points: [
        { x: 100, y: 400 },
        { x: 300, y: 400 },
      ],
    })
    const { wrapper, store, el } = layer(
      [record({ id: 'box' }), record({ id: 'kept', x: 130 }), stroke],
      { tool: 'eraser' },
    )
    store.heldBy = { d: { kept: 'Ann' } }
    await wrapper.vm.$nextTick()
    expect(el('box').classes()).toContain('erasable')
    expect(el('kept').classes()).not.toContain('erasable')
    const page = wrapper.find('.pdf-page-wrapper').element as HTMLElement
    const move = async (x: number, y: number) => {
      page.dispatchEvent(new MouseEvent('mousemove', { clientX: x, clientY: y, bubbles: true }))
      await wrapper.vm.$nextTick()
    }
    // Within the eraser's reach of the box (10 units) but inside the held one.
    await move(140, 95)
    expect(el('box').classes()).toContain('erase-hover')
    expect(el('kept').classes()).not.toContain('erase-hover')
    // Over the stroke's box but away from its line: not hit.
    await move(200, 380)
    expect(el('s').classes()).not.toContain('erase-hover')
    await move(200, 405)
    expect(el('s').classes()).toContain('erase-hover')
    page.dispatchEvent(new MouseEvent('mouseleave'))
    await wrapper.vm.$nextTick()
    expect(wrapper.findAll('.erase-hover')).toHaveLength(0)
  })
})
