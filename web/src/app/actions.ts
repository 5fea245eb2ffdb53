/**
 * The hub's routing of actions (menu bar events, shortcuts, header, toolbar
 * and welcome screen) to operations, and the small actions it carries out
 * itself: stepping through search results, zoom and fit, the default zoom and
 * rotating the current page.
 *
 * Actions whose feature is not part of the program yet go to the registry of
 * pending features, which says that they are not available yet (or runs the
 * feature once it has landed).
 * An action on a document whose bytes are still arriving runs once they have.
 * `handles` tells the menu bar which actions run something, so that it shows the
 * others disabled. Features add their actions through `more` or `registerActions`.
 */
import { shallowReactive } from 'vue'
import { bytesPending, documentBytes } from '../document/arriving'
import { xfaGuard } from '../shell/messages'
import type { AppStore } from '../store/app'
import { stepZoom } from '../viewer/zoom'
import type { DocumentFlows } from './flows'
import { isPendingFeature, isProvided, runPendingFeature } from './pendingFeatures'

type ActionHandler = (arg?: unknown) => void

// Actions of features that plug into the hub (each feature folder registers its
// own). Reactive, so that the menu's enabled entries follow registrations made
// after it was drawn.
const registered = shallowReactive(new Map<string, ActionHandler>())

/**
 * Registers a feature's actions under their menu ids; answers the function
 * that takes them back. The hub's own actions keep precedence.
 */
export function registerActions(actions: Record<string, ActionHandler>): () => void {
  for (const [name, run] of Object.entries(actions)) registered.set(name, run)
  return () => {
    for (const [name, run] of Object.entries(actions))
      if (registered.get(name) === run) registered.delete(name)
  }
}

/** Runs a registered feature action; false when none has that name. */
export function dispatchRegisteredAction(action: string, arg?: unknown): boolean {
  const run = registered.get(action)
  if (!run) return false
  run(arg)
  return true
}

export interface ActionContext {
  store: AppStore
  flows: DocumentFlows
  t: (key: string, params?: Record<string, unknown>, plural?: number) => string
  /** Asks the window to close (the close request then runs). */
  quit: () => void
  openUndoHistory: () => void
  /** Opens the document properties dialog for the active document. */
  editMetadata: () => void
  repairDocument: () => void
  /** The actions of features that register with the hub. */
  more?: Record<string, (arg?: unknown) => void>
}

export function nextSearchResult(store: AppStore, step: 1 | -1): void {
  const n = store.searchResults.length
  if (n === 0) return
  const index =
    step > 0
      ? (store.currentSearchIndex + 1) % n
      : store.currentSearchIndex === 0
        ? n - 1
        : store.currentSearchIndex - 1
  store.setCurrentSearchIndex(index)
  const doc = store.activeDocument
  if (doc) store.setCurrentPage(doc.id, store.searchResults[index].pageNumber)
}

/**
 * Actions that never read the active document's bytes; every other one waits
 * until they have arrived (a large file is shown before they all have).
 */
const NEEDS_NO_BYTES = new Set([
  'open-document',
  'open-recent',
  'close-document',
  'quit',
  'find',
  'find-next',
  'find-previous',
  'zoom-in',
  'zoom-out',
  'actual-size',
  'fit-page',
  'fit-width',
  'set-default-zoom',
  'toggle-sidebar',
  'next-tab',
  'previous-tab',
])

function focusSearch(): void {
  document.querySelector<HTMLElement>('.search-input')?.focus()
}

export function createActionDispatcher(ctx: ActionContext) {
  const { store, flows } = ctx
  const active = () => store.activeDocument

  const zoomStep = (direction: 1 | -1) => {
    const doc = active()
    if (doc) store.setZoom(doc.id, stepZoom(doc.zoom, direction))
  }
  const fitMode = (mode: 'page' | 'width') => {
    const doc = active()
    if (doc) store.setFitMode(doc.id, mode)
  }

  const table: Record<string, (arg?: unknown) => void> = {
    'open-document': () => void flows.openFromDialog(),
    'open-recent': (path) => void flows.openRecent(String(path)),
    'save-document': () => void flows.saveActive(),
    'save-as': () => void flows.saveActiveAs(),
    'close-document': () => {
      if (active()) void flows.closeDocumentTab()
    },
    quit: () => ctx.quit(),
    undo: () => store.undo(),
    redo: () => store.redo(),
    'undo-history': () => ctx.openUndoHistory(),
    find: () => focusSearch(),
    'find-next': () => nextSearchResult(store, 1),
    'find-previous': () => nextSearchResult(store, -1),
    'zoom-in': () => zoomStep(1),
    'zoom-out': () => zoomStep(-1),
    'actual-size': () => {
      const doc = active()
      if (doc) store.setZoom(doc.id, 1)
    },
    'fit-page': () => fitMode('page'),
    'fit-width': () => fitMode('width'),
    'set-default-zoom': () => {
      const doc = active()
      if (!doc) return
      if (doc.fitMode) store.setDefaultFitMode(doc.fitMode)
      else store.setDefaultZoom(doc.zoom)
    },
    'rotate-page': () => {
      const doc = active()
      if (!doc || xfaGuard(doc)) return
      store.rotatePage(doc.id, doc.currentPage, 90)
    },
    'toggle-comment': () => {
      if (active()) store.setTool(store.currentTool === 'comment' ? 'select' : 'comment')
    },
    'toggle-sidebar': () => store.toggleSidebar(),
    'next-tab': () => store.activateNeighbourTab(1),
    'previous-tab': () => store.activateNeighbourTab(-1),
    'edit-metadata': () => ctx.editMetadata(),
    'repair-document': () => ctx.repairDocument(),
    ...ctx.more,
  }

  /**
   * Runs an action; a pending feature's says it is not available yet. Answers
   * false when the action names nothing the program knows.
   */
  function dispatch(action: string, arg?: unknown): boolean {
    const run = table[action] ?? registered.get(action)
    const go = run
      ? () => run(arg)
      : isPendingFeature(action)
        ? () => runPendingFeature(action, ctx.t, arg)
        : null
    if (!go) return false
    const doc = active()
    if (doc && bytesPending(doc) && !NEEDS_NO_BYTES.has(action))
      // A failed read has closed the document and said why: nothing runs.
      documentBytes(doc).then(go, () => {})
    else go()
    return true
  }

  /** Whether an action names something the program does. */
  function handles(action: string): boolean {
    return (
      Object.hasOwn(table, action) ||
      registered.has(action) ||
      (isPendingFeature(action) && isProvided(action))
    )
  }

  return { dispatch, handles }
}
