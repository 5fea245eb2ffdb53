import { afterEach, describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { useVisiblePages } from './useVisiblePages'

// An IntersectionObserver that reports what the test says is in view.
class FakeObserver {
  static last: FakeObserver | null = null
  observed: Element[] = []
  disconnected = false
  constructor(
    readonly report: (entries: IntersectionObserverEntry[]) => void,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.last = this
  }
  observe(el: Element) {
    this.observed.push(el)
  }
  unobserve(el: Element) {
    this.observed = this.observed.filter((o) => o !== el)
  }
  disconnect() {
    this.disconnected = true
  }
}

function row(pages: string): HTMLElement {
  const el = document.createElement('div')
  el.className = 'pdf-spread-row'
  el.dataset.pages = pages
  return el
}

const entry = (target: Element, ratio: number) =>
  ({ target, intersectionRatio: ratio, isIntersecting: ratio > 0 }) as IntersectionObserverEntry

function setUp(rows: string[], count: number) {
  vi.stubGlobal('IntersectionObserver', FakeObserver)
  const container = document.createElement('div')
  const els = rows.map(row)
  for (const el of els) container.appendChild(el)
  let changes = 0
  const v = useVisiblePages({
    container: ref(container),
    pageCount: () => count,
    changed: () => changes++,
  })
  v.observePages()
  const report = (...entries: IntersectionObserverEntry[]) => FakeObserver.last!.report(entries)
  return { v, els, container, report, changes: () => changes }
}

afterEach(() => {
  vi.unstubAllGlobals()
})

describe('the pages in view', () => {
  it('watches every row within its margin of the view', () => {
    const { els, container } = setUp(['1', '2,3'], 3)
    expect(FakeObserver.last!.observed).toEqual(els)
    expect(FakeObserver.last!.options.root).toBe(container)
    expect(FakeObserver.last!.options.rootMargin).toBe('200px 0px')
  })

  it('counts the pages of the rows in view, the most visible first, and tells each change', () => {
    const { v, els, report, changes } = setUp(['1', '2,3', '4,5'], 5)
    report(entry(els[0], 0.25), entry(els[1], 1))
    expect(v.visiblePositions()).toEqual([1, 2, 0])
    expect([...v.nearPages].sort()).toEqual([1, 2, 3])
    expect(v.pageRatios.get(2)).toBe(1)
    // Page 1 leaves; a page already seen keeps its place in the order.
    report(entry(els[0], 0), entry(els[1], 0.5), entry(els[2], 0.5))
    expect(v.visiblePositions()).toEqual([1, 2, 3, 4])
    expect(v.nearPages.has(1)).toBe(false)
    expect(v.pageRatios.has(1)).toBe(false)
    expect(changes()).toBe(2)
  })

  it('ignores numbers beyond the list, and forgets all on watching anew', () => {
    const { v, container, report } = setUp(['1', '2,9'], 2)
    report(entry(container.children[1], 1))
    expect(v.visiblePositions()).toEqual([1])
    const first = FakeObserver.last!
    v.observePages()
    expect(first.disconnected).toBe(true)
    expect(v.visiblePositions()).toEqual([])
    expect(v.nearPages.size).toBe(0)
    expect(v.pageRatios.size).toBe(0)
  })

  it('follows a window of rows: rows that come are watched, the pages of rows that go are out of view', () => {
    const { v, els, container, report, changes } = setUp(['1', '2', '3'], 50000)
    report(entry(els[1], 1), entry(els[2], 0.5))
    expect(v.visiblePositions()).toEqual([1, 2])
    // The window moves on: row 2 stays, rows 1 and 3 go, 40000 comes.
    container.removeChild(els[0])
    container.removeChild(els[2])
    const far = row('40000')
    container.appendChild(far)
    const before = changes()
    v.followRows()
    expect(FakeObserver.last!.observed).toEqual([els[1], far])
    expect(v.visiblePositions()).toEqual([1])
    expect(v.nearPages.has(3)).toBe(false)
    expect(v.pageRatios.has(3)).toBe(false)
    expect(changes()).toBe(before + 1)
    report(entry(far, 1))
    expect(v.visiblePositions()).toEqual([1, 39999])
    // Nothing went: nothing to tell.
    v.followRows()
    expect(changes()).toBe(before + 2)
  })
})
