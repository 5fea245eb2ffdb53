import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, reactive, ref } from 'vue'
import type { DocumentRecord } from '../document/records'
import { useCurrentPage } from './useCurrentPage'
import { clearViewCache, rememberViewPosition, viewPositionOf } from './viewCache'

// A column of pages 1000 pixels high each, in a view scrolled to `scrollTop`.
function setUp(current = 1) {
  const container = document.createElement('div')
  const wrappers: HTMLElement[] = []
  for (let n = 1; n <= 5; n++) {
    const w = document.createElement('div')
    w.className = 'pdf-page-wrapper'
    w.dataset.page = String(n)
    Object.defineProperty(w, 'offsetHeight', { value: 1000 })
    w.getBoundingClientRect = () => ({ top: (n - 1) * 1000 - container.scrollTop }) as DOMRect
    w.scrollIntoView = vi.fn()
    container.appendChild(w)
    wrappers.push(w)
  }
  container.getBoundingClientRect = () => ({ top: 0 }) as DOMRect
  const d = reactive({ id: 'd', currentPage: current }) as DocumentRecord
  const ratios = new Map<number, number>()
  let navigations = 0
  const scope = effectScope()
  const cp = scope.run(() =>
    useCurrentPage({
      container: ref(container),
      document: () => d,
      setCurrentPage: (_id, n) => (d.currentPage = n),
      pageRatios: ratios,
      navigated: () => navigations++,
    }),
  )!
  return {
    cp,
    d,
    ratios,
    container,
    wrappers,
    navigations: () => navigations,
    stop: () => (cp.dispose(), scope.stop()),
  }
}

beforeEach(() => {
  clearViewCache()
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('the current page', () => {
  it('follows scrolling without scrolling back to it', async () => {
    const v = setUp()
    v.ratios.set(1, 0.25).set(2, 1)
    v.cp.followScrolling()
    await nextTick()
    expect(v.d.currentPage).toBe(2)
    expect(v.wrappers[1].scrollIntoView).not.toHaveBeenCalled()
    expect(v.navigations()).toBe(0)
    v.stop()
  })

  it('scrolls to a page set from elsewhere, and holds it while the view gets there', async () => {
    const v = setUp()
    v.d.currentPage = 4
    await nextTick()
    expect(v.wrappers[3].scrollIntoView).toHaveBeenCalledWith({
      behavior: 'smooth',
      block: 'start',
    })
    expect(v.navigations()).toBe(1)
    // Pages passed on the way do not take over.
    v.ratios.set(2, 1)
    v.cp.followScrolling()
    expect(v.d.currentPage).toBe(4)
    vi.advanceTimersByTime(600)
    v.cp.followScrolling()
    expect(v.d.currentPage).toBe(2)
    v.stop()
  })

  it('keeps the top of the page being gone to when the zoom changes on the way', async () => {
    const v = setUp()
    v.cp.settlePosition()
    v.d.currentPage = 4
    await nextTick()
    // Half-way there: page 4 is still a page and a half below the view's top.
    v.container.scrollTop = 1500
    const giveBack = v.cp.keepPlace(false)
    giveBack()
    expect(v.container.scrollTop).toBe(3000)
    expect(v.d.currentPage).toBe(4)
    // Read by hand, a page keeps the share of it above the view.
    vi.advanceTimersByTime(600)
    v.container.scrollTop = 3250
    v.cp.keepPlace(false)()
    expect(v.container.scrollTop).toBe(3250)
    v.stop()
  })

  it('takes the page most in view once the place given back across a zoom is held no longer', async () => {
    // The two-page view came with a new zoom before the view had seen its
    // rows: the place kept is page 2, current in one column.
    const v = setUp(2)
    v.cp.settlePosition()
    v.container.scrollTop = 1000
    v.cp.keepPlace(true)()
    expect(v.d.currentPage).toBe(2)
    // Pages 1 and 2 side by side, seen while the place is held, and nothing
    // changes after it: the first of them becomes the page being read.
    v.ratios.set(1, 1).set(2, 1)
    v.cp.followScrolling()
    expect(v.d.currentPage).toBe(2)
    vi.advanceTimersByTime(600)
    expect(v.d.currentPage).toBe(1)
    v.stop()
  })

  it('takes a clicked page as it is, without scrolling', async () => {
    const v = setUp()
    v.cp.choosePage(3)
    await nextTick()
    expect(v.d.currentPage).toBe(3)
    expect(v.wrappers[2].scrollIntoView).not.toHaveBeenCalled()
    v.stop()
  })
})

describe('the reading position', () => {
  it('is noted on leaving and found again on the next view', () => {
    const first = setUp(3)
    // Not noted before the view settled where it opens.
    first.cp.notePosition()
    expect(viewPositionOf('d')).toBeUndefined()
    first.cp.settlePosition()
    first.container.scrollTop = 2250
    first.container.scrollLeft = 40
    first.cp.notePosition()
    expect(viewPositionOf('d')).toEqual({ page: 3, within: 0.25, left: 40 })
    first.stop()

    const again = setUp(3)
    again.cp.settlePosition(false)
    expect([again.container.scrollTop, again.container.scrollLeft]).toEqual([2250, 40])
    again.stop()
  })

  it('opens at the top of the page being read when the one noted is another', () => {
    rememberViewPosition('d', { page: 2, within: 0.5, left: 10 })
    const v = setUp(4)
    v.cp.settlePosition()
    expect([v.container.scrollTop, v.container.scrollLeft]).toEqual([3000, 0])
    // Settled once: later layouts do not move the view.
    v.container.scrollTop = 100
    v.cp.settlePosition()
    expect(v.container.scrollTop).toBe(100)
    v.stop()
  })
})
