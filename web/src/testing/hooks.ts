/**
 * The handle the end-to-end tests drive the real program through,
 * `window.__vellumo`. It exists only when the shell runs the program under
 * automation; an ordinary run has no such handle.
 */
import { holdAnswers, invoke, isAutomation, listen } from '../ipc'
import {
  dataUrls,
  pdfjsLib,
  sharedPdfWorker,
  sharedWorkerReady,
  type PdfJsDocument,
} from '../pdfjs'
import * as documentCore from '../document'
import { dispatchRegisteredAction } from '../app/actions'
import { useAppStore } from '../store/app'
import { shownMessages } from '../shell/messages'

export interface TestHooks {
  invoke: typeof invoke
  listen: typeof listen
  /** Whether pdf.js parses in a worker of its own (not on the page's thread). */
  pdfWorker: () => Promise<{ worker: boolean }>
  documentCore: () => Promise<typeof documentCore>
  /** Runs a feature's action (merge, split, add-pages, …) as the menu does. */
  action: (name: string, arg?: unknown) => boolean
  /** The built-in converter, loaded as page work loads it. */
  builtinConverter: () => Promise<{
    convertBuiltinToPdf(bytes: Uint8Array, name: string): Promise<Uint8Array>
  }>
  /** Page work (merging among it), loaded as its dialogs load it. */
  pageOperations: () => Promise<typeof import('../features/pages/pageOperations')>
  /** Bates numbering, loaded as its dialog loads it. */
  bates: () => Promise<typeof import('../features/bates/batesService')>
  /** Signing and checking signatures, and the back end's digests, loaded as their dialog loads them. */
  signatures: () => Promise<
    typeof import('../features/signatures/pdfSign') &
      typeof import('../features/signatures/rangeDigests')
  >
  /** Flattening, loaded as Save & Flatten loads it. */
  flatten: () => Promise<typeof import('../features/pages/flatten')>
  /** Chooses a tool, as the toolbar does. */
  setTool: (tool: string) => void
  /** The tool chosen now. */
  currentTool: () => string
  /** The active document's current page (0 without one). */
  currentPage: () => number
  /**
   * Opens a document of `length` bytes with pdf.js, fetching only the pieces
   * it asks for through `read` (the benchmarks measure loading by ranges).
   */
  pdfjsByRanges: (
    length: number,
    read: (begin: number, end: number) => Promise<Uint8Array>,
  ) => Promise<PdfJsDocument>
  /** Shows an item of the active document as held by another office member (null: by nobody). */
  holdAsOther: (itemId: string, name: string | null) => void
  /** The active document's annotation records, page by page, as plain data. */
  annotations: () => Array<Record<string, unknown>>
  /** The SHA-256 (hex) of the active document's bytes, or null without bytes. */
  documentDigest: () => Promise<string | null>
  /**
   * Holds back the answers of command `name` (run as ever) until
   * `releaseAnswers(name)`: a check that answers late.
   */
  holdAnswers: (name: string) => void
  releaseAnswers: (name: string) => void
  /** The texts of the message boxes shown so far, in order. */
  messages: () => string[]
}

declare global {
  interface Window {
    __vellumo?: TestHooks
  }
}

/** Installs `window.__vellumo` under automation; answers whether it did. */
export function installTestHooks(target: Window = window): boolean {
  if (!isAutomation()) return false
  const held = new Map<string, { until: Promise<void>; release: () => void }>()
  holdAnswers((name) => held.get(name)?.until ?? null)
  target.__vellumo = {
    holdAnswers: (name) => {
      if (held.has(name)) return
      let release!: () => void
      const until = new Promise<void>((resolve) => (release = resolve))
      held.set(name, { until, release })
    },
    releaseAnswers: (name) => {
      held.get(name)?.release()
      held.delete(name)
    },
    invoke,
    listen,
    pdfWorker: async () => {
      await sharedWorkerReady()
      return {
        worker: typeof Worker !== 'undefined' && (await sharedPdfWorker())?.port instanceof Worker,
      }
    },
    documentCore: async () => documentCore,
    action: dispatchRegisteredAction,
    builtinConverter: () => import('../features/pages/builtinConverter'),
    pageOperations: () => import('../features/pages/pageOperations'),
    bates: () => import('../features/bates/batesService'),
    signatures: async () => {
      const [sign, digests] = await Promise.all([
        import('../features/signatures/pdfSign'),
        import('../features/signatures/rangeDigests'),
      ])
      return { ...sign, ...digests }
    },
    flatten: () => import('../features/pages/flatten'),
    setTool: (tool) => useAppStore().setTool(tool),
    currentTool: () => useAppStore().currentTool,
    currentPage: () => useAppStore().activeDocument?.currentPage ?? 0,
    pdfjsByRanges: async (length, read) => {
      const { PDFDataRangeTransport, getDocument } = await pdfjsLib()
      const transport = new PDFDataRangeTransport(length, null)
      transport.requestDataRange = (begin: number, end: number) => {
        void read(begin, end).then((chunk) => transport.onDataRange(begin, chunk))
      }
      const w = await sharedPdfWorker()
      return getDocument({
        range: transport,
        disableAutoFetch: true,
        disableStream: true,
        verbosity: 0,
        ...(w ? { worker: w } : {}),
        ...dataUrls(),
      }).promise
    },
    holdAsOther: (itemId, name) => {
      const store = useAppStore()
      const id = store.activeDocument?.id
      if (!id) return
      const held = { ...store.heldBy[id] }
      if (name === null) delete held[itemId]
      else held[itemId] = name
      store.heldBy = { ...store.heldBy, [id]: held }
    },
    annotations: () =>
      JSON.parse(
        JSON.stringify(
          useAppStore().activeDocument?.pages.flatMap((p) =>
            p.annotations.map((a) => ({ ...a, imageData: undefined })),
          ) ?? [],
        ),
      ),
    documentDigest: async () => {
      const data = useAppStore().activeDocument?.data
      if (!data) return null
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', data as BufferSource))
      return [...digest].map((b) => b.toString(16).padStart(2, '0')).join('')
    },
    messages: () => [...shownMessages],
  }
  return true
}
