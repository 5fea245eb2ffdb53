import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createInterfaceI18n } from '../../i18n'
import { useAppStore } from '../../store/app'
import Toolbar from './Toolbar.vue'

let w: VueWrapper | null = null
beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  const store = useAppStore()
  store.openDocument({
    id: 'd',
    name: 'a.pdf',
    path: null,
    data: new Uint8Array([1]),
    pageCount: 1,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: [],
    outline: [],
    isXfa: false,
  } as never)
})
afterEach(() => w?.unmount())

describe('Toolbar', () => {
  it('names every button, disables tools not in this version, marks the current one', async () => {
    w = mount(Toolbar, { global: { plugins: [createInterfaceI18n('en')] } })
    const buttons = w.findAll('button')
    expect(buttons.every((b) => (b.attributes('aria-label') ?? '').length > 0)).toBe(true)
    const select = w.find('[data-tool=select]')
    expect(select.classes()).toContain('primary')
    expect(select.attributes('disabled')).toBeUndefined()
    const highlight = w.find('[data-tool=highlight]')
    expect(highlight.attributes('disabled')).toBeDefined()
    expect(highlight.attributes('aria-label')).toBe(
      'Highlight — Not available yet in this version of Vellumo.',
    )
    // A one-page document cannot lose its page.
    expect(w.find('[aria-label="Delete Page"]').attributes('disabled')).toBeDefined()
  })

  it('sends colours to the text colour while a text tool is current, and shows the lists per tool', async () => {
    const store = useAppStore()
    w = mount(Toolbar, { global: { plugins: [createInterfaceI18n('en')] } })
    store.setTool('text')
    await w.vm.$nextTick()
    expect(w.find('.font-family').exists()).toBe(true)
    expect(w.find('.stroke-width').exists()).toBe(false)
    await w.find('[aria-label=Color]').trigger('click')
    await w.find('[aria-label="#2196F3"]').trigger('click')
    expect(store.toolSettings.textColor).toBe('#2196F3')
    expect(store.toolSettings.color).not.toBe('#2196F3')
    store.setTool('rectangle')
    await w.vm.$nextTick()
    await w.find('[aria-label=Color]').trigger('click')
    expect(w.find('.fill-button').text()).toBe('Solid')
    await w.find('.fill-button').trigger('click')
    expect(store.toolSettings.fillStyle).toBe('outline')
    store.setTool('arrow')
    await w.vm.$nextTick()
    expect(w.find('.stroke-width').exists()).toBe(true)
    expect(w.find('.font-family').exists()).toBe(false)
  })
})
