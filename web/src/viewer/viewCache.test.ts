import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import {
  cacheStats,
  CACHE_BUDGET,
  clearViewCache,
  forgetCachedView,
  readCachedView,
  setCacheClock,
  storeCachedView,
  updateCachedFormValues,
  type ViewToStore,
} from './viewCache'

let now = 1_000_000
beforeEach(() => {
  clearViewCache()
  setCacheClock(() => now)
})
afterEach(() => setCacheClock(() => Date.now()))

function view(pages: number, pictureSize = 10): ViewToStore {
  const renderedPages = new Map<number, string>()
  const textLayers = new Map()
  const pageViewports = new Map()
  for (let i = 0; i < pages; i++) {
    renderedPages.set(i, 'x'.repeat(pictureSize))
    textLayers.set(i, [])
    pageViewports.set(i, { width: 100, height: 100 })
  }
  return {
    renderedPages,
    textLayers,
    pageViewports,
    formFields: new Map(),
    formFieldValues: { f: 'v' },
  }
}

describe('view cache', () => {
  it('keeps the pages\u2019 web links, so a restored page is clickable at once', () => {
    const bytes = new Uint8Array(10)
    const link = { url: 'https://example.org/', x: 1, y: 2, width: 3, height: 4 }
    storeCachedView('a', 1, bytes, { ...view(1), documentLinks: new Map([[0, [link]]]) })
    expect(readCachedView('a', 1, bytes)?.documentLinks.get(0)).toEqual([link])
  })

  it('serves the same bytes at the same zoom within 300 s, not after', () => {
    const bytes = new Uint8Array(10)
    storeCachedView('a', 1, bytes, view(3))
    now += 299_000
    expect(readCachedView('a', 1, bytes)?.renderedPages.size).toBe(3)
    now += 2_000
    expect(readCachedView('a', 1, bytes)).toBeNull()
    expect(cacheStats().entries).toBe(0)
  })

  it('keeps an entry for another zoom, to serve a return to it', () => {
    const bytes = new Uint8Array(10)
    storeCachedView('a', 1, bytes, view(3))
    expect(readCachedView('a', 1.5, bytes)).toBeNull()
    expect(readCachedView('a', 1, bytes)).not.toBeNull()
  })

  it('other bytes of the same length are another version: the entry is dropped', () => {
    const before = new Uint8Array([1, 2, 3])
    const after = new Uint8Array([1, 2, 4])
    storeCachedView('a', 1, before, view(3))
    expect(readCachedView('a', 1, after)).toBeNull()
    expect(readCachedView('a', 1, before)).toBeNull()
  })

  it('an eleventh document removes the entry with the oldest timestamp', () => {
    const bytes = new Uint8Array(1)
    for (let i = 0; i < 10; i++) {
      storeCachedView(`d${i}`, 1, bytes, view(1))
      now += 1
    }
    updateCachedFormValues('d0', {})
    storeCachedView('d10', 1, bytes, view(1))
    expect(readCachedView('d0', 1, bytes)).not.toBeNull()
    expect(readCachedView('d1', 1, bytes)).toBeNull()
    expect(cacheStats().entries).toBe(10)
  })

  it('stores the pictures and text of the first 50 pages and every page size', () => {
    const bytes = new Uint8Array(1)
    storeCachedView('a', 1, bytes, view(80))
    const entry = readCachedView('a', 1, bytes)!
    expect([...entry.renderedPages.keys()]).toEqual(Array.from({ length: 50 }, (_, i) => i))
    expect(entry.textLayers.size).toBe(50)
    expect(entry.pageViewports.size).toBe(80)
  })

  it('holds its pictures within the byte budget, dropping the oldest entries first', () => {
    const bytes = new Uint8Array(1)
    const picture = Math.floor(CACHE_BUDGET / 40)
    storeCachedView('old', 1, bytes, view(20, picture))
    now += 1
    storeCachedView('mid', 1, bytes, view(10, picture))
    now += 1
    storeCachedView('new', 1, bytes, view(20, picture))
    expect(cacheStats().size).toBeLessThanOrEqual(CACHE_BUDGET)
    expect(readCachedView('old', 1, bytes)).toBeNull()
    expect(readCachedView('mid', 1, bytes)).not.toBeNull()
    expect(readCachedView('new', 1, bytes)!.renderedPages.size).toBe(20)
  })

  it('one view larger than the budget keeps as many of its first pages as fit', () => {
    const bytes = new Uint8Array(1)
    storeCachedView('huge', 1, bytes, view(30, Math.floor(CACHE_BUDGET / 10)))
    expect(readCachedView('huge', 1, bytes)!.renderedPages.size).toBe(10)
  })

  it('copies what it stores and forgets on request', () => {
    const bytes = new Uint8Array(1)
    const v = view(2)
    storeCachedView('a', 1, bytes, v)
    v.renderedPages.clear()
    expect(readCachedView('a', 1, bytes)!.renderedPages.size).toBe(2)
    forgetCachedView('a')
    expect(readCachedView('a', 1, bytes)).toBeNull()
  })
})
