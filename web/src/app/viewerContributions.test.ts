import { describe, expect, it } from 'vitest'
import { defineComponent } from 'vue'
import type { PageRecord } from '../document/records'
import {
  registerViewerFeature,
  shownEntries,
  shownLayers,
  textMenuEntries,
  viewerFeatures,
  viewerTools,
  type MenuPlace,
  type PageLayerContext,
  type ViewerContext,
} from './viewerContributions'

const A = defineComponent({ name: 'A', render: () => null })
const B = defineComponent({ name: 'B', render: () => null })
const viewer = {} as ViewerContext
const pageOf = (pageNumber: number, tool = 'select'): PageLayerContext => ({
  page: { pageNumber, originalPageIndex: pageNumber - 1 } as PageRecord,
  viewport: { width: 100, height: 200 },
  frame: null,
  rotation: 0,
  zoom: 1,
  tool,
  docId: 'd',
  isXfa: false,
  items: undefined,
  isFrozen: () => false,
  viewer,
})

describe('viewer contributions', () => {
  it('orders the layers of every feature by stacking order, shows each only when it says, with its state', () => {
    const removeLow = registerViewerFeature({
      id: 'low',
      order: 5,
      setup: () => ({ page: 2 }),
      layers: [
        {
          id: 'over',
          order: 90,
          component: A,
          when: (p, s) => p.page.pageNumber === s.page,
          props: (p) => ({ zoom: p.zoom }),
        },
        { id: 'under', order: 30, component: B },
      ],
    })
    const removeHigh = registerViewerFeature({
      id: 'high',
      tools: ['pen'],
      layers: [{ id: 'pen', order: 60, component: B, when: (p) => p.tool === 'pen' }],
    })
    try {
      const states = new Map(viewerFeatures().map((f) => [f.id, f.setup?.(viewer) ?? {}]))
      expect(viewerFeatures().map((f) => f.id)).toEqual(['high', 'low'])
      const ids = (page: PageLayerContext) => shownLayers(page, states).map((l) => l.id)
      expect(ids(pageOf(1))).toEqual(['low:under'])
      expect(ids(pageOf(2, 'pen'))).toEqual(['low:under', 'high:pen', 'low:over'])
      expect(shownLayers(pageOf(2), states).find((l) => l.id === 'low:over')?.props).toEqual({
        zoom: 1,
      })
      // A feature whose setup has not run in this viewer (registered after it was made) shows nothing.
      expect(shownLayers(pageOf(2, 'pen'), new Map()).map((l) => l.id)).toEqual(['high:pen'])
      expect(viewerTools.has('pen')).toBe(true)
    } finally {
      removeLow()
      removeHigh()
    }
    // Removed: nothing of it is left, its tools neither.
    expect(viewerFeatures().map((f) => f.id)).toEqual([])
    expect(shownLayers(pageOf(2, 'pen'), new Map())).toEqual([])
    expect(viewerTools.has('pen')).toBe(false)
  })

  it('gives menu entries in order, leaves out those not for this place, runs them with their state', () => {
    const ran: string[] = []
    const words = {
      id: 'words',
      setup: () => ({ said: 'state' }),
      textMenu: [
        {
          id: 'second',
          order: 20,
          label: 'b',
          run: (_: MenuPlace, s: { said: string }) => ran.push(`second ${s.said}`),
        },
        { id: 'first', order: 10, label: 'a', run: (p: MenuPlace) => p.close() },
        { id: 'never', order: 15, label: 'c', when: () => false, run: () => ran.push('never') },
      ],
    }
    const remove = registerViewerFeature(words)
    const again = registerViewerFeature({ id: 'words', textMenu: [] })
    again()
    // A second registration under the same id replaced the first; its removal left the first out too.
    expect(textMenuEntries()).toEqual([])
    const back = registerViewerFeature(words)
    try {
      const states = new Map([['words', { said: 'state' }]])
      const place = { viewer, close: () => ran.push('closed') }
      const shown = shownEntries(textMenuEntries(), place, states)
      expect(shown.map((e) => e.id)).toEqual(['words:first', 'words:second'])
      for (const e of shown) e.run()
      expect(ran).toEqual(['closed', 'second state'])
    } finally {
      back()
      remove()
    }
  })
})
