import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import type { AnnotationRecord } from '../../document/records'
import MarkDrawing from './MarkDrawing.vue'
import type { Drawn } from './useDrawnMarks'

function drawn(over: Partial<AnnotationRecord>, more: Partial<Drawn> = {}): Drawn {
  const a = { id: 't', type: 'text', x: 0, y: 0, width: 100, height: 40, ...over }
  return {
    a: a as AnnotationRecord,
    style: {},
    classes: {},
    box: { x: 0, y: 0, width: 100, height: 40 },
    ...more,
  }
}

const draw = (d: Drawn, editing = false) =>
  mount(
    {
      template: '<div class="box"><MarkDrawing v-bind="$attrs" /></div>',
      components: { MarkDrawing },
    },
    { attrs: { d, editing, placeholder: 'Type here', markerPrefix: 'v' } },
  )

describe("a mark's drawing", () => {
  it('shows a text box as text, never as markup', () => {
    const w = draw(drawn({ content: '<b>bold</b>' }))
    expect(w.find('.text-annotation-content').text()).toBe('<b>bold</b>')
    expect(w.find('b').exists()).toBe(false)
    expect(w.find('.text-annotation-editor').exists()).toBe(false)
  })

  it("hands the open editor's keys, paste and leaving to the layer, its presses to no one", async () => {
    const w = draw(drawn({}), true)
    const inner = w.findComponent(MarkDrawing)
    const editor = w.find('.text-annotation-editor')
    expect(editor.attributes('data-placeholder')).toBe('Type here')
    await editor.trigger('keydown', { key: 'a' })
    await editor.trigger('paste')
    await editor.trigger('blur')
    expect(Object.keys(inner.emitted()).filter((k) => k.startsWith('editor'))).toEqual([
      'editorKey',
      'editorPaste',
      'editorBlur',
    ])
    let reached = 0
    w.find('.box').element.addEventListener('mousedown', () => reached++)
    await editor.trigger('mousedown')
    expect(reached).toBe(0)
  })

  it('names the hatching and arrow markers after the viewer', () => {
    const hatch = draw(drawn({ type: 'redaction' }))
    expect(hatch.find('pattern').attributes('id')).toBe('v-hatch')
    const arrow = draw(
      drawn({ type: 'arrow' }, { arrow: { x1: 0, y1: 0, x2: 10, y2: 10, marker: 'v-0-2' } }),
    )
    expect(arrow.find('marker').attributes('id')).toBe('v-0-2')
    expect(arrow.find('line').attributes('marker-end')).toBe('url(#v-0-2)')
  })
})
