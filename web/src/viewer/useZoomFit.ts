/**
 * The page view's zoom: fitted to the view by the document's fit mode (on
 * the page the fit was asked for, see FitScheduler; fit width also takes in
 * the pages up to a tenth wider than it), and stepped with Ctrl+wheel.
 */
import { watch, type Ref } from 'vue'
import type { DocumentRecord, PageRecord } from '../document/records'
import { FitScheduler, type RefitCause } from './fit'
import type { PageViewport } from './viewCache'
import { DEFAULT_PAGE_SIZE, FIT_WIDTH_KIN, refitZoom, wheelZoom } from './zoom'
import { displayedSize } from './pageFrame'

export interface ZoomFitTargets {
  container: Ref<HTMLElement | null>
  document: () => DocumentRecord
  viewports: ReadonlyMap<number, PageViewport>
  spread: () => boolean
  setZoom: (id: string, zoom: number, keepFit?: boolean) => void
  /** Schedules a refit's computation; the next animation frame by default. */
  schedule?: (cb: () => void) => number
  cancel?: (id: number) => void
}

export function useZoomFit(t: ZoomFitTargets) {
  const fit = new FitScheduler(applyFit, t.schedule, t.cancel)

  function applyFit(anchorPage: number): void {
    const d = t.document()
    const el = t.container.value
    if (!d.fitMode || !el) return
    const record = d.pages.find((p) => p.pageNumber === anchorPage) ?? d.pages[0]
    if (!record) return
    const page = unitSize(record, d.zoom)
    // Pages a few units wider than the anchor (a scanned book's, a cover)
    // fit too: otherwise they stick out of the view by a few pixels and the
    // whole list gets a horizontal scroll bar. A page much wider (a
    // landscape page among portrait ones) keeps its own width.
    if (d.fitMode === 'width') {
      const limit = page.width * (1 + FIT_WIDTH_KIN)
      for (const other of d.pages) {
        const w = unitSize(other, d.zoom).width
        if (w > page.width && w <= limit) page.width = w
      }
    }
    const style = getComputedStyle(el)
    const z = refitZoom({
      mode: d.fitMode,
      page,
      container: {
        width: el.clientWidth,
        height: el.clientHeight,
        padX: parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) || 0,
        padY: parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) || 0,
      },
      spread: t.spread(),
      zoom: d.zoom,
    })
    if (z !== null) t.setZoom(d.id, z, true)
  }

  /** A page's size in page units as shown: drawn, else by its record. */
  function unitSize(record: PageRecord, zoom: number): { width: number; height: number } {
    const vp = t.viewports.get(record.originalPageIndex)
    if (vp) return { width: vp.width / zoom, height: vp.height / zoom }
    const own = {
      width: record.width || DEFAULT_PAGE_SIZE.width,
      height: record.height || DEFAULT_PAGE_SIZE.height,
    }
    return displayedSize(own, record.rotation)
  }

  /** Asks for the zoom to be fitted again, when a fit mode is on. */
  function refit(cause: RefitCause): void {
    const d = t.document()
    if (d.fitMode) fit.request(cause, d.currentPage)
  }

  function onWheel(event: WheelEvent): void {
    if (!event.ctrlKey && !event.metaKey) return
    event.preventDefault()
    const d = t.document()
    t.setZoom(d.id, wheelZoom(d.zoom, event.deltaY))
  }

  let resizeObserver: ResizeObserver | null = null
  watch(t.container, (el) => {
    resizeObserver?.disconnect()
    if (!el || typeof ResizeObserver === 'undefined') return
    resizeObserver = new ResizeObserver(() => refit('resize'))
    resizeObserver.observe(el)
  })
  watch(
    () => t.document().fitMode,
    () => refit('fit-mode'),
  )

  function attach(): void {
    t.container.value?.addEventListener('wheel', onWheel, { passive: false })
  }

  function detach(): void {
    t.container.value?.removeEventListener('wheel', onWheel)
    resizeObserver?.disconnect()
    fit.dispose()
  }

  return { refit, attach, detach }
}
