/**
 * The window's one live-markup state and the watches that drive it: a change
 * to the annotations or the field values of a shared document schedules a
 * push, office news about a document's markup fetches it, a lost connection
 * ends every live state (holds lapse on the host), and a document that is
 * closed or leaves the office (Save As) releases its holds.
 *
 * Main thread only; created on first use, after the stores exist.
 */
import { watch } from 'vue'
import type { DocumentRecord } from '../../document/records'
import { useAppStore } from '../../store/app'
import { Holds } from '../../viewer/annotations/holds'
import { officeSessionId } from '../../viewer/annotations/holds'
import { LiveMarkup } from './liveMarkup'
import { CheckoutClient, structureKey } from './checkoutClient'
import { loadPDFDocument } from '../../document/openDocument'
import { hubExtensions } from '../../app/extensions'
import { i18n } from '../../i18n'
import { askYesNo, showError, showInfo } from '../../shell/messages'
import { createOfficeDocuments, type OfficeDocuments } from './officeDocuments'
import { useShareStore, type ShareError } from './shareStore'

let live: LiveMarkup | null = null
let liveStore: object | null = null
let checkout: CheckoutClient | null = null

// The viewer holds the annotation or field being edited in a live office
// document, and writes a shared XFA form's typed values without it counting
// as an edit.
hubExtensions.holdOfficeItem = (id, item) => windowLiveMarkup().holdItem(id, item)
hubExtensions.rewriteSharedQuietly = (id, write) => windowCheckout().rewriteQuietly(id, write)

/** The window's live markup, sent through the office connection. */
export function windowLiveMarkup(): LiveMarkup {
  const store = useAppStore()
  if (live && liveStore === store) return live
  live?.dispose()
  checkout?.stop()
  checkout = null
  liveStore = store
  const share = useShareStore()
  const holds = new Holds({
    hold: (id, item, session) => share.holdMarkup(id, item, session),
    release: (id, item, session) => share.releaseMarkup(id, item, session),
    say: (refusal) => share.say(refusal as ShareError),
    fetch: (office) => live?.markupNewsArrived(office),
  })
  live = new LiveMarkup(
    store,
    {
      markup: (id, since) => share.markup(id, since) as never,
      seedMarkup: (id, items) => share.seedMarkup(id, items) as never,
      putMarkup: (id, item, base, value, session) =>
        share.putMarkup(id, item, base, value, session) as never,
      deleteMarkup: (id, item, base, session) => share.deleteMarkup(id, item, base, session),
      say: (error) => share.say(error),
    },
    holds,
    officeSessionId,
  )
  return live
}

/** The window's check-outs of office documents. */
export function windowCheckout(): CheckoutClient {
  const markup = windowLiveMarkup()
  if (checkout) return checkout
  const share = useShareStore()
  checkout = new CheckoutClient(
    useAppStore(),
    {
      role: () => share.role,
      checkOut: (id, base, session) => share.checkOut(id, base, session),
      renewCheckOut: (id, session) => share.renewCheckOut(id, session),
      checkIn: (id, base, bytes, items, session) => share.checkIn(id, base, bytes, items, session),
      cancelCheckOut: (id, session) => share.cancelCheckOut(id, session),
      openDocument: (id) => share.openDocument(id),
      say: (error) => share.say(error),
    },
    markup,
    (bytes, name) => loadPDFDocument(bytes, name),
    officeSessionId,
  )
  return checkout
}

/** What the window lends the office side. */
export interface WindowFlows {
  /** The window's Save As, offered when a save to the office fails. */
  saveAs: () => void
  /** The document as shown, written; null when the user stopped (redaction offer). */
  bytesForOffice: (doc: DocumentRecord) => Promise<Uint8Array | null>
}

/** The window's office documents: opening from the library, adding, saving to the office. */
export function windowOfficeDocuments(flows: WindowFlows): OfficeDocuments {
  const store = useAppStore()
  const share = useShareStore()
  const pages = windowCheckout()
  const t = (key: string, params?: Record<string, unknown>) =>
    i18n.global.t(key, params ?? {}) as string
  return createOfficeDocuments(store, share, {
    load: (bytes, name) => loadPDFDocument(bytes, name),
    write: (doc) => flows.bytesForOffice(doc),
    attach: async (id) => {
      pages.pauseStructureWatch(id)
      await pages.resyncShared(id)
    },
    quiet: (id) => pages.pauseStructureWatch(id),
    checkIn: (id, bytes) => pages.checkInShared(id, bytes),
    showError: (text) => showError(text),
    showInfo: (text) => showInfo(text),
    askSaveCopy: (text) =>
      askYesNo(text, {
        title: t('share.library.saveFailedTitle'),
        yesLabel: t('share.library.saveCopy'),
        noLabel: t('common.cancel'),
      }),
    saveAs: flows.saveAs,
    t,
    locale: () => String(i18n.global.locale.value),
  })
}

/**
 * Starts the watches and plugs the office's save into the window's flows;
 * answers the function that ends them.
 */
export function followLiveMarkup(documents: OfficeDocuments): () => void {
  const store = useAppStore()
  const share = useShareStore()
  const markup = windowLiveMarkup()
  const pages = windowCheckout()
  const stops: Array<() => void> = []

  hubExtensions.saveToOffice = (doc, bytes) => documents.sendToOffice(doc, bytes)
  hubExtensions.saveSharedDocument = (doc, bytes, reload) =>
    documents.saveToOffice(doc, bytes, reload)
  hubExtensions.sayOffice = (key) => share.say({ key, message: key, params: {} })
  stops.push(() => {
    delete hubExtensions.saveToOffice
    delete hubExtensions.saveSharedDocument
    delete hubExtensions.sayOffice
  })
  stops.push(
    watch(
      () => share.documentChange,
      (change) => {
        if (change) void documents.followVersion(change)
      },
    ),
  )
  // A connection began: the documents of that very office become live again.
  stops.push(
    watch(
      () => share.officeFingerprint,
      (now) => {
        if (now) documents.reattachAll()
      },
    ),
  )

  // What is shared of each live document: its annotations, field values and typed fields.
  stops.push(
    watch(
      () =>
        store.documents
          .filter((d) => d.shared && store.liveMarkup[d.id])
          .map((d) => [
            d.id,
            d.pages.map((p) => [p.annotations, p.formFields.map((f) => f.value)]),
            store.formTouched[d.id],
          ]),
      (docs) => {
        for (const [id] of docs) markup.schedulePush(id as string)
      },
      { deep: true },
    ),
  )
  stops.push(
    watch(
      () => share.markupNews,
      (news) => {
        if (news) markup.markupNewsArrived(news.id)
      },
    ),
  )
  stops.push(
    watch(
      () => share.lostOffice,
      (office) => {
        if (office !== null) markup.stopAllLiveMarkup()
      },
    ),
  )
  // The structure of every office document: a change may check it out.
  stops.push(
    watch(
      () =>
        store.documents
          .filter((d) => d.shared)
          .map((d) => `${d.id}:${structureKey(d)}`)
          .join('\n'),
      () => {
        for (const d of store.documents) if (d.shared) void pages.pagesChanged(d.id)
      },
    ),
  )
  // Closed, or no longer shared (Save As): holds and check-outs go back at once.
  stops.push(
    watch(
      () => store.documents.filter((d) => d.shared).map((d) => d.id),
      (now, before) => {
        for (const id of before ?? [])
          if (!now.includes(id)) {
            markup.stopLiveMarkup(id)
            pages.releaseCheckOut(id)
          }
      },
    ),
  )
  return () => {
    for (const stop of stops) stop()
    markup.dispose()
    pages.stop()
  }
}
