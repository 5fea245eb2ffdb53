/**
 * Which pages are in or near the view, followed with one IntersectionObserver
 * over the rows of pages (the rows stay while the pages in them come and go
 * as components).
 */
import { shallowReactive, type Ref } from 'vue'

const VISIBILITY_MARGIN = '200px 0px'
const VISIBILITY_STEPS = [0, 0.25, 0.5, 0.75, 1]

export interface VisiblePagesTargets {
  container: Ref<HTMLElement | null>
  pageCount: () => number
  /** Called after each change of what is in view. */
  changed: () => void
}

export function useVisiblePages(t: VisiblePagesTargets) {
  /** Visible page numbers in the order they became visible. */
  const visiblePages = new Map<number, true>()
  /** The same numbers for the pages' own display (each page reads only its own). */
  const nearPages = shallowReactive(new Set<number>())
  /** How much of each visible page is in view. */
  const pageRatios = new Map<number, number>()
  let observer: IntersectionObserver | null = null
  /** The rows watched, while the rows are made a window at a time (see `followRows`). */
  const watched = new Set<Element>()

  /** The visible pages' positions in the list, in the order they became visible. */
  function visiblePositions(): number[] {
    const count = t.pageCount()
    return [...visiblePages.keys()].map((n) => n - 1).filter((p) => p >= 0 && p < count)
  }

  /** Watches the rows laid out now, forgetting what was seen before. */
  function observePages(): void {
    observer?.disconnect()
    const el = t.container.value
    if (!el || typeof IntersectionObserver === 'undefined') return
    visiblePages.clear()
    pageRatios.clear()
    nearPages.clear()
    watched.clear()
    observer = new IntersectionObserver(onVisibility, {
      root: el,
      rootMargin: VISIBILITY_MARGIN,
      threshold: VISIBILITY_STEPS,
    })
    for (const row of el.querySelectorAll('.pdf-spread-row')) {
      observer.observe(row)
      watched.add(row)
    }
  }

  /**
   * Follows the rows made now, when only a window of them is: the rows that
   * came are watched, and the pages of the rows that went are out of view.
   */
  function followRows(): void {
    const el = t.container.value
    if (!el || !observer) return
    const rows = new Set(el.querySelectorAll('.pdf-spread-row'))
    let dropped = false
    for (const row of [...watched]) {
      if (rows.has(row)) continue
      observer.unobserve(row)
      watched.delete(row)
      for (const text of ((row as HTMLElement).dataset.pages ?? '').split(',')) {
        const n = Number(text)
        dropped = visiblePages.delete(n) || dropped
        pageRatios.delete(n)
        nearPages.delete(n)
      }
    }
    for (const row of rows) {
      if (watched.has(row)) continue
      observer.observe(row)
      watched.add(row)
    }
    if (dropped) t.changed()
  }

  function onVisibility(entries: IntersectionObserverEntry[]): void {
    const count = t.pageCount()
    // Of the pages that come into view together, the most visible is drawn first.
    const ordered = [...entries].sort((a, b) => b.intersectionRatio - a.intersectionRatio)
    for (const entry of ordered) {
      for (const text of ((entry.target as HTMLElement).dataset.pages ?? '').split(',')) {
        const n = Number(text)
        if (!Number.isInteger(n) || n < 1 || n > count) continue
        if (entry.isIntersecting) {
          pageRatios.set(n, entry.intersectionRatio)
          if (!visiblePages.has(n)) visiblePages.set(n, true)
          nearPages.add(n)
        } else {
          pageRatios.delete(n)
          visiblePages.delete(n)
          nearPages.delete(n)
        }
      }
    }
    t.changed()
  }

  function disconnect(): void {
    observer?.disconnect()
  }

  return { nearPages, pageRatios, visiblePositions, observePages, followRows, disconnect }
}
