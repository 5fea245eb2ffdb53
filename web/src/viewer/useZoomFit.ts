/**
 * The page view's zoom: fitted to the view by the document's fit mode (on
 * the page the fit was asked for, see FitScheduler), and stepped with
 * Ctrl+wheel.
 */
import { watch, type Ref } from 'vue'
import type { DocumentRecord } from '../document/records'
import { FitScheduler, type RefitCause } from './fit'
import type { PageViewport } from './viewCache'
import { DEFAULT_PAGE_SIZE, refitZoom, wheelZoom } from './zoom'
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
    const vp = t.viewports.get(record.originalPageIndex)
    let page: { width: number; height: number }
    if (vp) {
      page = { width: vp.width / d.zoom, height: vp.height / d.zoom }
    } else {
      const own = {
        width: record.width || DEFAULT_PAGE_SIZE.width,
        height: record.height || DEFAULT_PAGE_SIZE.height,
      }
      page = displayedSize(own, record.rotation)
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
