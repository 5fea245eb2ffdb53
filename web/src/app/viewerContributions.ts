/**
 * The viewer's contribution points. The viewer (`web/src/viewer/`) knows no
 * feature: each feature that works on the pages registers here, from its own
 * folder, what it adds to every viewer:
 *
 * - `setup`: made once per viewer, inside the viewer's own setup (it may
 *   provide, watch and end with the viewer); what it answers is the feature's
 *   state in that viewer, handed back to its layers, overlays and entries, and
 *   its hooks (`keys`, `deleteSelection`, `textReleased`, …) and `exposed`
 *   operations;
 * - `layers`: components drawn over each page, in stacking order, when shown;
 * - `overlays`: components drawn over the viewer as a whole;
 * - `textMenu` and `pageMenu`: entries of the selected text's menu and of a
 *   page's menu;
 * - `tools`: the tool names the feature carries out on the page.
 *
 * A feature learns what it needs of the viewer through `ViewerContext`.
 * Removing a feature is removing its registration: the viewer shows what is
 * left.
 */
import { inject, reactive, shallowReactive, type Component, type InjectionKey } from 'vue'
import type { AnnotationRecord, DocumentRecord, PageRecord } from '../document/records'
import type { PdfJsDocument } from '../pdfjs'
import type { AppStore } from '../store/app'
import type { PageFrame } from '../viewer/pageFrame'
import type { TextMenu } from '../viewer/text/selection'
import type { PageViewport, TextItem } from '../viewer/viewCache'

/** What a feature knows of the viewer it works in. */
export interface ViewerContext {
  store: AppStore
  /** The document shown. */
  document(): DocumentRecord
  /** The zoom the pages are drawn at. */
  zoom(): number
  /** The page being read (its record), if the document has pages. */
  currentPage(): PageRecord | undefined
  /** A page's size as drawn, by its index in the bytes; none before it is drawn. */
  viewport(originalPageIndex: number): PageViewport | undefined
  /** Every drawn page's size, by its index in the bytes (reactive). */
  viewports: ReadonlyMap<number, PageViewport>
  /** A page's text runs read so far, by its index in the bytes. */
  textItems(originalPageIndex: number): TextItem[] | undefined
  /** The pdf.js document shown, opened if it is not yet; null when it cannot be. */
  pdfDocument(): Promise<PdfJsDocument | null>
  /** The pdf.js document shown, if it is open now. */
  openPdfDocument(): PdfJsDocument | null
  /** The scrolling element of the pages. */
  container(): HTMLElement | null
  /** The annotation selected in the viewer, and choosing it. */
  selection: {
    id(): string | null
    select(id: string | null): void
    /** Whether an annotation may not be changed (held by another, locked). */
    isFrozen(a: AnnotationRecord): boolean
  }
  /** Opens the in-place editor of a text box just made, after the next redraw. */
  editTextBoxSoon(a: AnnotationRecord): void
  /** What the window handed the viewer besides its document (a prop of the viewer). */
  given(name: string): unknown
  /** Says something to the window that shows the viewer (the viewer's own events). */
  emit(event: string, ...args: unknown[]): void
  /** Per-viewer state shared by features: made once by the first that asks. */
  shared<T>(key: InjectionKey<T> | symbol, make: () => T): T
}

/** What a page layer knows of its page. */
export interface PageLayerContext {
  page: PageRecord
  /** The page as drawn (none before its first drawing). */
  viewport: PageViewport | undefined
  /** The page's unrotated frame in page units. */
  frame: PageFrame | null
  /** The page's rotation, to the nearest quarter turn. */
  rotation: number
  zoom: number
  tool: string
  docId: string
  isXfa: boolean
  /** The page's text runs read so far. */
  items: TextItem[] | undefined
  isFrozen(a: AnnotationRecord): boolean
  viewer: ViewerContext
}

export interface PageLayer<S = unknown> {
  id: string
  /**
   * Its place among the page's layers, lowest first (the viewer's own: text
   * 10, search hits 20, annotations 50, links 70, form fields 80). A layer's
   * own z-index, where it sets one, is this number.
   */
  order: number
  component: Component
  /** Whether the layer is shown on this page; always when not given. */
  when?(page: PageLayerContext, state: S): boolean
  /** Its props and listeners (`onX`). */
  props?(page: PageLayerContext, state: S): Record<string, unknown>
}

export interface ViewerOverlay<S = unknown> {
  id: string
  order: number
  component: Component
  /** Over the top of the pages (notices) rather than after them (bars, editors). */
  top?: boolean
  when?(state: S, viewer: ViewerContext): boolean
  props?(state: S, viewer: ViewerContext): Record<string, unknown>
}

/** Where a menu was opened: the selected text's menu carries the selection. */
export interface MenuPlace {
  viewer: ViewerContext
  /** The selected text's menu (for `textMenu` entries). */
  textMenu?: TextMenu
  /** The page the menu was opened on (for `pageMenu` entries). */
  page?: PageRecord
  /** Closes the menu. */
  close(): void
}

export interface MenuEntry<S = unknown> {
  id: string
  order: number
  /** The catalogue key of its label. */
  label: string
  /** Catalogue keys of the lines of explanation under it. */
  hints?: string[]
  /** A lucide icon component or a character. */
  icon?: Component | string
  when?(place: MenuPlace, state: S): boolean
  run(place: MenuPlace, state: S): void
}

/** What a feature's setup may answer besides its own state. */
export interface ViewerFeatureHooks {
  /** A key while the viewer has the focus; true when taken (tried before the viewer's own). */
  keys?(event: KeyboardEvent): boolean
  /** Deletes what the feature has selected; false when it has nothing to delete. */
  deleteSelection?(): boolean
  /** A pointer release in a page's text layer. */
  textReleased?(event: MouseEvent): void
  /** Typing in the viewer (a text box's editor). */
  input?(event: Event): void
  /** A text box's record as typed, given the room its new text needs. */
  fitTyped?(typed: AnnotationRecord): AnnotationRecord
  /** Operations the window reaches through the viewer (`ref` of the viewer). */
  exposed?: Record<string, unknown>
}

export interface ViewerFeature<S extends object = ViewerFeatureHooks> {
  id: string
  /** Its place among the features (setups, hooks and exposed operations run in this order). */
  order?: number
  tools?: string[]
  /** The class the annotation layer takes for a tool of the feature's (one for several tools); null for others. */
  toolClass?(tool: string): string | null
  /** The records a press of the feature's eraser at `at` (unrotated page units) would change or delete. */
  erasedAt?(
    annotations: AnnotationRecord[],
    at: { x: number; y: number },
    isFrozen: (a: AnnotationRecord) => boolean,
  ): Iterable<string>
  /** The feature's state in the viewer, with its hooks (`ViewerFeatureHooks`). */
  setup?(viewer: ViewerContext): S & ViewerFeatureHooks
  layers?: PageLayer<S>[]
  overlays?: ViewerOverlay<S>[]
  textMenu?: MenuEntry<S>[]
  pageMenu?: MenuEntry<S>[]
}

type AnyFeature = ViewerFeature<ViewerFeatureHooks & Record<string, unknown>>

const features = shallowReactive(new Map<string, AnyFeature>())

/**
 * The tools the viewer carries out on the page. The menu bar and the toolbar
 * show the others disabled, with the reason, until the feature that brings
 * them adds its names here (`registerViewerTool`). Reactive: a tool added
 * while the window is shown (the viewer's own hand, when a document opens)
 * is offered at once.
 */
export const viewerTools: ReadonlySet<string> = reactive(new Set<string>(['select']))

/** Offers `name` in the window from now on. */
export function registerViewerTool(name: string): void {
  ;(viewerTools as Set<string>).add(name)
}

/**
 * Adds a feature to every viewer made from now on (its layers, overlays and
 * menu entries show in those shown already). Answers its removal.
 */
export function registerViewerFeature<S extends object>(feature: ViewerFeature<S>): () => void {
  const entry = feature as unknown as AnyFeature
  features.set(feature.id, entry)
  for (const tool of feature.tools ?? []) registerViewerTool(tool)
  return () => {
    if (features.get(feature.id) !== entry) return
    features.delete(feature.id)
    for (const tool of feature.tools ?? [])
      if (![...features.values()].some((f) => f.tools?.includes(tool)))
        (viewerTools as Set<string>).delete(tool)
  }
}

/** The annotation layer's class for the current tool. */
export function annotationToolClass(tool: string): string {
  for (const f of viewerFeatures()) {
    const named = f.toolClass?.(tool)
    if (named) return named
  }
  return `tool-${tool}`
}

/** The ids of the records an eraser's press at `at` would change; none without an eraser. */
export function erasedAt(
  annotations: AnnotationRecord[],
  at: { x: number; y: number },
  isFrozen: (a: AnnotationRecord) => boolean,
): Set<string> {
  const hit = new Set<string>()
  for (const f of viewerFeatures())
    for (const id of f.erasedAt?.(annotations, at, isFrozen) ?? []) hit.add(id)
  return hit
}

const byOrder = <T extends { order?: number }>(a: T, b: T) => (a.order ?? 0) - (b.order ?? 0)

/** The features registered, in their order. */
export function viewerFeatures(): AnyFeature[] {
  return [...features.values()].sort(byOrder)
}

/** One contribution with the feature it came from (whose state it is given). */
export interface Contributed<T> {
  feature: string
  item: T
}

function contributions<T extends { order: number }>(
  pick: (f: AnyFeature) => T[] | undefined,
): Contributed<T>[] {
  return viewerFeatures()
    .flatMap((f) => (pick(f) ?? []).map((item) => ({ feature: f.id, item })))
    .sort((a, b) => a.item.order - b.item.order)
}

export const pageLayers = () => contributions((f) => f.layers)
export const viewerOverlays = () => contributions((f) => f.overlays)
export const textMenuEntries = () => contributions((f) => f.textMenu)
export const pageMenuEntries = () => contributions((f) => f.pageMenu)

/** The features' state in one viewer, by feature id (what each setup answered). */
export type FeatureStates = ReadonlyMap<string, object>

export const FEATURE_STATES: InjectionKey<FeatureStates> = Symbol('features of a viewer')
export const VIEWER_CONTEXT: InjectionKey<ViewerContext> = Symbol('viewer')

/** The viewer around a component (a layer or overlay); null outside one. */
export function injectViewer(): ViewerContext | null {
  return inject(VIEWER_CONTEXT, null)
}

/** The layers shown on a page, in stacking order, each with its props. */
export function shownLayers(
  page: PageLayerContext,
  states: FeatureStates,
  layers = pageLayers(),
): { id: string; order: number; component: Component; props: Record<string, unknown> }[] {
  return layers.flatMap(({ feature, item }) => {
    const state = states.get(feature) ?? {}
    if (!states.has(feature) && features.get(feature)?.setup) return []
    if (item.when && !item.when(page, state as never)) return []
    return [
      {
        id: `${feature}:${item.id}`,
        order: item.order,
        component: item.component,
        props: item.props?.(page, state as never) ?? {},
      },
    ]
  })
}

/** The overlays shown over the viewer now, in their order. */
export function shownOverlays(
  viewer: ViewerContext,
  states: FeatureStates,
): { id: string; top: boolean; component: Component; props: Record<string, unknown> }[] {
  return viewerOverlays().flatMap(({ feature, item }) => {
    const state = (states.get(feature) ?? {}) as never
    // A feature whose setup has not run in this viewer (registered after it was made) waits for the next.
    if (!states.has(feature) && features.get(feature)?.setup) return []
    if (item.when && !item.when(state, viewer)) return []
    const props = item.props?.(state, viewer) ?? {}
    return [{ id: `${feature}:${item.id}`, top: !!item.top, component: item.component, props }]
  })
}

/** The entries of a menu shown at `place`, in their order. */
export function shownEntries(
  entries: Contributed<MenuEntry>[],
  place: MenuPlace,
  states: FeatureStates,
): { id: string; entry: MenuEntry; run(): void }[] {
  return entries.flatMap(({ feature, item }) => {
    const state = states.get(feature) ?? {}
    if (!states.has(feature) && features.get(feature)?.setup) return []
    if (item.when && !item.when(place, state as never)) return []
    return [
      { id: `${feature}:${item.id}`, entry: item, run: () => item.run(place, state as never) },
    ]
  })
}
