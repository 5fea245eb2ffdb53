import { describe, expect, it } from 'vitest'
import { FitScheduler, type RefitCause } from './fit'
import { trackCurrentPage } from './layout'
import { refitZoom } from './zoom'

/**
 * A column of pages under a scroll position that stays in pixels, as in the
 * viewer: a zoom change moves the pages, the most visible page becomes
 * current, and the fit mode may fit the zoom to that page.
 */
function simulate(refitOnScrolledPage: boolean) {
  const pages = [
    { width: 612, height: 792 },
    { width: 842, height: 1191 },
    { width: 612, height: 792 },
    { width: 842, height: 1191 },
  ]
  const view = { width: 1000, height: 800, padX: 40, padY: 40 }
  const scrollTop = 800
  let zoom = 1
  let current = 1
  const zooms: number[] = []
  const frames: Array<() => void> = []

  const visibility = () => {
    const ratios = new Map<number, number>()
    let y = 20
    pages.forEach((p, i) => {
      const h = p.height * zoom
      const top = Math.max(y, scrollTop - 200)
      const bottom = Math.min(y + h, scrollTop + view.height + 200)
      if (bottom > top) ratios.set(i + 1, (bottom - top) / h)
      y += h + 20
    })
    return ratios
  }

  const scheduler = new FitScheduler(
    (anchor) => {
      const page = refitOnScrolledPage ? current : anchor
      const z = refitZoom({
        mode: 'page',
        page: pages[page - 1],
        container: view,
        spread: false,
        zoom,
      })
      if (z === null) return
      zoom = z
      zooms.push(z)
      // The pages moved: visibility is reported again.
      const next = trackCurrentPage(visibility(), current)
      if (next !== current) {
        current = next
        request(refitOnScrolledPage ? 'page-navigated' : 'page-scrolled')
      }
      request('viewports')
    },
    (cb) => frames.push(cb),
    () => {},
  )
  const request = (cause: RefitCause) => scheduler.request(cause, current)

  request('fit-mode')
  for (let i = 0; i < 50 && frames.length > 0; i++) frames.shift()!()
  return { zooms, pending: frames.length }
}

describe('fit page over pages of different sizes', () => {
  it('refitting to the page that scrolling made current swings for ever (the fault)', () => {
    const { zooms, pending } = simulate(true)
    expect(zooms.length).toBeGreaterThan(10)
    expect(new Set(zooms).size).toBe(2)
    expect(pending).toBeGreaterThan(0)
  })

  it('fitting to the anchor page settles: a page made current by scrolling changes nothing', () => {
    const { zooms, pending } = simulate(false)
    expect(zooms.length).toBeLessThanOrEqual(1)
    expect(pending).toBe(0)
  })

  it('bursts of causes make one computation', () => {
    let runs = 0
    const frames: Array<() => void> = []
    const cancelled: number[] = []
    const s = new FitScheduler(
      () => void runs++,
      (cb) => frames.push(cb),
      (id) => cancelled.push(id),
    )
    expect(s.request('resize', 1)).toBe(true)
    expect(s.request('viewports', 1)).toBe(true)
    expect(s.request('page-scrolled', 2)).toBe(false)
    expect(cancelled).toHaveLength(1)
    frames.at(-1)!()
    expect(runs).toBe(1)
  })

  it('the anchor is the current page, except for new page sizes of the same layout', () => {
    const anchors: number[] = []
    const frames: Array<() => void> = []
    const s = new FitScheduler(
      (a) => void anchors.push(a),
      (cb) => frames.push(cb),
      () => {},
    )
    const flush = () => frames.splice(0).forEach((f) => f())
    s.request('fit-mode', 2)
    flush()
    s.request('viewports', 5)
    flush()
    s.request('page-navigated', 7)
    flush()
    s.request('resize', 3)
    flush()
    expect(anchors).toEqual([2, 2, 7, 3])
  })
})
