import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createActionDispatcher, registerActions } from '../../app/actions'
import { createInterfaceI18n } from '../../i18n'
import type { DocumentRecord } from '../../document/records'
import { useAppStore } from '../../store/app'
import Sidebar from './Sidebar.vue'

afterEach(() => {
  document.body.innerHTML = ''
})

describe('Sidebar', () => {
  it("passes the page list's insert request on, and the hub opens Add Pages with that placement", async () => {
    setActivePinia(createPinia())
    const store = useAppStore()
    store.openDocument({
      id: 'd',
      name: 'a.pdf',
      path: null,
      data: null,
      pageCount: 2,
      currentPage: 1,
      zoom: 1,
      rotation: 0,
      isModified: false,
      pages: [0, 1].map((i) => ({
        pageNumber: i + 1,
        originalPageIndex: i,
        width: 612,
        height: 792,
        rotation: 0,
        annotations: [],
        formFields: [],
      })),
      outline: [],
      isXfa: false,
    } as unknown as DocumentRecord)
    store.setSidebarTab('pages')
    const addPages = vi.fn()
    const withdraw = registerActions({ 'add-pages': addPages })
    const hub = createActionDispatcher({ store, t: (k: string) => k } as never)
    const w = mount(Sidebar, {
      props: {
        document: store.activeDocument!,
        'onInsert-pages': (placement: string) => hub.dispatch('add-pages', placement),
      },
      global: { plugins: [createInterfaceI18n('en')] },
      attachTo: document.body,
    })
    try {
      await flushPromises()
      await w.findAll('.page-thumbnail')[1].trigger('contextmenu')
      const after = w
        .findAll('.page-menu [role=menuitem]')
        .find((b) => b.text().startsWith('Insert pages after'))!
      await after.trigger('click')
      expect(addPages.mock.calls).toEqual([['after']])
      expect(store.activeDocument!.currentPage).toBe(2)
    } finally {
      w.unmount()
      withdraw()
    }
  })
})
