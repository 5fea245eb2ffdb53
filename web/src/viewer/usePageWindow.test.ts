import { afterEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref, watch } from 'vue'
import type { Row } from './usePageRows'
import { usePageWindow } from './usePageWindow'

const PAGE_HEIGHT = 1000

// A column of pages (6,000: a windowed list) in a view 800 pixels high, each
// page 1000 pixels high at zoom 1. As in the viewer, a change of zoom notes
// the place to keep (`keepAt`) before the rows are laid out anew.
function setUp(PAGES = 6000) {
  const zoom = ref(1)
  const keepAt = ref<[number, number] | null>(null)
  const rows = ref<Row[]>(Array.from({ length: PAGES }, (_, p) => [p]))
  const container = document.createElement('div')
  let top = 0
  Object.defineProperty(container, 'scrollTop', {
    get: () => top,
    set: (v: number) => (top = v),
  })
  Object.defineProperty(container, 'clientHeight', { value: 800 })
  Object.defineProperty(container, 'scrollHeight', { value: 1e9 })
  const scope = effectScope()
  let w: ReturnType<typeof usePageWindow>
  scope.run(() => watch(zoom, () => keepAt.value && w.keep(...keepAt.value), { flush: 'pre' }))
  w = scope.run(() =>
    usePageWindow({
      container: ref(container),
      rows: () => rows.value,
      rowHeight: () => PAGE_HEIGHT * zoom.value,
      positionOf: (n) => (n >= 1 && n <= PAGES ? n - 1 : -1),
      currentPosition: () => 0,
      moved: () => {},
    }),
  )!
  return { w, zoom, keepAt, container, stop: () => scope.stop() }
}

/** Lets the moves and their layouts run to their end. */
async function settled(): Promise<void> {
  for (let i = 0; i < 4; i++) await nextTick()
}

describe('a windowed page list across a zoom', () => {
  it('is placed at the place kept, not where its old offset falls', async () => {
    const v = setUp()
    expect(v.w.windowed.value).toBe(true)
    v.w.place(4001, 0)
    await settled()
    // Read half-way down page 4001.
    v.container.scrollTop += PAGE_HEIGHT / 2
    const half = v.w.trueOffset()!
    expect(half).toBeCloseTo(v.w.layout.value.tops[4000] + PAGE_HEIGHT / 2, 3)

    // A fit of whole pages keeps the page's top: the rows laid out at the
    // new zoom are placed there at once, before the zoom gives the place back.
    v.keepAt.value = [4001, 0]
    v.zoom.value = 2
    await settled()
    expect(v.w.trueOffset()).toBeCloseTo(v.w.layout.value.tops[4000], 3)

    // Without a place kept, a change of sizes keeps the same share of the page.
    v.keepAt.value = null
    v.container.scrollTop += PAGE_HEIGHT / 2
    v.zoom.value = 1
    await settled()
    expect(v.w.trueOffset()).toBeCloseTo(v.w.layout.value.tops[4000] + PAGE_HEIGHT / 4, 3)
    v.stop()
  })

  it('keeps a place only for the change made with it', async () => {
    const v = setUp()
    v.w.place(4001, 0.5)
    await settled()
    v.w.keep(10, 0)
    await settled()
    // A later change of sizes (page sizes read) keeps the place in view.
    v.zoom.value = 2
    await settled()
    expect(v.w.trueOffset()).toBeCloseTo(v.w.layout.value.tops[4000] + PAGE_HEIGHT, 3)
    v.stop()
  })
})

describe('a windowed page list scrolled', () => {
  afterEach(() => {
    vi.useRealTimers()
  })

  it('is not placed anew while the scroll goes on, however far apart its steps', async () => {
    vi.useFakeTimers()
    // 10,000 pages: taller than the list is laid out, its spacers scaled.
    const v = setUp(10_000)
    v.w.attach()
    v.w.place(5001, 0)
    await settled()
    const scroll = (by: number) => {
      v.container.scrollTop += by
      v.container.dispatchEvent(new Event('scroll'))
    }
    // A smooth scroll upwards past the window's edge: the rows are moved
    // under it where it is.
    scroll(-3000)
    await settled()
    const at = v.container.scrollTop
    // Its next step comes after the settling time (a loaded machine), but
    // within the frames that follow.
    vi.advanceTimersByTime(210)
    await settled()
    scroll(-3000)
    vi.advanceTimersByTime(20)
    await settled()
    expect(v.container.scrollTop).toBe(at - 3000)
    // Once it rests (the time and the frames after it), the window takes its
    // scaled place, the place in view kept.
    const y = v.w.trueOffset()!
    vi.advanceTimersByTime(500)
    await settled()
    expect(v.container.scrollTop).not.toBe(at - 3000)
    expect(v.w.trueOffset()).toBeCloseTo(y, 3)
    v.w.detach()
    v.stop()
  })
})
