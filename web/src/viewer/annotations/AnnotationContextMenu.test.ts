import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import type { AnnotationRecord } from '../../document/records'
import { createInterfaceI18n } from '../../i18n'
import AnnotationContextMenu from './AnnotationContextMenu.vue'
import { MENU_FONTS, MENU_SIZES } from './annotationActions'

function menu(over: Partial<AnnotationRecord>, frozen = false) {
  const annotation = {
    id: 'a',
    type: 'text',
    pageNumber: 1,
    x: 0,
    y: 0,
    width: 10,
    height: 10,
    color: '#000000',
    opacity: 1,
    ...over,
  } as AnnotationRecord
  return mount(AnnotationContextMenu, {
    props: { x: 10, y: 10, annotation, frozen, canPaste: false },
    global: { plugins: [createInterfaceI18n('en')] },
  })
}

describe('the annotation menu of a text box', () => {
  it('offers every family in its own face and every size, the current ones marked', async () => {
    const w = menu({ fontFamily: 'Georgia', fontSize: 18 })
    w.find('[data-action=font]').element.parentElement!.dispatchEvent(new MouseEvent('mouseenter'))
    await w.vm.$nextTick()
    const fonts = w.findAll('[data-font]')
    expect(fonts.map((f) => f.text())).toEqual([...MENU_FONTS])
    expect(fonts.map((f) => (f.element as HTMLElement).style.fontFamily.replace(/"/g, ''))).toEqual(
      [...MENU_FONTS],
    )
    expect(w.findAll('[data-font].current').map((f) => f.text())).toEqual(['Georgia'])
    await fonts[4].trigger('click')
    // Opening the size submenu closes the font submenu.
    w.find('[data-action=size]').element.parentElement!.dispatchEvent(new MouseEvent('mouseenter'))
    await w.vm.$nextTick()
    expect(w.findAll('[data-font]')).toHaveLength(0)
    const sizes = w.findAll('[data-size]')
    expect(sizes.map((s) => s.text())).toEqual(MENU_SIZES.map((n) => `${n}px`))
    expect(w.findAll('[data-size].current').map((s) => s.text())).toEqual(['18px'])
    await sizes[7].trigger('click')
    expect(w.emitted('font')).toEqual([['Courier New']])
    expect(w.emitted('size')).toEqual([[24]])
  })

  it('marks Arial and 14 for a box without its own, and offers neither for other kinds', async () => {
    const w = menu({})
    w.find('[data-action=size]').element.parentElement!.dispatchEvent(new MouseEvent('mouseenter'))
    await w.vm.$nextTick()
    expect(w.findAll('[data-size].current').map((s) => s.text())).toEqual(['14px'])
    const box = menu({ type: 'rectangle' })
    expect(box.find('[data-action=font]').exists()).toBe(false)
    expect(box.find('[data-action=size]').exists()).toBe(false)
  })

  it('disables font and size for a frozen box and opens neither', async () => {
    const w = menu({}, true)
    expect(w.find('[data-action=font]').attributes('disabled')).toBeDefined()
    expect(w.find('[data-action=size]').attributes('disabled')).toBeDefined()
    w.find('[data-action=size]').element.parentElement!.dispatchEvent(new MouseEvent('mouseenter'))
    await w.vm.$nextTick()
    expect(w.findAll('[data-size]')).toHaveLength(0)
  })
})
