/**
 * The page being read: kept in step with scrolling, scrolled to when it is
 * set from elsewhere (page box, sidebar, outline, search), and the place in
 * it where the view was left, remembered per document for the next view.
 */
import { watch, type Ref } from 'vue'
import type { DocumentRecord } from '../document/records'
import { trackCurrentPage } from './layout'
import { rememberViewPosition, viewPositionOf } from './viewCache'

const SCROLL_SETTLE_MS = 500

export interface CurrentPageTargets {
  container: Ref<HTMLElement | null>
  document: () => DocumentRecord
  setCurrentPage: (id: string, page: number) => void
  /** How much of each visible page is in view, by page number. */
  pageRatios: Map<number, number>
  /** After the view went to a page set from elsewhere. */
  navigated: () => void
  /**
   * Scrolls a list made a window of rows at a time to page n, the share
   * `within` of its height above the view's top; false when the list is laid
   * out whole (usePageWindow.ts).
   */
  place?: (n: number, within: number) => boolean
  /**
   * Tells a list made a window of rows at a time the place to keep across the
   * change of sizes under way (usePageWindow.ts).
   */
  keep?: (n: number, within: number) => void
}

export function useCurrentPage(t: CurrentPageTargets) {
  /** True while the current page changes because of the view itself. */
  let ownPageChange = false
  let scrollingToPage = false
  let scrollTimer: ReturnType<typeof setTimeout> | null = null

  function setOwnPage(n: number): void {
    ownPageChange = true
    t.setCurrentPage(t.document().id, n)
  }

  /** Makes the most visible page current, unless the view is on its way to a page. */
  function followScrolling(): void {
    if (t.pageRatios.size === 0) return
    const current = t.document().currentPage
    const winner = trackCurrentPage(t.pageRatios, current)
    if (winner === current || scrollingToPage) return
    setOwnPage(winner)
  }

  /** A page was clicked: it becomes the one being read, where it is. */
  function choosePage(n: number): void {
    if (n === t.document().currentPage) return
    setOwnPage(n)
  }

  function pageWrapper(n: number): HTMLElement | null {
    return (
      t.container.value?.querySelector<HTMLElement>(`.pdf-page-wrapper[data-page="${n}"]`) ?? null
    )
  }

  function scrollToPage(n: number): void {
    const el = pageWrapper(n)
    const placed = t.place?.(n, 0) ?? false
    if (!el && !placed) return
    hold(false)
    if (!placed) el!.scrollIntoView({ behavior: 'smooth', block: 'start' })
  }

  /**
   * Holds the current page while the view gets to its place; `judgeAfter`:
   * once the hold ends, the page most in view is taken again, as what the
   * view saw during the hold was let go (a zoom that came with the two-page
   * view's rows before the view had seen them gave back the page that was
   * current in one column; the pages side by side were seen during the hold
   * only, nothing changed after it, and the page box kept the second page).
   */
  function hold(judgeAfter: boolean): void {
    scrollingToPage = true
    if (scrollTimer) clearTimeout(scrollTimer)
    scrollTimer = setTimeout(() => {
      scrollingToPage = false
      scrollTimer = null
      if (judgeAfter) followScrolling()
    }, SCROLL_SETTLE_MS)
  }

  watch(
    () => t.document().currentPage,
    (n) => {
      if (ownPageChange) {
        ownPageChange = false
        return
      }
      scrollToPage(n)
      t.navigated()
    },
  )

  // Where the view opens: the page being read (a tab come back to, a restored
  // document), at the place in it where the view was left. Until the pages are
  // watched, what is on screen does not change the page being read.
  let positionPending = true

  /**
   * Scrolls to where the view opens: when the list is first laid out, and again
   * (`last`) when the pages are about to be watched, the page's picture read.
   */
  function settlePosition(last = true): void {
    const el = t.container.value
    if (!positionPending || !el) return
    if (last) positionPending = false
    const d = t.document()
    const saved = viewPositionOf(d.id)
    const at = saved?.page === d.currentPage ? saved : { page: d.currentPage, within: 0, left: 0 }
    if (at.page <= 1 && at.within <= 0 && at.left === 0) return
    if (t.place?.(at.page, at.within)) {
      el.scrollLeft = at.left
      return
    }
    const wrapper = pageWrapper(at.page)
    if (!wrapper) return
    const top = wrapper.getBoundingClientRect().top - el.getBoundingClientRect().top + el.scrollTop
    el.scrollTop = top + at.within * wrapper.offsetHeight
    el.scrollLeft = at.left
  }

  /** Notes where the view is left, for the next view of the same document. */
  function notePosition(): void {
    const el = t.container.value
    const d = t.document()
    const wrapper = pageWrapper(d.currentPage)
    if (!el || !wrapper || positionPending) return
    const top = wrapper.getBoundingClientRect().top - el.getBoundingClientRect().top
    const within = wrapper.offsetHeight > 0 ? -top / wrapper.offsetHeight : 0
    rememberViewPosition(d.id, {
      page: d.currentPage,
      within: Math.min(Math.max(within, -1), 1),
      left: el.scrollLeft,
    })
  }

  /**
   * Notes the place being read before the zoom changes; the answer gives it
   * back once the pages have their new size: the same page at the same share
   * of its height at the top of the view, or, fitting whole pages, the page's
   * top, so the page box keeps its number.
   */
  function keepPlace(wholePage: boolean): () => void {
    const el = t.container.value
    const d = t.document()
    const page = d.currentPage
    const wrapper = pageWrapper(page)
    if (!el || !wrapper || positionPending) return () => {}
    const top = wrapper.getBoundingClientRect().top - el.getBoundingClientRect().top
    // On the way to a page (a fit made for the page gone to changes the zoom
    // mid-scroll), the place is that page's top, not where the scroll is now:
    // a share taken then, up to a page above, landed on the page before.
    const within =
      wholePage || scrollingToPage || wrapper.offsetHeight <= 0 ? 0 : -top / wrapper.offsetHeight
    t.keep?.(page, Math.min(Math.max(within, -1), 1))
    const across = el.scrollWidth > 0 ? (el.scrollLeft + el.clientWidth / 2) / el.scrollWidth : 0.5
    return () => {
      const view = t.container.value
      const shown = pageWrapper(page)
      if (!view || !shown) return
      hold(true)
      const pageTop =
        shown.getBoundingClientRect().top - view.getBoundingClientRect().top + view.scrollTop
      const margin = wholePage ? parseFloat(getComputedStyle(shown).marginTop) || 0 : 0
      view.scrollTop = pageTop - margin + Math.min(Math.max(within, -1), 1) * shown.offsetHeight
      view.scrollLeft = keptAcross(view, shown, across)
      if (t.document().currentPage !== page) setOwnPage(page)
    }
  }

  /**
   * The horizontal scroll after a zoom: the same share across the list, but a
   * page that fits the view's width is kept whole in it (a fold-out much
   * wider than the page would otherwise carry it out of view to one side).
   */
  function keptAcross(view: HTMLElement, page: HTMLElement, across: number): number {
    const centred = Math.max(0, across * view.scrollWidth - view.clientWidth / 2)
    const width = page.offsetWidth
    if (width <= 0 || width > view.clientWidth) return centred
    const left =
      page.getBoundingClientRect().left - view.getBoundingClientRect().left + view.scrollLeft
    // Cut off at either side: the page is centred in the view instead.
    if (centred > left || centred + view.clientWidth < left + width)
      return Math.max(0, left - (view.clientWidth - width) / 2)
    return centred
  }

  function dispose(): void {
    if (scrollTimer) clearTimeout(scrollTimer)
  }

  return { followScrolling, choosePage, settlePosition, notePosition, keepPlace, dispose }
}
