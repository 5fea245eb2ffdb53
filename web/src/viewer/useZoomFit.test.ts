import { describe, expect, it } from 'vitest'
import { effectScope, nextTick, reactive, ref } from 'vue'
import type { DocumentRecord, PageRecord } from '../document/records'
import type { PageViewport } from './viewCache'
import { useZoomFit } from './useZoomFit'

function page(n: number, width: number, height: number, rotation = 0): PageRecord {
  const p = { pageNumber: n, originalPageIndex: n - 1, width, height, rotation, annotations: [] }
  return p as unknown as PageRecord
}

/** A wheel turn; happy-dom's wheel events leave out their modifier keys. */
function wheel(deltaY: number, ctrlKey: boolean): WheelEvent {
  const e = new WheelEvent('wheel', { deltaY, cancelable: true })
  Object.defineProperty(e, 'ctrlKey', { value: ctrlKey })
  return e
}

function setUp(doc: Partial<DocumentRecord>, spread = false) {
  const el = document.createElement('div')
  // 608 pixels across, 808 down: 600 x 800 once the fit's slack is taken.
  Object.defineProperty(el, 'clientWidth', { value: 608 })
  Object.defineProperty(el, 'clientHeight', { value: 808 })
  const d = reactive({ id: 'd', zoom: 1, currentPage: 1, pages: [], ...doc }) as DocumentRecord
  const viewports = reactive(new Map<number, PageViewport>())
  const zooms: Array<[number, boolean | undefined]> = []
  const frames: Array<() => void> = []
  const scope = effectScope()
  const zf = scope.run(() =>
    useZoomFit({
      container: ref(el),
      document: () => d,
      viewports,
      spread: () => spread,
      setZoom: (_id, z, keepFit) => {
        zooms.push([z, keepFit])
        d.zoom = z
      },
      schedule: (cb) => frames.push(cb),
      cancel: (id) => {
        frames[id - 1] = () => {}
      },
    }),
  )!
  const runFrames = () => frames.splice(0).forEach((f) => f())
  return { el, d, viewports, zooms, zf, runFrames, stop: () => scope.stop() }
}

describe('fitting the zoom', () => {
  it.each([
    ['width, by the current page', 'width', [page(1, 300, 400), page(2, 1200, 800)], 2, 0.5],
    ['page, by the shorter side', 'page', [page(1, 300, 1600)], 1, 0.5],
    ['a turned page by its turned size', 'width', [page(1, 1200, 300, 90)], 1, 2],
    [
      "width, by the widest page of nearly the current page's width",
      'width',
      [page(1, 600, 800), page(2, 625, 810), page(3, 900, 600), page(4, 590, 800)],
      1,
      0.96,
    ],
    ['page, by the current page alone', 'page', [page(1, 300, 300), page(2, 312, 300)], 1, 2],
  ] as const)('%s', (_name, mode, pages, current, zoom) => {
    const v = setUp({ fitMode: mode, pages: [...pages], currentPage: current })
    v.zf.refit('resize')
    expect(v.zooms).toEqual([])
    v.runFrames()
    expect(v.zooms).toEqual([[zoom, true]])
    v.stop()
  })

  it('reads a drawn page at its drawn size, and two pages across in the two-page view', () => {
    const v = setUp({ fitMode: 'width', pages: [page(1, 612, 792)], zoom: 2 }, true)
    // Drawn at zoom 2: 300 units across, two of them in 600 - 2 pixels.
    v.viewports.set(0, { width: 600, height: 800, offsetX: 0, offsetY: 0 })
    v.zf.refit('resize')
    v.runFrames()
    expect(v.zooms[0][0]).toBeCloseTo(598 / 600)
    v.stop()
  })

  it('does nothing without a fit mode, and collapses a burst into one fit', async () => {
    const v = setUp({ pages: [page(1, 300, 400)] })
    v.zf.refit('resize')
    v.runFrames()
    expect(v.zooms).toEqual([])
    v.d.fitMode = 'width'
    await nextTick()
    v.zf.refit('spread')
    v.zf.refit('pages')
    v.runFrames()
    expect(v.zooms).toEqual([[2, true]])
    v.stop()
  })
})

describe('zooming with the wheel', () => {
  it('steps the zoom with Ctrl held, and leaves plain scrolling alone', () => {
    const v = setUp({ pages: [page(1, 300, 400)] })
    v.zf.attach()
    const plain = wheel(100, false)
    v.el.dispatchEvent(plain)
    expect(plain.defaultPrevented).toBe(false)
    expect(v.zooms).toEqual([])
    const zoomOut = wheel(100, true)
    v.el.dispatchEvent(zoomOut)
    expect(zoomOut.defaultPrevented).toBe(true)
    expect(v.zooms[0][0]).toBeLessThan(1)
    v.zf.detach()
    v.el.dispatchEvent(wheel(100, true))
    expect(v.zooms).toHaveLength(1)
    v.stop()
  })
})
