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
import { useAppStore } from '../../store/app'
import { Holds } from '../../viewer/annotations/holds'
import { officeSessionId } from '../../viewer/annotations/holds'
import { LiveMarkup } from './liveMarkup'
import { CheckoutClient, structureKey } from './checkoutClient'
import { loadPDFDocument } from '../../document/openDocument'
import { useShareStore, type ShareError } from './shareStore'

let live: LiveMarkup | null = null
let liveStore: object | null = null
let checkout: CheckoutClient | null = null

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

/** Starts the watches; answers the function that ends them. */
export function followLiveMarkup(): () => void {
  const store = useAppStore()
  const share = useShareStore()
  const markup = windowLiveMarkup()
  const pages = windowCheckout()
  const stops: Array<() => void> = []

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
