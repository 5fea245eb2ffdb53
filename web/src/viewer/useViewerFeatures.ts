/**
 * The features of one viewer: each registered feature's setup run once in the
 * viewer's setup, over the one `ViewerContext` the viewer gives them all; their
 * states provided to the pages and overlays (`FEATURE_STATES`, `VIEWER_CONTEXT`),
 * and their hooks gathered in the features' order.
 */
import { computed, provide, ref, type Ref } from 'vue'
import {
  FEATURE_STATES,
  VIEWER_CONTEXT,
  shownEntries,
  shownOverlays,
  pageMenuEntries,
  textMenuEntries,
  viewerFeatures,
  type ViewerContext,
  type ViewerFeatureHooks,
} from '../app/viewerContributions'
import type { PageRecord } from '../document/records'
import type { TextMenu } from './text/selection'

/** The viewer's side of the context; `shared` is made here. */
export type ViewerGivens = Omit<ViewerContext, 'shared'>

export function useViewerFeatures(givens: ViewerGivens) {
  const bag = new Map<unknown, unknown>()
  const viewer: ViewerContext = {
    ...givens,
    shared<T>(key: symbol | object, make: () => T): T {
      if (!bag.has(key)) {
        const value = make()
        bag.set(key, value)
        provide(key as symbol, value)
      }
      return bag.get(key) as T
    },
  }
  provide(VIEWER_CONTEXT, viewer)
  const states = new Map<string, ViewerFeatureHooks>()
  for (const feature of viewerFeatures())
    states.set(feature.id, (feature.setup?.(viewer) ?? {}) as ViewerFeatureHooks)
  provide(FEATURE_STATES, states)
  const hooks = [...states.values()]

  /** The page menu open now: where, on which page, and the entries the features bring there. */
  const pageMenu = ref<{ x: number; y: number; page: PageRecord } | null>(null)
  const closePageMenu = () => void (pageMenu.value = null)
  function openPageMenu(event: MouseEvent, page: PageRecord): void {
    pageMenu.value = pageMenuEntries().length ? { x: event.clientX, y: event.clientY, page } : null
  }
  const pageMenuShown = computed(() => {
    const open = pageMenu.value
    if (!open) return null
    const place = { viewer, page: open.page, close: closePageMenu }
    const entries = shownEntries(pageMenuEntries(), place, states)
    return entries.length ? { x: open.x, y: open.y, entries } : null
  })

  return {
    viewer,
    states,
    /** The first feature that takes the key. */
    keys: (event: KeyboardEvent): boolean => hooks.some((h) => h.keys?.(event) ?? false),
    /** The first feature that had something selected to delete. */
    deleteSelection: (): boolean => hooks.some((h) => h.deleteSelection?.() ?? false),
    textReleased(event: MouseEvent): void {
      for (const h of hooks) h.textReleased?.(event)
    },
    input(event: Event): void {
      for (const h of hooks) h.input?.(event)
    },
    fitTyped: (typed: Parameters<NonNullable<ViewerFeatureHooks['fitTyped']>>[0]) =>
      hooks.reduce((record, h) => h.fitTyped?.(record) ?? record, typed),
    /** The overlays shown over the viewer now, in their order. */
    overlays: computed(() => shownOverlays(viewer, states)),
    /** The entries the features bring to the menu of the selected text, while it is open. */
    textMenu: (menu: Ref<TextMenu | null>, close: () => void) =>
      computed(() =>
        menu.value
          ? shownEntries(textMenuEntries(), { viewer, textMenu: menu.value, close }, states)
          : [],
      ),
    /** The page's menu with its entries, while one is open and has any. */
    pageMenu: pageMenuShown,
    /** Opens the page's menu at the pointer (nothing shows when no feature has an entry there). */
    openPageMenu,
    /**
     * A right-click on a page outside its text layer: its menu (an annotation's
     * right-click opens the annotation's menu and goes no further).
     */
    openPageMenuAt(event: MouseEvent): void {
      const wrapper = (event.target as Element | null)?.closest?.('.pdf-page-wrapper')
      const n = Number(wrapper?.getAttribute('data-page'))
      const page = viewer.document().pages.find((p) => p.pageNumber === n)
      if (page) openPageMenu(event, page)
    },
    closePageMenu,
    /** Every feature's operations for the window, in one object. */
    exposed: Object.assign({}, ...hooks.map((h) => h.exposed ?? {})) as Record<string, unknown>,
  }
}
