import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'

const invoke = vi.fn(async (): Promise<unknown> => null)
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: (...a: unknown[]) => invoke(...(a as [])),
  listen: vi.fn(),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { default: MenuBar } = await import('./MenuBar.vue')
const { buildMenus, MENUS } = await import('./menuModel')
const { mnemonics, menuForKey, shortcutText } = await import('./menuKeyboard')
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

describe('access letters', () => {
  it.each([
    ['en', ['File', 'Edit', 'View', 'Search', 'Tools', 'Help'], 'f e v s t h'],
    ['de', ['Datei', 'Bearbeiten', 'Ansicht', 'Suchen', 'Werkzeuge', 'Hilfe'], 'd b a s w h'],
    // A letter taken by an earlier menu passes to the next free one.
    ['fr', ['Fichier', 'Édition', 'Affichage', 'Rechercher', 'Outils', 'Aide'], 'f é a r o i'],
    ['el', ['Αρχείο', 'Επεξεργασία', 'Προβολή', 'Αναζήτηση', 'Εργαλεία', 'Βοήθεια'], 'f e v s t h'],
    ['ja', ['ファイル', '編集', '表示', '検索', 'ツール', 'ヘルプ'], 'f e v s t h'],
  ])('%s', (_, names, letters) => {
    const titles = Object.fromEntries(MENUS.map((id, i) => [id, names[i]])) as never
    const marks = mnemonics(titles, MENUS)
    expect(MENUS.map((id) => marks[id].letter).join(' ')).toBe(letters)
    // Alt and the letter's key opens the menu; a script without Latin keys uses the key's place.
    MENUS.forEach((id, i) => {
      const latin = marks[id].letter.normalize('NFD')[0]
      expect(menuForKey(marks, latin, `Key${latin.toUpperCase()}`)).toBe(id)
      expect(marks[id].index).toBe(names[i].toLowerCase().indexOf(marks[id].letter))
    })
  })
  it('a key no menu answers to opens none', () => {
    const titles = {
      file: 'File',
      edit: 'Edit',
      view: 'View',
      search: 'Search',
      tools: 'Tools',
      help: 'Help',
    }
    expect(menuForKey(mnemonics(titles, MENUS), 'q', 'KeyQ')).toBeNull()
  })
})

describe('the menu bar from the keyboard', () => {
  let wrapper: VueWrapper
  let before: HTMLInputElement
  function key(k: string, extra: KeyboardEventInit = {}) {
    const target = (document.activeElement ?? document.body) as HTMLElement
    target.dispatchEvent(
      new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...extra }),
    )
  }
  const focused = () => (document.activeElement as HTMLElement | null)?.dataset.item
  beforeEach(() => {
    before = document.createElement('input')
    document.body.appendChild(before)
    before.focus()
    wrapper = mount(MenuBar, {
      props: { handles: (e: string) => e !== 'batch' },
      attachTo: document.body,
      global: { plugins: [i18n] },
    }) as VueWrapper
  })
  afterEach(() => {
    wrapper.unmount()
    document.body.innerHTML = ''
    vi.useRealTimers()
  })

  it('F10 opens File at its first entry; arrows move, wrap and cross menus; Escape gives the focus back', async () => {
    expect(wrapper.get('[role=menubar]').attributes('aria-label')).toBe('Menu bar')
    key('F10')
    await flushPromises()
    expect(wrapper.get('[data-menu=file]').attributes('aria-expanded')).toBe('true')
    expect(focused()).toBe('newBlank')
    key('ArrowDown')
    expect(focused()).toBe('newFromImages')
    key('ArrowUp')
    key('ArrowUp')
    expect(focused()).toBe('quit')
    key('Home')
    expect(focused()).toBe('newBlank')
    key('ArrowRight')
    await flushPromises()
    expect(wrapper.get('[data-menu=edit]').attributes('aria-expanded')).toBe('true')
    expect(focused()).toBe('undo')
    key('ArrowLeft')
    key('ArrowLeft')
    await flushPromises()
    expect(focused()).toBe('diagnosticLog')
    key('Escape')
    await flushPromises()
    expect(wrapper.find('[role=menu]').exists()).toBe(false)
    expect(document.activeElement).toBe(before)
  })

  it('Alt and a letter open that menu; Enter chooses and gives the focus back first', async () => {
    vi.useFakeTimers()
    key('v', { altKey: true, code: 'KeyV' })
    await flushPromises()
    expect(wrapper.get('[data-menu=view]').attributes('aria-expanded')).toBe('true')
    expect(focused()).toBe('zoomIn')
    key('h', { altKey: true, code: 'KeyH' })
    await flushPromises()
    expect(focused()).toBe('diagnosticLog')
    key('End')
    key('Enter')
    await flushPromises()
    expect(wrapper.find('[role=menu]').exists()).toBe(false)
    expect(document.activeElement).toBe(before)
    vi.runAllTimers()
    expect(wrapper.emitted('action')).toEqual([['about']])
  })

  it('visits disabled entries, tells why, and does not choose them', async () => {
    vi.useFakeTimers()
    key('F10')
    await flushPromises()
    const save = wrapper.get('[data-item=save]')
    expect(save.attributes()).toMatchObject({
      role: 'menuitem',
      'aria-disabled': 'true',
      'aria-description': 'Open a document first',
    })
    const batch = wrapper.get('[data-item=batchConvert]')
    expect(batch.attributes('aria-description')).toBe('Not available in this version yet')
    ;(save.element as HTMLElement).focus()
    key('Enter')
    vi.runAllTimers()
    expect(wrapper.emitted('action')).toBeUndefined()
    expect(wrapper.find('[role=menu]').exists()).toBe(true)
  })

  it('enters the recent-files submenu with Right and leaves it with Left', async () => {
    useAppStore().addToRecentFiles('/home/u/a.pdf', 'a.pdf')
    await flushPromises()
    key('F10')
    await flushPromises()
    key('ArrowDown')
    key('ArrowDown')
    key('ArrowDown')
    expect(focused()).toBe('openRecent')
    key('ArrowRight')
    await flushPromises()
    expect((document.activeElement as HTMLElement).title).toBe('/home/u/a.pdf')
    key('ArrowDown')
    expect(focused()).toBe('clearRecentFiles')
    key('ArrowLeft')
    await flushPromises()
    expect(focused()).toBe('openRecent')
    expect(wrapper.find('.recent-menu').exists()).toBe(false)
  })
})

describe('Help → Documentation', () => {
  it('opens the help pages, or says no browser started and gives the address', async () => {
    const { openDocumentation } = await import('./documentation')
    const { DOCUMENTATION_URL } = await import('../../product')
    const told: string[][] = []
    const opened: string[] = []
    await openDocumentation(
      async (url) => void opened.push(url),
      (...a) => told.push(a),
    )
    expect(opened).toEqual([DOCUMENTATION_URL])
    expect(told).toEqual([])
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => {})
    await openDocumentation(
      async () => {
        throw new Error('Operation not supported')
      },
      (...a) => told.push(a),
    )
    quiet.mockRestore()
    expect(told).toHaveLength(1)
    expect(told[0][1]).toBe('Documentation')
    expect(told[0][0]).toContain('No web browser could be started')
    expect(told[0][0]).toContain(DOCUMENTATION_URL)
  })
})

describe('key names in the interface language', () => {
  const german = { Ctrl: 'Strg', Shift: 'Umschalt', Alt: 'Alt', Del: 'Entf' }
  it.each([
    ['Ctrl+O', 'Strg+O'],
    ['Ctrl+Shift+G', 'Strg+Umschalt+G'],
    ['Ctrl++', 'Strg++'],
    ['Del', 'Entf'],
    ['F9', 'F9'],
    ['Ctrl+Tab', 'Strg+Tab'],
  ])('%s reads %s', (shortcut, shown) => {
    expect(shortcutText(shortcut, german)).toBe(shown)
  })

  it('the German menus show "Strg" and "Entf"; F10 opens no menu behind a modal dialog', async () => {
    setActivePinia(createPinia())
    const wrapper = mount(MenuBar, {
      props: { handles: () => true },
      attachTo: document.body,
      global: { plugins: [createInterfaceI18n('de')] },
    })
    await wrapper.get('[data-menu=file]').trigger('click')
    expect(wrapper.get('[data-item=open] .menu-shortcut').text()).toBe('Strg+O')
    await wrapper.get('[data-menu=file]').trigger('click')
    const dialog = document.createElement('div')
    dialog.setAttribute('role', 'dialog')
    dialog.setAttribute('aria-modal', 'true')
    document.body.append(dialog)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F10', bubbles: true }))
    await flushPromises()
    expect(wrapper.find('[role=menu]').exists()).toBe(false)
    dialog.remove()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F10', bubbles: true }))
    await flushPromises()
    expect(wrapper.find('[role=menu]').exists()).toBe(true)
    wrapper.unmount()
    document.body.innerHTML = ''
  })
})
