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

function openTwoPages() {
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
  return store
}

describe('Sidebar', () => {
  it('has a resize handle in grid view only, taken by pointer and keys, and remembers the width', async () => {
    localStorage.clear()
    const store = openTwoPages()
    const w = mount(Sidebar, {
      props: { document: store.activeDocument! },
      global: { plugins: [createInterfaceI18n('en')] },
      attachTo: document.body,
    })
    const width = () => (w.element as HTMLElement).style.width
    try {
      await flushPromises()
      expect(width()).toBe('200px')
      expect(w.find('.sidebar-resize-handle').exists()).toBe(false)
      store.setPageViewMode('grid')
      await flushPromises()
      expect(width()).toBe('300px')
      const handle = w.find('.sidebar-resize-handle')
      expect(handle.attributes('aria-label')).toBe('Resize the sidebar (arrow keys)')
      // Dragged 120 px to the left: 120 px wider, stored on release only.
      await handle.trigger('mousedown', { button: 0, clientX: 700 })
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: 580 }))
      await flushPromises()
      expect(width()).toBe('420px')
      expect(w.classes()).toContain('resizing')
      expect(store.sidebarWidth).toBe(200)
      window.dispatchEvent(new MouseEvent('mouseup', { clientX: 580 }))
      await flushPromises()
      expect(w.classes()).not.toContain('resizing')
      expect(store.sidebarWidth).toBe(420)
      expect(localStorage.getItem('vellumo-sidebar-width')).toBe('420')
      // The window (1024 px in the test page) bounds it at 0.6 of its width.
      await handle.trigger('mousedown', { button: 0, clientX: 700 })
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: 0 }))
      window.dispatchEvent(new MouseEvent('mouseup', { clientX: 0 }))
      await flushPromises()
      expect(width()).toBe(`${Math.floor(window.innerWidth * 0.6)}px`)
      await handle.trigger('keydown', { key: 'Home' })
      expect(width()).toBe('300px')
      await handle.trigger('keydown', { key: 'ArrowLeft', shiftKey: true })
      await handle.trigger('keydown', { key: 'ArrowLeft' })
      expect(width()).toBe('360px')
      expect(store.sidebarWidth).toBe(360)
      // Other tabs and list view are 200 px wide and have no handle.
      store.setSidebarTab('outline')
      await flushPromises()
      expect(width()).toBe('200px')
      expect(w.find('.sidebar-resize-handle').exists()).toBe(false)
    } finally {
      w.unmount()
    }
  })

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

  it.each([
    ['pages', '.page-thumbnail', 'Delete'],
    ['pages', '.page-thumbnail', 'Backspace'],
    ['outline', '.outline-title', 'Delete'],
    ['outline', '.outline-title', 'Backspace'],
    ['clipboard', '.clipboard-item-content', 'Delete'],
    ['clipboard', '.clipboard-item-content', 'Backspace'],
  ] as const)('the %s panel keeps %s on %s to itself', async (tab, entry, key) => {
    const store = openTwoPages()
    store.setOutline('d', [
      { id: 'b', title: 'Intro', pageNumber: 1, children: [], expanded: false },
    ])
    store.clearClipboard()
    store.addToClipboard({ type: 'text', content: 'copied', preview: 'copied' })
    store.setSidebarTab(tab)
    const reached = vi.fn()
    window.addEventListener('keydown', reached)
    const w = mount(Sidebar, {
      props: { document: store.activeDocument! },
      global: { plugins: [createInterfaceI18n('en')] },
      attachTo: document.body,
    })
    try {
      await flushPromises()
      await w.find(entry).trigger('keydown', { key })
      expect(reached).not.toHaveBeenCalled()
      const d = store.activeDocument!
      expect([d.pageCount, d.outline.length, store.clipboardItems.length]).toEqual(
        {
          pages: [1, 1, 1],
          outline: [2, 0, 1],
          clipboard: [2, 1, 0],
        }[tab],
      )
    } finally {
      window.removeEventListener('keydown', reached)
      w.unmount()
    }
  })
})
