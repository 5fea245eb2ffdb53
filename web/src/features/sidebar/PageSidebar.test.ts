import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, nextTick, shallowReactive } from 'vue'
import { createPinia, setActivePinia } from 'pinia'
import { createInterfaceI18n } from '../../i18n'
import type { DocumentRecord } from '../../document/records'
import { useAppStore } from '../../store/app'
import PageSidebar from './PageSidebar.vue'
import PageEntry from './PageEntry.vue'
import type { Thumbnail } from './thumbnails'

// The orders in which the sidebar hands its entries to the thumbnail maker.
const nearOrders = vi.hoisted(() => [] as number[][])
vi.mock('./thumbnails', async (original) => {
  const real = await original<typeof import('./thumbnails')>()
  class Recorded extends real.ThumbnailMaker {
    override setNear(indices: Iterable<number>): void {
      const list = [...indices]
      nearOrders.push(list)
      super.setNear(list)
    }
  }
  return { ...real, ThumbnailMaker: Recorded }
})

let w: VueWrapper | null = null
afterEach(() => {
  w?.unmount()
  document.body.innerHTML = ''
})

async function open(pageCount: number, marked = false) {
  setActivePinia(createPinia())
  const store = useAppStore()
  store.openDocument({
    id: 'd',
    name: 'a.pdf',
    path: null,
    // No bytes: no thumbnails are made in these tests.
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
      annotations: marked
        ? [
            {
              id: `r${i + 1}`,
              type: 'rectangle',
              pageNumber: i + 1,
              x: 10,
              y: 10,
              width: 5,
              height: 5,
            },
          ]
        : [],
      formFields: [],
    })),
    outline: [],
    isXfa: false,
  } as unknown as DocumentRecord)
  w = mount(PageSidebar, {
    props: { document: store.activeDocument! },
    global: { plugins: [createInterfaceI18n('en')] },
    attachTo: document.body,
  })
  await flushPromises()
  return store
}

const entries = () => w!.findAll('.page-thumbnail')
const order = (store: ReturnType<typeof useAppStore>) =>
  store.activeDocument!.pages.map((p) => p.originalPageIndex)

beforeEach(() => localStorage.clear())

describe('PageSidebar', () => {
  it('deletes the selected pages as one undo step', async () => {
    const store = await open(5)
    await entries()[1].trigger('click', { ctrlKey: true })
    await entries()[3].trigger('click', { ctrlKey: true })
    await entries()[4].trigger('click', { ctrlKey: true })
    expect(w!.text()).toContain('3 selected')
    await w!.find('.delete-selected').trigger('click')
    expect(order(store)).toEqual([0, 2])
    store.undo()
    expect(order(store)).toEqual([0, 1, 2, 3, 4])
  })

  it('undoing a deletion gives back the pages numbered as before, each with its marks', async () => {
    const store = await open(5, true)
    await entries()[1].trigger('click', { ctrlKey: true })
    await entries()[3].trigger('click', { ctrlKey: true })
    await w!.find('.delete-selected').trigger('click')
    const numbered = () =>
      store.activeDocument!.pages.map((p) => [
        p.pageNumber,
        ...p.annotations.map((a) => `${a.id}@${a.pageNumber}`),
      ])
    const whole = [1, 2, 3, 4, 5].map((n) => [n, `r${n}@${n}`])
    expect(numbered()).toEqual([
      [1, 'r1@1'],
      [2, 'r3@2'],
      [3, 'r5@3'],
    ])
    for (let round = 0; round < 2; round++) {
      store.undo()
      expect(numbered()).toEqual(whole)
      store.redo()
      expect(numbered()).toEqual([
        [1, 'r1@1'],
        [2, 'r3@2'],
        [3, 'r5@3'],
      ])
    }
    store.undo()
    await nextTick()
    expect(entries().map((e) => e.attributes('data-page-number'))).toEqual([
      '1',
      '2',
      '3',
      '4',
      '5',
    ])
  })

  it('never deletes every page, and a one-page document offers no delete', async () => {
    let store = await open(2)
    await entries()[0].trigger('click')
    await entries()[1].trigger('click', { shiftKey: true })
    expect((w!.find('.delete-selected').element as HTMLButtonElement).disabled).toBe(true)
    w!.unmount()
    store = await open(1)
    expect(w!.find('.thumbnail-actions .danger').exists()).toBe(false)
    expect(store.activeDocument!.pageCount).toBe(1)
  })

  it('takes arrow keys, Enter, Delete and the Menu key', async () => {
    const store = await open(3)
    const first = entries()[0]
    ;(first.element as HTMLElement).focus()
    await first.trigger('keydown', { key: 'ArrowDown' })
    expect(document.activeElement).toBe(entries()[1].element)
    await entries()[2].trigger('keydown', { key: 'Enter' })
    expect(store.activeDocument!.currentPage).toBe(3)
    await entries()[2].trigger('keydown', { key: 'ContextMenu' })
    expect(w!.find('.page-menu').exists()).toBe(true)
    await w!.find('.context-menu-overlay').trigger('click')
    await entries()[0].trigger('keydown', { key: 'Delete' })
    expect(order(store)).toEqual([1, 2])
  })

  it.each([
    ['before', 'Insert pages before page 3…'],
    ['after', 'Insert pages after page 3…'],
  ])(
    'the page menu asks for pages %s its page, which becomes the current page',
    async (placement, text) => {
      const store = await open(4)
      // A selection elsewhere: the menu acts on its own page.
      await entries()[0].trigger('click')
      await entries()[2].trigger('contextmenu')
      const item = w!.findAll('.page-menu [role=menuitem]').find((b) => b.text() === text)!
      expect(item.exists()).toBe(true)
      store.setCurrentPage('d', 1)
      await item.trigger('click')
      expect(w!.emitted('insert-pages')).toEqual([[placement]])
      expect(store.activeDocument!.currentPage).toBe(3)
      expect(w!.find('.page-menu').exists()).toBe(false)
      expect(order(store)).toEqual([0, 1, 2, 3])
    },
  )

  it('switches to a grid whose cell size the slider sets, held to its limits and remembered', async () => {
    localStorage.setItem('vellumo-grid-cell-size', '500')
    const store = await open(3)
    const list = () => w!.find('.page-list')
    expect(list().classes()).not.toContain('grid-view')
    expect(w!.find('.grid-size').exists()).toBe(false)
    const view = w!.find('.view-switch')
    expect(view.attributes('aria-label')).toBe('Switch to grid overview')
    await view.trigger('click')
    expect(store.pageViewMode).toBe('grid')
    expect(localStorage.getItem('vellumo-page-view-mode')).toBe('grid')
    expect(list().classes()).toContain('grid-view')
    // 500 was out of range: the default.
    expect((list().element as HTMLElement).style.getPropertyValue('--grid-cell-size')).toBe('120px')
    const slider = w!.find('.grid-size')
    expect(slider.attributes('aria-label')).toBe('Thumbnail size')
    expect([slider.attributes('min'), slider.attributes('max')]).toEqual(['80', '300'])
    for (const [value, kept] of [
      ['200', '200'],
      ['40', '80'],
      ['9000', '300'],
    ]) {
      await slider.setValue(value)
      expect(localStorage.getItem('vellumo-grid-cell-size')).toBe(kept)
      expect((list().element as HTMLElement).style.getPropertyValue('--grid-cell-size')).toBe(
        `${kept}px`,
      )
    }
    // A new sidebar starts from the remembered size and view.
    w!.unmount()
    w = mount(PageSidebar, {
      props: { document: store.activeDocument! },
      global: { plugins: [createInterfaceI18n('en')] },
      attachTo: document.body,
    })
    await flushPromises()
    expect((list().element as HTMLElement).style.getPropertyValue('--grid-cell-size')).toBe('300px')
    expect(w!.find('.view-switch').attributes('aria-label')).toBe('Switch to list view')
  })

  it('draws only the entries near the view of a long document, and follows jumps and the keys', async () => {
    const store = await open(1000)
    const shownPages = () => entries().map((e) => Number(e.attributes('data-page-number')))
    expect(entries().length).toBeGreaterThan(3)
    expect(entries().length).toBeLessThan(30)
    expect(shownPages()[0]).toBe(1)
    // The space keeps the whole list's height: a scroll bar for all 1,000 pages.
    const space = w!.find('.page-list-space').element as HTMLElement
    expect(parseFloat(space.style.height)).toBeGreaterThan(1000 * 200)
    // A jump far down draws the entries around the new page only.
    store.setCurrentPage('d', 500)
    await flushPromises()
    expect(shownPages()).toContain(500)
    expect(shownPages()).not.toContain(1)
    expect(entries().length).toBeLessThan(30)
    expect(w!.find('.page-thumbnail.active').attributes('data-page-number')).toBe('500')
    // The arrow keys walk past the drawn entries: the next ones are drawn and focused.
    const last = Math.max(...shownPages())
    const el = w!.find(`.page-thumbnail[data-page-number="${last}"]`)
    ;(el.element as HTMLElement).focus()
    await el.trigger('keydown', { key: 'ArrowDown' })
    await flushPromises()
    expect((document.activeElement as HTMLElement).dataset.pageNumber).toBe(String(last + 1))
    // Selection and the page menu act on the pages' numbers, wherever they are drawn.
    await w!.find('.page-thumbnail[data-page-number="501"]').trigger('click', { ctrlKey: true })
    await w!.find('.page-thumbnail[data-page-number="502"]').trigger('click', { ctrlKey: true })
    await w!.find('.delete-selected').trigger('click')
    expect(store.activeDocument!.pageCount).toBe(998)
    expect(order(store).slice(499, 501)).toEqual([499, 502])
  })

  it('asks for the thumbnails of the entries in view before those beyond it', async () => {
    const store = await open(1000)
    // Page 500 is scrolled to the view's bottom edge; the entries drawn above
    // the view come after it, though they stand before it in the list.
    store.setCurrentPage('d', 500)
    await flushPromises()
    const near = nearOrders.at(-1)!
    expect(near).toContain(499)
    const top = Math.min(...near)
    expect(top).toBeLessThan(499)
    expect(near.indexOf(499)).toBeLessThan(near.indexOf(top))
    // The farthest entry drawn is asked last.
    expect(near.at(-1) === top || near.at(-1) === Math.max(...near)).toBe(true)
  })

  it('redraws only the entry whose thumbnail arrived', async () => {
    setActivePinia(createPinia())
    const thumbs = shallowReactive(new Map<number, Thumbnail>())
    const Host = defineComponent(
      () => () =>
        [0, 1, 2].map((i) =>
          h(PageEntry, {
            key: i,
            pageNumber: i + 1,
            originalPageIndex: i,
            rotation: 0,
            thumbs,
            height: 100,
            active: false,
            selected: false,
            dragging: false,
            xfa: false,
            canDelete: true,
          }),
        ),
    )
    w = mount(Host, { global: { plugins: [createInterfaceI18n('en')] } })
    const trees = () => w!.findAllComponents(PageEntry).map((c) => c.vm.$.subTree)
    const before = trees()
    thumbs.set(1, { url: 'data:,one', rotation: 0, width: 100 })
    await nextTick()
    const after = trees()
    expect([after[0] === before[0], after[1] === before[1], after[2] === before[2]]).toEqual([
      true,
      false,
      true,
    ])
    expect(w!.findAll('img').map((i) => i.attributes('src'))).toEqual(['data:,one'])
    // A picture of another turn is not shown.
    thumbs.set(2, { url: 'data:,two', rotation: 90, width: 100 })
    await nextTick()
    expect(w!.findAll('img')).toHaveLength(1)
  })
})
