import { describe, expect, it } from 'vitest'
import { reactive, shallowReactive } from 'vue'
import type { PageRecord } from '../document/records'
import { usePageRows } from './usePageRows'
import type { PageViewport } from './viewCache'

function page(n: number, index: number, width = 600, height = 800): PageRecord {
  return { pageNumber: n, originalPageIndex: index, width, height } as unknown as PageRecord
}

function setUp(pages: PageRecord[], spread = false) {
  const state = reactive({ spread, zoom: 0.5, shared: 'a' })
  const near = shallowReactive(new Set<number>())
  const pictures = shallowReactive(new Map<number, unknown>())
  const viewports = shallowReactive(new Map<number, PageViewport>())
  const r = usePageRows({
    pages: () => pages,
    spread: () => state.spread,
    zoom: () => state.zoom,
    near,
    pictures,
    viewports,
    shared: () => [state.shared],
    replaced: () => ['maps'],
  })
  return { r, state, near, pictures, viewports }
}

describe('the rows of pages', () => {
  it('keys rows by their pages, not their places', () => {
    // Pages moved: the third page of the bytes is now first.
    const { r, state } = setUp([page(1, 2), page(2, 0), page(3, 1)])
    expect(r.rows.value.map(r.rowKey)).toEqual(['2', '0', '1'])
    expect(r.rows.value.map(r.rowPages)).toEqual(['1', '2', '3'])
    state.spread = true
    // The cover alone, then pairs: the empty place has no page number.
    expect(r.rows.value.map(r.rowKey)).toEqual(['-,2', '0,1'])
    expect(r.rows.value.map(r.rowPages)).toEqual(['1', '2,3'])
  })

  it('makes components of the pages near the view or holding a picture only', () => {
    const { r, near, pictures } = setUp([page(1, 0), page(2, 1), page(3, 2)])
    near.add(1)
    pictures.set(2, {})
    expect([0, 1, 2].map(r.mountedPage)).toEqual([true, false, true])
  })

  it('keeps a far page its drawn size, else its record size at the zoom', () => {
    const { r, viewports } = setUp([page(1, 0, 600, 800), page(2, 1, 0, 0)])
    expect(r.slotSize(0)).toEqual({ width: '300px', height: '400px' })
    // A page without a size yet takes the default letter page.
    expect(r.slotSize(1)).toEqual({ width: '306px', height: '396px' })
    viewports.set(0, { width: 450, height: 350, offsetX: 0, offsetY: 0 })
    expect(r.slotSize(0)).toEqual({ width: '450px', height: '350px' })
    expect(r.spacerWidth([null, 0])).toBe('450px')
    expect(r.spacerWidth([null])).toBe('0px')
  })

  it('builds a row again only when what it shows changed', () => {
    const { r, state, near, viewports } = setUp([page(1, 0), page(2, 1)])
    const memo = () => r.rowMemo([0])
    const before = memo()
    // Another page's state does not touch this row.
    viewports.set(1, { width: 1, height: 1, offsetX: 0, offsetY: 0 })
    near.add(2)
    expect(memo()).toEqual(before)
    viewports.set(0, { width: 1, height: 1, offsetX: 0, offsetY: 0 })
    expect(memo()).not.toEqual(before)
    // Coming near the view makes it a component: its size no longer counts.
    near.add(1)
    const mounted = memo()
    expect(mounted).toContain('maps')
    viewports.set(0, { width: 9, height: 9, offsetX: 0, offsetY: 0 })
    expect(memo()).toEqual(mounted)
    state.shared = 'b'
    expect(memo()).not.toEqual(mounted)
  })
})
