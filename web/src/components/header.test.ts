import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'

vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { createInterfaceI18n } = await import('../i18n')
const { default: AppHeader } = await import('./AppHeader.vue')
const { default: TabBar } = await import('./TabBar.vue')
const { useAppStore } = await import('../store/app')
const { registerDocumentSearch } = await import('../app/documentSearch')
import type { DocumentRecord } from '../document/records'

function doc(id: string, name: string, extra: Partial<DocumentRecord> = {}): DocumentRecord {
  return {
    id,
    name,
    path: null,
    data: new Uint8Array([1]),
    pageCount: 9,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: [],
    outline: [],
    isXfa: false,
    ...extra,
  }
}

const plugins = () => [createInterfaceI18n('en')]

beforeEach(() => {
  setActivePinia(createPinia())
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
  registerDocumentSearch(null)
})

describe('header', () => {
  it('without a document: "Vellumo", Save disabled, no search field', () => {
    registerDocumentSearch(async () => [])
    const w = mount(AppHeader, { global: { plugins: plugins() } })
    expect(w.get('[data-testid=header-title]').text()).toBe('Vellumo')
    expect(w.get('[data-testid=header-save]').attributes('disabled')).toBeDefined()
    expect(w.find('.search-input').exists()).toBe(false)
    w.get('[data-testid=header-open]').trigger('click')
    expect(w.emitted('openFile')).toHaveLength(1)
  })

  it('searches 300 ms after typing stops, shows the counter and steps through hits', async () => {
    const hits = [{ pageNumber: 2 }, { pageNumber: 5 }, { pageNumber: 7 }]
    const search = vi.fn(async (_b: Uint8Array, q: string) => (q === 'none' ? [] : hits))
    registerDocumentSearch(search)
    const store = useAppStore()
    store.openDocument(doc('a', 'a.pdf', { path: '/x/a.pdf' }))
    const w = mount(AppHeader, { global: { plugins: plugins() } })
    expect(w.get('.title-group').attributes('title')).toBe('/x/a.pdf')
    const input = w.get('.search-input')
    await input.setValue('a')
    await input.setValue('ab')
    await vi.advanceTimersByTimeAsync(299)
    expect(search).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    await nextTick()
    expect(search).toHaveBeenCalledTimes(1)
    expect(w.get('.counter').text()).toBe('1/3')
    expect(store.activeDocument!.currentPage).toBe(2)
    await input.trigger('keydown', { key: 'Enter' })
    await input.trigger('keydown', { key: 'Enter' })
    await input.trigger('keydown', { key: 'Enter' })
    expect([store.currentSearchIndex, store.activeDocument!.currentPage]).toEqual([0, 2])
    await input.trigger('keydown', { key: 'Enter', shiftKey: true })
    expect([store.currentSearchIndex, store.activeDocument!.currentPage]).toEqual([2, 7])
    await input.setValue('none')
    await vi.advanceTimersByTimeAsync(300)
    await nextTick()
    expect(w.get('.counter').text()).toBe('0 results')
  })

  it('Enter starts the waiting search at once; a document whose text is all read is searched at each change', async () => {
    const hits = [{ pageNumber: 2 }, { pageNumber: 5 }]
    const search = vi.fn(async (_b: Uint8Array, _q: string) => hits)
    let read = false
    registerDocumentSearch(search, () => read)
    const store = useAppStore()
    store.openDocument(doc('a', 'a.pdf'))
    const w = mount(AppHeader, { global: { plugins: plugins() } })
    const input = w.get('.search-input')
    await input.setValue('ab')
    await input.trigger('keydown', { key: 'Enter' })
    await vi.advanceTimersByTimeAsync(0)
    expect(search).toHaveBeenCalledTimes(1)
    // The first Enter started the search instead of stepping; the next one steps.
    expect([store.currentSearchIndex, store.activeDocument!.currentPage]).toEqual([0, 2])
    await input.trigger('keydown', { key: 'Enter' })
    expect([store.currentSearchIndex, store.activeDocument!.currentPage]).toEqual([1, 5])
    // The timer the Enter forestalled searches nothing more.
    await vi.advanceTimersByTimeAsync(300)
    expect(search).toHaveBeenCalledTimes(1)
    read = true
    await input.setValue('abc')
    await vi.advanceTimersByTimeAsync(0)
    expect(search).toHaveBeenCalledTimes(2)
    expect(search.mock.calls[1][1]).toBe('abc')
    await vi.advanceTimersByTimeAsync(300)
    expect(search).toHaveBeenCalledTimes(2)
  })

  it('typing and deleting within 300 ms searches nothing; a late answer is dropped', async () => {
    let finish: (v: unknown) => void = () => {}
    registerDocumentSearch(() => new Promise((r) => (finish = r as never)))
    const store = useAppStore()
    store.openDocument(doc('a', 'a.pdf'))
    const w = mount(AppHeader, { global: { plugins: plugins() } })
    const input = w.get('.search-input')
    await input.setValue('ab')
    await vi.advanceTimersByTimeAsync(300)
    await input.setValue('')
    finish([{ pageNumber: 3 }])
    await vi.advanceTimersByTimeAsync(300)
    expect(store.searchResults).toEqual([])
    expect(w.find('.counter').exists()).toBe(false)
  })

  it("says that it searches until the hits are in, never the previous query's count", async () => {
    const finish: Array<(v: unknown) => void> = []
    registerDocumentSearch(() => new Promise((r) => finish.push(r as never)))
    const store = useAppStore()
    store.openDocument(doc('a', 'a.pdf'))
    const w = mount(AppHeader, { global: { plugins: plugins() } })
    const input = w.get('.search-input')
    await input.setValue('ab')
    expect(w.get('.counter').text()).toBe('Searching…')
    await vi.advanceTimersByTimeAsync(300)
    expect(w.get('.counter').text()).toBe('Searching…')
    finish[0]([{ pageNumber: 3 }, { pageNumber: 4 }])
    await vi.advanceTimersByTimeAsync(0)
    expect(w.get('.counter').text()).toBe('1/2')
    await input.setValue('abc')
    expect(w.get('.counter').text()).toBe('Searching…')
    expect(store.searchResults).toEqual([])
    await vi.advanceTimersByTimeAsync(300)
    finish[1]([])
    await vi.advanceTimersByTimeAsync(0)
    expect(w.get('.counter').text()).toBe('0 results')
  })

  it('shows hits as the search reports them, with how far it has read; a new query stops the old', async () => {
    type Call = {
      progress: Parameters<NonNullable<Parameters<typeof registerDocumentSearch>[0]>>[3]
      finish: (v: unknown) => void
    }
    const calls: Call[] = []
    registerDocumentSearch(
      (_b, _q, _p, progress) => new Promise((r) => calls.push({ progress, finish: r as never })),
    )
    const store = useAppStore()
    const pages = Array.from({ length: 9 }, (_, i) => ({ pageNumber: i + 1, originalPageIndex: i }))
    store.openDocument(
      doc('a', 'a.pdf', { pages: pages as DocumentRecord['pages'], currentPage: 5 }),
    )
    const w = mount(AppHeader, { global: { plugins: plugins() } })
    const input = w.get('.search-input')
    await input.setValue('ab')
    await vi.advanceTimersByTimeAsync(300)
    const first = calls[0].progress!
    expect(first.documentId).toBe('a')
    first.onUpdate!([], 1, 9)
    await nextTick()
    expect(w.get('.counter').text()).toBe('Searching…')
    expect(w.get('[data-testid=search-progress]').text()).toBe('page 1 of 9')
    // The first hit shows at once and its page becomes current.
    const hit = (page: number) => ({
      pageNumber: page,
      text: 'ab',
      x: 1,
      y: 2,
      width: 3,
      height: 4,
    })
    first.onUpdate!([hit(6)], 2, 9)
    await nextTick()
    expect(w.get('.counter').text()).toBe('1/1')
    expect(store.activeDocument!.currentPage).toBe(6)
    // Later hits keep the hit the user is on current.
    first.onUpdate!([hit(2), hit(6), hit(8)], 9, 9)
    await nextTick()
    expect(w.get('.counter').text()).toBe('2/3')
    expect(w.get('[data-testid=search-progress]').text()).toBe('page 9 of 9')
    // A new query stops the old one; the old one's late report changes nothing.
    await input.setValue('abc')
    expect(first.signal!.aborted).toBe(true)
    first.onUpdate!([hit(1)], 9, 9)
    await nextTick()
    expect(store.searchResults).toEqual([])
    expect(w.find('[data-testid=search-progress]').exists()).toBe(false)
    await vi.advanceTimersByTimeAsync(300)
    calls[1].finish([hit(3)])
    await vi.advanceTimersByTimeAsync(0)
    expect(w.get('.counter').text()).toBe('1/1')
    expect(w.find('[data-testid=search-progress]').exists()).toBe(false)
    // Closing the search stops it too.
    await input.setValue('abcd')
    await vi.advanceTimersByTimeAsync(300)
    await w.get('[aria-label="Clear search"]').trigger('click')
    expect(calls[2].progress!.signal!.aborted).toBe(true)
  })

  it('Escape and the clear button give the keyboard back to the document', async () => {
    registerDocumentSearch(async () => [])
    const store = useAppStore()
    store.openDocument(doc('a', 'a.pdf'))
    const w = mount(AppHeader, { global: { plugins: plugins() }, attachTo: document.body })
    const input = w.get('.search-input')
    ;(input.element as HTMLElement).focus()
    await input.setValue('x')
    await input.trigger('keydown', { key: 'Escape' })
    expect(store.searchQuery).toBe('')
    expect(document.activeElement).not.toBe(input.element)
    w.unmount()
  })

  it('a failed search shows "Error"; switching documents empties the query', async () => {
    registerDocumentSearch(async () => {
      throw new Error('bad')
    })
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const store = useAppStore()
    store.openDocument(doc('a', 'a.pdf'))
    store.openDocument(doc('b', 'b.pdf'))
    const w = mount(AppHeader, { global: { plugins: plugins() } })
    await w.get('.search-input').setValue('x')
    await vi.advanceTimersByTimeAsync(300)
    await nextTick()
    expect(w.get('.counter').text()).toBe('Error')
    store.setActiveDocument('a')
    await nextTick()
    expect(store.searchQuery).toBe('')
  })
})

describe('tab bar', () => {
  it('shortens titles, marks modified documents and closes the tab whose button was pressed', async () => {
    const store = useAppStore()
    store.openDocument(
      doc('a', 'ABCDEFGHIJKLMN' + 'xxxxxxx' + 'abcdefghijklmno.pdf', { path: '/p/a.pdf' }),
    )
    store.openDocument(doc('b', 'b.pdf', { isModified: true }))
    const w = mount(TabBar, { global: { plugins: plugins() } })
    const tabs = w.findAll('.gtk-tab')
    expect(tabs.map((t) => t.get('.tab-title').text())).toEqual([
      'ABCDEFGHIJKLMN…abcdefghijklmno.pdf',
      'b.pdf',
    ])
    expect(tabs[0].attributes('title')).toBe('/p/a.pdf')
    expect(tabs[1].find('[data-testid=modified-dot]').exists()).toBe(true)
    expect(tabs[1].classes()).toContain('active')
    await tabs[0].get('.close-btn').trigger('click')
    expect(w.emitted('closeTab')).toEqual([['a']])
    expect(store.activeDocument!.id).toBe('b')
    await tabs[0].trigger('click')
    expect(store.activeDocument!.id).toBe('a')
  })

  it('an office document checked out by someone else has a two-line tooltip', () => {
    const store = useAppStore()
    store.openDocument(
      doc('o', 'plan.pdf', {
        shared: { docId: '1', version: 2, office: 'Acme', folder: 'plans', checkedOut: false },
      }),
    )
    store.checkedOutBy = { o: 'Ann' }
    const w = mount(TabBar, { global: { plugins: plugins() } })
    expect(w.get('.gtk-tab').attributes('title')).toBe(
      'plans/plan.pdf in the Acme office library\nAnn is changing the pages. You can read this document until they save.',
    )
  })
})
