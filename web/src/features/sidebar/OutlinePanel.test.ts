import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createInterfaceI18n } from '../../i18n'
import type { DocumentRecord, OutlineItem } from '../../document/records'
import { useAppStore } from '../../store/app'
import OutlinePanel from './OutlinePanel.vue'

const asked = vi.hoisted(() => ({ answer: true, texts: [] as string[] }))
vi.mock('../../shell/messages', async (original) => ({
  ...(await original<typeof import('../../shell/messages')>()),
  askYesNo: async (text: string, options: { title: string }) => {
    asked.texts.push(`${options.title}: ${text}`)
    return asked.answer
  },
}))

const mark = (id: string, pageNumber: number, children: OutlineItem[] = []): OutlineItem => ({
  id,
  title: `Part ${id}`,
  pageNumber,
  children,
  expanded: true,
})

let w: VueWrapper | null = null
afterEach(() => w?.unmount())
beforeEach(() => {
  asked.answer = true
  asked.texts = []
})

async function open(outline: OutlineItem[], pageCount = 5) {
  setActivePinia(createPinia())
  const store = useAppStore()
  store.openDocument({
    id: 'd',
    name: 'a.pdf',
    path: null,
    data: null,
    pageCount,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: Array.from({ length: pageCount }, (_, i) => ({
      pageNumber: i + 1,
      originalPageIndex: i,
      width: 612,
      height: 792,
      rotation: 0,
      annotations: [],
      formFields: [],
    })),
    outline,
    isXfa: false,
  } as unknown as DocumentRecord)
  w = mount(OutlinePanel, {
    props: { document: store.activeDocument! },
    global: { plugins: [createInterfaceI18n('en')] },
    attachTo: document.body,
  })
  await flushPromises()
  return store
}

const row = (title: string) =>
  w!.findAll('.outline-row').find((r) => r.find('.outline-title').text() === title)!
const titles = (store: ReturnType<typeof useAppStore>) => {
  const out: string[] = []
  const walk = (items: OutlineItem[]) => items.forEach((i) => (out.push(i.id), walk(i.children)))
  walk(store.activeDocument!.outline)
  return out
}

describe('OutlinePanel', () => {
  it('folds and unfolds by button and keys without changing the document', async () => {
    const store = await open([mark('a', 1, [mark('a1', 2)])])
    await row('Part a').find('button.outline-fold').trigger('click')
    expect(w!.findAll('.outline-row')).toHaveLength(1)
    await row('Part a').find('.outline-title').trigger('keydown', { key: 'ArrowRight' })
    expect(w!.findAll('.outline-row')).toHaveLength(2)
    expect(store.activeDocument!.isModified).toBe(false)
    expect(store.canUndo).toBe(false)
  })

  it('asks before deleting a bookmark with bookmarks under it, not before a leaf', async () => {
    const store = await open([mark('a', 1, [mark('a1', 2)]), mark('b', 3)])
    asked.answer = false
    await row('Part a').find('.outline-title').trigger('keydown', { key: 'Delete' })
    await flushPromises()
    expect(asked.texts).toEqual(['Delete Bookmark: Delete “Part a” and the bookmarks under it?'])
    expect(titles(store)).toEqual(['a', 'a1', 'b'])
    asked.answer = true
    await row('Part a').find('button[aria-label=Delete]').trigger('click')
    await flushPromises()
    expect(titles(store)).toEqual(['b'])
    await row('Part b').find('.outline-title').trigger('keydown', { key: 'Backspace' })
    await flushPromises()
    expect(asked.texts).toHaveLength(2)
    expect(titles(store)).toEqual([])
    store.undo()
    expect(titles(store)).toEqual(['b'])
  })

  it('highlights the bookmark of the page being read', async () => {
    const store = await open([mark('a', 1, [mark('a1', 3)]), mark('b', 4)])
    const current = () =>
      w!.findAll('.outline-row.current').map((r) => r.find('.outline-title').text())
    expect(current()).toEqual(['Part a'])
    for (const [page, title] of [
      [2, 'Part a'],
      [3, 'Part a1'],
      [5, 'Part b'],
    ] as const) {
      store.setCurrentPage('d', page)
      await flushPromises()
      expect(current()).toEqual([title])
      expect(row(title).attributes('aria-current')).toBe('location')
    }
  })

  it('goes to the nearest page from a bookmark past the last page', async () => {
    const store = await open([mark('far', 12), mark('near', 2)])
    await row('Part far').find('.outline-title').trigger('click')
    expect(store.activeDocument!.currentPage).toBe(5)
    await row('Part near').find('.outline-title').trigger('keydown', { key: 'Enter' })
    expect(store.activeDocument!.currentPage).toBe(2)
  })
})
