/**
 * The page list of a very long document shown through a window (scrollMap.ts):
 * which rows are made, the spacers' heights, the window moved as the view
 * nears its edge, and places (a page and a share of its height) scrolled to
 * through the mapping. A document laid out whole is left alone (`rows` null).
 */
import { computed, nextTick, ref, shallowRef, watch, type Ref } from 'vue'
import type { Row } from './usePageRows'
import {
  furthestOffset,
  isWindowed,
  needsRecentre,
  pageWindow,
  pinnedWindow,
  placeOf,
  rowAt,
  rowLayout,
  toDocument,
  toScroll,
  type PageWindow,
  type RowLayout,
} from './scrollMap'

/** The view's height assumed before the container is laid out. */
const UNLAID_VIEW = 1000
/** Scrolling has come to rest after this long without a scroll. */
const SETTLE_MS = 200

export interface PageWindowTargets {
  container: Ref<HTMLElement | null>
  rows: () => Row[]
  /** A row's height as laid out (its tallest place). */
  rowHeight: (row: Row) => number
  /** The position in the page list of page `n`, -1 without it. */
  positionOf: (n: number) => number
  /** The position of the current page. */
  currentPosition: () => number
  /** After the rows made have changed and are laid out. */
  moved: () => void
}

interface Anchor {
  row: number
  /** The share of the row's height above the view's top (past 1: in the gap after it). */
  within: number
  /**
   * Where the anchor is shown while the view is being scrolled: at this
   * scroll offset, in a list this high (`pinnedWindow`); else where the
   * scaled spacers put it.
   */
  pinned?: { scrollTop: number; scrollHeight: number }
}

export function usePageWindow(t: PageWindowTargets) {
  const layout = computed(() => rowLayout(t.rows().map(t.rowHeight)))
  const windowed = computed(() => isWindowed(layout.value))
  const view = ref(0)
  const rowOf = (position: number) =>
    Math.max(
      0,
      t.rows().findIndex((row) => row.includes(position)),
    )
  const anchor = shallowRef<Anchor>({ row: rowOf(t.currentPosition()), within: 0 })

  const current = computed<PageWindow | null>(() => {
    if (!windowed.value) return null
    const l = layout.value
    const { row, within, pinned } = anchor.value
    const y = placeOf(l, row, within)
    const height = view.value || UNLAID_VIEW
    const moved = pinned && pinnedWindow(l, y, pinned.scrollTop, height, pinned.scrollHeight)
    return moved || pageWindow(l, y, height, rowOf(t.currentPosition()))
  })

  /** The rows to make, or null when the list is laid out whole. */
  const rows = computed(() => {
    const w = current.value
    return w ? t.rows().slice(w.first, w.last + 1) : null
  })
  const before = computed(() => (current.value?.before ? `${current.value.before}px` : null))
  const after = computed(() => (current.value?.after ? `${current.value.after}px` : null))

  /** The window, layout and rows the rows on screen were made for. */
  let shown: { layout: RowLayout; window: PageWindow; rows: Row[] } | null = null
  watch(
    current,
    (w) => {
      shown = w ? { layout: layout.value, window: w, rows: t.rows() } : null
    },
    { flush: 'post', immediate: true },
  )

  /** The true offset at the top of the view now, or null when not windowed. */
  function trueOffset(): number | null {
    const el = t.container.value
    if (!el || !shown) return null
    const top = el.scrollTop
    const view = el.clientHeight
    if (top <= 0) return 0
    // The end of the scroll range is the document's end, whatever the engine
    // counts of the padding below the rows.
    if (top >= el.scrollHeight - view - 1) return furthestOffset(shown.layout, view)
    return toDocument(shown.layout, shown.window, top)
  }

  function anchorAt(l: RowLayout, y: number): Anchor {
    let row = rowAt(l, y)
    // In the gap after a row, the place is just above the next one.
    if (row + 1 < l.tops.length && y > l.tops[row] + l.heights[row]) row++
    const h = l.heights[row] ?? 0
    return { row, within: h > 0 ? (y - (l.tops[row] ?? 0)) / h : 0 }
  }

  function sameHeights(a: RowLayout, b: RowLayout | undefined): boolean {
    if (!b || a.heights.length !== b.heights.length || a.scale !== b.scale) return false
    for (let r = 0; r < a.heights.length; r++) if (a.heights[r] !== b.heights[r]) return false
    return true
  }

  let placing = 0
  /** Makes the rows around `a` and scrolls to it, once they are laid out. */
  async function moveTo(a: Anchor): Promise<void> {
    const mine = ++placing
    const el = t.container.value
    if (el) view.value = el.clientHeight
    anchor.value = a
    await nextTick()
    const w = current.value
    const box = t.container.value
    if (!w || !box || mine !== placing) return
    const target = toScroll(layout.value, w, placeOf(layout.value, a.row, a.within))
    if (Math.abs(box.scrollTop - target) > 0.5) box.scrollTop = target
  }

  let settleTimer: ReturnType<typeof setTimeout> | null = null

  /**
   * While the view is being scrolled, the rows near it are made where they
   * show at the scroll offset it is at, which is left alone (a smooth scroll
   * goes on to where it was going); once it rests, the window takes its
   * scaled place again.
   */
  function onScroll(): void {
    const el = t.container.value
    scrolls++
    if (!el || !shown || !windowed.value) return
    if (settleTimer) clearTimeout(settleTimer)
    settleTimer = setTimeout(settle, SETTLE_MS)
    if (!needsRecentre(shown.layout, shown.window, el.scrollTop, el.clientHeight)) return
    const y = trueOffset()
    if (y === null) return
    const a = anchorAt(shown.layout, y)
    const pinned = { scrollTop: el.scrollTop, scrollHeight: shown.window.scrollHeight }
    const w = pinnedWindow(shown.layout, y, pinned.scrollTop, el.clientHeight, pinned.scrollHeight)
    // Near the list's ends no spacer may fit: the window is placed anew once
    // the view rests (setting the offset now would stop a smooth scroll to Home or End).
    if (!w) return
    view.value = el.clientHeight
    anchor.value = { ...a, pinned }
  }

  /** Scroll events seen, to tell whether the view moved during the frames waited for. */
  let scrolls = 0
  let settleFrame: number | null = null

  /**
   * The view rests once no scroll came for `SETTLE_MS` and for two frames
   * after: under load a smooth scroll's steps (Home, End) come further apart
   * than the timer, and setting the offset then stopped it on its way.
   */
  function settle(): void {
    settleTimer = null
    const seen = scrolls
    const frame = () =>
      requestAnimationFrame(() => {
        settleFrame = null
        if (seen === scrolls && !settleTimer) settleNow()
      })
    settleFrame = requestAnimationFrame(() => (settleFrame = frame()))
  }

  function settleNow(): void {
    const el = t.container.value
    if (!el || !shown || !windowed.value) return
    const uncovered = needsRecentre(shown.layout, shown.window, el.scrollTop, el.clientHeight)
    if (!anchor.value.pinned && !uncovered) return
    const y = trueOffset()
    if (y !== null) void moveTo(anchorAt(shown.layout, y))
  }

  /**
   * In a windowed list, scrolls to page `n` with the share `within` of its
   * height above the view's top (true); false when the list is laid out whole.
   */
  function place(n: number, within: number): boolean {
    if (!windowed.value) return false
    const position = t.positionOf(n)
    if (position < 0) return true
    void moveTo({ row: rowOf(position), within })
    return true
  }

  /** The place the view keeps across the change of sizes under way (`keep`). */
  let kept: { position: number; within: number } | null = null

  /**
   * The place to keep across the change of the rows' sizes now under way (a
   * zoom): page `n` with the share `within` of its height above the view's
   * top. The rows laid out anew are placed there, not where the view's old
   * offset falls in them, so that nothing moves the view to another place
   * before the zoom gives it back (late frames under load left it there,
   * another page current, for longer than a page change is held).
   */
  function keep(n: number, within: number): void {
    const position = t.positionOf(n)
    if (!windowed.value || position < 0) return
    kept = { position, within }
    // Only for the change made with it, laid out in the same update.
    void nextTick(() => (kept = null))
  }

  // The place in view is kept when rows change (a zoom, page sizes read, the
  // two-page view): the same page at the same share of its row's height.
  watch(
    layout,
    (l, old) => {
      if (!windowed.value || sameHeights(l, old)) return
      if (kept) {
        const { position, within } = kept
        kept = null
        void moveTo({ row: rowOf(position), within })
        return
      }
      const y = trueOffset()
      if (y === null || !shown) return
      const before = anchorAt(shown.layout, y)
      const position = shown.rows[before.row]?.find((p) => p !== null)
      const row = position === undefined || position === null ? before.row : rowOf(position)
      void moveTo({ row, within: before.within })
    },
    { flush: 'pre' },
  )

  watch(
    () => (current.value ? `${current.value.first}:${current.value.last}` : ''),
    () => t.moved(),
    { flush: 'post' },
  )

  let resizeObserver: ResizeObserver | null = null
  function attach(): void {
    const el = t.container.value
    if (!el) return
    el.addEventListener('scroll', onScroll, { passive: true })
    if (typeof ResizeObserver === 'undefined') return
    resizeObserver = new ResizeObserver(() => {
      if (windowed.value && shown && el.clientHeight !== shown.window.view) {
        const y = trueOffset()
        if (y !== null) void moveTo(anchorAt(shown.layout, y))
      }
    })
    resizeObserver.observe(el)
  }

  function detach(): void {
    if (settleTimer) clearTimeout(settleTimer)
    if (settleFrame !== null) cancelAnimationFrame(settleFrame)
    t.container.value?.removeEventListener('scroll', onScroll)
    resizeObserver?.disconnect()
  }

  return { windowed, layout, rows, before, after, place, keep, trueOffset, attach, detach }
}
