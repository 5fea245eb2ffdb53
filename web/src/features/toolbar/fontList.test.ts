import { afterEach, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createInterfaceI18n } from '../../i18n'
import { useAppStore } from '../../store/app'
import { PROBE_TEXT } from './fonts'
import Toolbar from './Toolbar.vue'

afterEach(() => vi.restoreAllMocks())

// Measuring the installed families holds the page's thread for a few hundred
// milliseconds: the toolbar, mounted with the first document, must not do it
// while that document opens, nor again for every document after.
it('measures the installed families when the font list is first shown, once a run', async () => {
  const measured: string[] = []
  const surface = {
    font: '',
    measureText(text: string) {
      measured.push(this.font)
      expect(text).toBe(PROBE_TEXT)
      return { width: this.font.includes('Liberation Serif') ? 410 : 500 }
    },
  }
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(surface as never)
  const mountWithDocument = async () => {
    setActivePinia(createPinia())
    const store = useAppStore()
    store.openDocument({
      id: 'd',
      name: 'a.pdf',
      data: new Uint8Array([1]),
      pageCount: 1,
      currentPage: 1,
      zoom: 1,
      pages: [],
    } as never)
    const w = mount(Toolbar, { global: { plugins: [createInterfaceI18n('en')] } })
    await flushPromises()
    await new Promise((r) => setTimeout(r, 10))
    return { w, store }
  }

  const first = await mountWithDocument()
  expect(measured).toEqual([])
  first.store.setTool('text')
  await flushPromises()
  const offered = first.w.findAll('.font-family option').map((o) => o.text())
  expect(offered).toEqual(['Liberation Serif'])
  expect(measured.length).toBeGreaterThan(0)
  first.w.unmount()

  const count = measured.length
  const second = await mountWithDocument()
  second.store.setTool('text')
  await flushPromises()
  expect(second.w.findAll('.font-family option').map((o) => o.text())).toEqual(['Liberation Serif'])
  expect(measured).toHaveLength(count)
  second.w.unmount()
})
