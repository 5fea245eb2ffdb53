import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'

const invoke = vi.fn(async (): Promise<unknown> => null)
vi.mock('../../ipc', () => ({ invoke: (...a: unknown[]) => invoke(...(a as [])), listen: vi.fn() }))

const { createInterfaceI18n } = await import('../../i18n')
const { default: MenuBar } = await import('./MenuBar.vue')
const { buildMenus } = await import('./menuModel')
const { useAppStore } = await import('../../store/app')
const { annotation } = await import('../../testing/records')
import type { DocumentRecord } from '../../document/records'
import type { MenuEntry, MenuItem } from './menuModel'

const i18n = createInterfaceI18n('en')
const translator = { t: i18n.global.t as never, te: i18n.global.te as never }

function doc(fields: Partial<DocumentRecord> = {}): DocumentRecord {
  return {
    id: crypto.randomUUID(),
    name: 'a.pdf',
    path: null,
    data: new Uint8Array([1]),
    pageCount: 1,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: [
      {
        pageNumber: 1,
        originalPageIndex: 0,
        width: 1,
        height: 1,
        rotation: 0,
        annotations: [],
        formFields: [],
      },
    ],
    outline: [],
    isXfa: false,
    ...fields,
  } as DocumentRecord
}

const items = (entries: MenuEntry[]) => entries.filter((e): e is MenuItem => e.type === 'item')
const byId = (entries: MenuEntry[], id: string) => items(entries).find((i) => i.id === id)!
const everything = () => true

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
})

describe('the menus', () => {
  it('with no document, enables only what needs none', () => {
    const menus = buildMenus({ store: useAppStore(), i18n: translator, handles: everything })
    const enabled = Object.values(menus).flatMap((m) =>
      items(m)
        .filter((i) => i.enabled)
        .map((i) => i.id),
    )
    expect(enabled).toEqual([
      'newBlank',
      'newFromImages',
      'open',
      'batchConvert',
      'officeLibrary',
      'officeSharing',
      'quit',
      'preferences',
      'sidebar',
      'toolSelect',
      'toolHighlight',
      'toolUnderline',
      'toolStrikethrough',
      'toolText',
      'toolFreehand',
      'toolRectangle',
      'toolCircle',
      'toolArrow',
      'toolEraser',
      'measureScale',
      'scanDocument',
      'manageSignatures',
      'diagnosticLog',
      'reportBug',
      'defaultApp',
      'checkForUpdates',
      'documentation',
      'aboutVellumo',
    ])
  })

  it('shows an entry whose feature is not there yet disabled, with the reason', () => {
    const store = useAppStore()
    store.openDocument(doc())
    const menus = buildMenus({
      store,
      i18n: translator,
      handles: (e) => e !== 'print',
      tools: (tool) => tool === 'select',
    })
    const later = { enabled: false, reason: 'Not available in this version yet' }
    expect(byId(menus.file, 'print')).toMatchObject(later)
    expect(byId(menus.tools, 'toolHighlight')).toMatchObject(later)
    expect(byId(menus.tools, 'measureArea')).toMatchObject(later)
    expect(byId(menus.file, 'save')).toMatchObject({ enabled: true, reason: undefined })
    expect(byId(menus.tools, 'toolSelect')).toMatchObject({ enabled: true, reason: undefined })
  })

  it('names the steps to undo and redo, and follows search, office and redaction state', () => {
    const store = useAppStore()
    let menus = buildMenus({ store, i18n: translator, handles: everything })
    expect(byId(menus.edit, 'undo')).toMatchObject({ label: 'Undo', enabled: false })
    const d = doc()
    store.openDocument(d)
    store.addAnnotation(d.id, annotation('highlight'))
    menus = buildMenus({ store, i18n: translator, handles: everything })
    expect(byId(menus.edit, 'undo')).toMatchObject({ label: 'Undo Add Highlight', enabled: true })
    expect(byId(menus.search, 'findNext').enabled).toBe(false)
    expect(byId(menus.file, 'documentHistory').enabled).toBe(false)
    expect(byId(menus.tools, 'removeRedactionMarks').enabled).toBe(false)
    store.setSearchResults([{ pageNumber: 1 } as never])
    store.addAnnotation(d.id, annotation('redaction', { id: 'r' }))
    store.openDocument(
      doc({
        shared: { docId: 'x', version: 1, office: 'O', folder: '', checkedOut: false } as never,
      }),
    )
    menus = buildMenus({ store, i18n: translator, handles: everything })
    expect(byId(menus.file, 'documentHistory').enabled).toBe(true)
    store.setActiveDocument(d.id)
    menus = buildMenus({ store, i18n: translator, handles: everything })
    expect(byId(menus.search, 'findNext').enabled).toBe(true)
    expect(byId(menus.tools, 'removeRedactionMarks').enabled).toBe(true)
  })

  it('drops Open Recent when the list is switched off', () => {
    const store = useAppStore()
    expect(
      buildMenus({ store, i18n: translator, handles: everything }).file.some(
        (e) => e.type === 'recent',
      ),
    ).toBe(true)
    store.setRecentFilesLimit(0)
    expect(
      buildMenus({ store, i18n: translator, handles: everything }).file.some(
        (e) => e.type === 'recent',
      ),
    ).toBe(false)
  })
})

describe('MenuBar', () => {
  let wrapper: VueWrapper
  function bar(handles: (e: string) => boolean = everything) {
    wrapper = mount(MenuBar, {
      props: { handles },
      attachTo: document.body,
      global: { plugins: [i18n] },
    }) as VueWrapper
    return wrapper
  }
  const title = (id: string) => wrapper.get(`[data-menu=${id}]`)
  afterEach(() => {
    wrapper?.unmount()
    document.body.innerHTML = ''
  })

  it('opens by a click, switches on hover only once active, and closes on the title or the shield', async () => {
    bar()
    await title('edit').trigger('mouseenter')
    expect(wrapper.find('[role=menu]').exists()).toBe(false)
    await title('file').trigger('click')
    expect(wrapper.find('[data-item=open]').exists()).toBe(true)
    await title('help').trigger('mouseenter')
    expect(wrapper.find('[data-item=aboutVellumo]').exists()).toBe(true)
    await title('help').trigger('click')
    expect(wrapper.find('[role=menu]').exists()).toBe(false)
    await title('view').trigger('click')
    await wrapper.get('[data-testid=menu-shield]').trigger('click')
    expect(wrapper.find('[role=menu]').exists()).toBe(false)
  })

  it("emits an item's event on the next turn after closing; a disabled item does nothing", async () => {
    vi.useFakeTimers()
    bar((e) => e !== 'batch')
    await title('help').trigger('click')
    await wrapper.get('[data-item=aboutVellumo]').trigger('click')
    expect(wrapper.find('[role=menu]').exists()).toBe(false)
    expect(wrapper.emitted('action')).toBeUndefined()
    vi.runAllTimers()
    expect(wrapper.emitted('action')).toEqual([['about']])
    await title('file').trigger('click')
    const batch = wrapper.get('[data-item=batchConvert]')
    expect(batch.attributes('title')).toBe('Not available in this version yet')
    expect(batch.text()).toContain('Not available in this version yet')
    await batch.trigger('click')
    vi.runAllTimers()
    expect(wrapper.emitted('action')).toHaveLength(1)
    vi.useRealTimers()
  })

  it('lists recent files, opens one and clears the list', async () => {
    vi.useFakeTimers()
    const store = useAppStore()
    store.addToRecentFiles('/home/u/a.pdf', 'a.pdf')
    bar()
    await title('file').trigger('click')
    await wrapper.get('[data-item=openRecent]').trigger('mouseenter')
    await wrapper.get('.recent-menu button[title="/home/u/a.pdf"]').trigger('click')
    vi.runAllTimers()
    expect(wrapper.emitted('action')).toEqual([['open-recent', '/home/u/a.pdf']])
    await title('file').trigger('click')
    await wrapper.get('[data-item=openRecent]').trigger('mouseenter')
    await wrapper.get('[data-item=clearRecentFiles]').trigger('click')
    vi.runAllTimers()
    await flushPromises()
    await title('file').trigger('click')
    await wrapper.get('[data-item=openRecent]').trigger('mouseenter')
    expect(wrapper.get('.recent-menu').text()).toBe('No recent files')
    vi.useRealTimers()
  })

  it('sets tools with a check mark and toggles the sidebar at once, leaving its menu open', async () => {
    vi.useFakeTimers()
    const store = useAppStore()
    bar()
    await title('tools').trigger('click')
    expect(wrapper.get('[data-item=toolSelect] .menu-check').text()).toBe('✓')
    await wrapper.get('[data-item=toolFreehand]').trigger('click')
    vi.runAllTimers()
    expect(store.currentTool).toBe('freehand')
    await title('view').trigger('click')
    await wrapper.get('[data-item=sidebar]').trigger('click')
    expect(store.sidebarVisible).toBe(false)
    expect(wrapper.get('[data-item=sidebar]').text()).toContain('Show Sidebar')
    vi.useRealTimers()
  })
})
