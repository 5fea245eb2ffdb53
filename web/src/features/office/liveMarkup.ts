/**
 * Live markup of office documents: every annotation and every filled form
 * field of a document opened from an office library is an item of the
 * office's markup layer. This window pushes its own changes 250 ms after the
 * last edit, fetches what changed since the revision it last applied when
 * the office says so, and holds the item being edited.
 *
 * Items are compared by their canonical text only, so a remote value that
 * was just applied counts as already sent. Remote items enter only through
 * `reviveAnnotation` (every field checked, sizes capped).
 *
 * Going offline keeps what was known: a live state that ends without release
 * (the connection was lost, a push could not be resolved) leaves its `synced`
 * map behind, and the next start reconciles against it instead of taking the
 * office's layer as the whole truth: items the office never had are pushed
 * as new, items the office dropped meanwhile are removed here, and items
 * changed offline are put on the version they were changed from (a stale
 * answer keeps the office's, with the notice). An item for a page this
 * window lacks is set aside with its version and never deleted from the
 * office by this window.
 *
 * Runs on the page's one thread; every office request is awaited, so pushes
 * and fetches of an entry are each single-flight (`sending`/`again`,
 * `fetching`/`fetchAgain`), and answers for a stopped or restarted entry are
 * dropped.
 */
import type { AnnotationRecord, DocumentRecord } from '../../document/records'
import { reviveAnnotation } from '../../document/storedAnnotations'
import {
  formItemId,
  isFormItemId,
  readFieldValue,
  setFieldValueByKey,
  FORM_ITEM_PREFIX,
} from '../../document/formValues'
import type { Holds } from '../../viewer/annotations/holds'
import { isShareError, type ShareError } from './shareStore'

export const MARKUP_PUSH_DELAY_MS = 250

export interface MarkItem {
  id: string
  version: number
  value: unknown
  updated_by?: string
}

export interface MarkupHold {
  item: string
  holder: string
  session: string
}

export interface MarkupState {
  rev: number
  seeded: boolean
  full: boolean
  items: MarkItem[]
  deleted: string[]
  holds: MarkupHold[]
  checked_out_by?: string | null
  checked_out_session?: string | null
}

/** The office commands of the markup layer (the `share` store's wrappers). */
export interface MarkupOffice {
  markup(id: string, since: number): Promise<MarkupState>
  seedMarkup(id: string, items: unknown[]): Promise<MarkupState>
  putMarkup(
    id: string,
    item: string,
    baseVersion: number,
    value: unknown,
    session: string,
  ): Promise<{ version: number }>
  deleteMarkup(id: string, item: string, baseVersion: number, session: string): Promise<void>
  /** Shows an office refusal as the office toast. */
  say(error: ShareError): void
}

/** What live markup reads and writes of the `app` store. */
export interface MarkupDocuments {
  doc(id: string): DocumentRecord | undefined
  readonly documents: DocumentRecord[]
  heldBy: Record<string, Record<string, string>>
  checkedOutBy: Record<string, string>
  liveMarkup: Record<string, true>
  formTouched: Record<string, Record<string, true>>
  formLive: Record<string, Record<string, string | boolean>>
  formRemoteTick: number
  updateDocument(id: string, changes: Partial<DocumentRecord>): void
}

interface Synced {
  json: string
  version: number
}

interface LiveEntry {
  docId: string
  rev: number
  synced: Map<string, Synced>
  /** Items for pages this window lacks: kept with their version, never deleted from here. */
  aside: Map<string, Synced>
  timer: ReturnType<typeof setTimeout> | null
  sending: boolean
  again: boolean
  fetching: boolean
  fetchAgain: boolean
}

/**
 * The canonical text of a markup value: keys sorted by code unit, undefined
 * dropped, dates as ISO text, compact. The only change detection.
 */
export function canonicalJson(value: unknown): string {
  return JSON.stringify(canonical(value))
}

function canonical(value: unknown): unknown {
  if (value instanceof Date) return value.toISOString()
  if (Array.isArray(value)) return value.map((v) => (v === undefined ? null : canonical(v)))
  if (value !== null && typeof value === 'object') {
    const out: Record<string, unknown> = {}
    for (const key of Object.keys(value).sort()) {
      const v = (value as Record<string, unknown>)[key]
      if (v !== undefined) out[key] = canonical(v)
    }
    return out
  }
  return value
}

function fieldItemText(id: string, value: unknown): string {
  return canonicalJson({ id, kind: 'field', value })
}

function replaced<T>(map: Record<string, T>, key: string, value: T | undefined): Record<string, T> {
  const next = { ...map }
  if (value === undefined) delete next[key]
  else next[key] = value
  return next
}

export class LiveMarkup {
  private entries = new Map<string, LiveEntry>()
  /** Per document: what a live state that ended without release knew was in the office. */
  private offline = new Map<string, { docId: string; synced: Map<string, Synced> }>()

  constructor(
    private store: MarkupDocuments,
    private office: MarkupOffice,
    private holds: Holds,
    private session: () => string,
    private delay = MARKUP_PUSH_DELAY_MS,
  ) {}

  isLive(id: string): boolean {
    return this.entries.has(id)
  }

  /** Makes a shared document live: seeds an unseeded layer, applies the office's. */
  async startLiveMarkup(id: string): Promise<void> {
    const doc = this.store.doc(id)
    if (!doc?.shared) return
    this.stopLiveMarkup(id, false)
    const entry: LiveEntry = {
      docId: doc.shared.docId,
      rev: 0,
      synced: new Map(),
      aside: new Map(),
      timer: null,
      sending: false,
      again: false,
      fetching: false,
      fetchAgain: false,
    }
    this.entries.set(id, entry)
    const before = this.offline.get(id)
    const known = before?.docId === entry.docId ? before.synced : null
    try {
      let state = await this.office.markup(entry.docId, 0)
      if (!state.seeded) {
        const items = annotationsOf(doc).map((a) => JSON.parse(canonicalJson(a)))
        state = await this.office.seedMarkup(entry.docId, items)
      }
      if (this.entries.get(id) !== entry) return
      this.offline.delete(id)
      this.applyMarkupState(id, entry, state, known)
      this.store.liveMarkup = { ...this.store.liveMarkup, [id]: true }
      // Offline changes go out at once.
      if (known) this.schedulePush(id)
    } catch {
      if (this.entries.get(id) === entry) this.entries.delete(id)
    }
  }

  /** Ends the live state; with release, gives back every hold and forgets typed fields. */
  stopLiveMarkup(id: string, release = true): void {
    const entry = this.entries.get(id)
    if (entry) {
      if (entry.timer) clearTimeout(entry.timer)
      this.entries.delete(id)
      if (!release) this.offline.set(id, { docId: entry.docId, synced: new Map(entry.synced) })
    }
    if (release) {
      this.offline.delete(id)
      this.holds.releaseAll(id)
    }
    this.store.heldBy = replaced(this.store.heldBy, id, undefined)
    this.store.liveMarkup = replaced(this.store.liveMarkup, id, undefined)
    this.store.checkedOutBy = replaced(this.store.checkedOutBy, id, undefined)
    if (release) {
      this.store.formTouched = replaced(this.store.formTouched, id, undefined)
      this.store.formLive = replaced(this.store.formLive, id, undefined)
    }
  }

  /** The connection went: every live state ends, its holds lapse on the host. */
  stopAllLiveMarkup(): void {
    for (const id of [...this.entries.keys()]) this.stopLiveMarkup(id, false)
  }

  /** Pushes the document's changes 250 ms after the last call. */
  schedulePush(id: string): void {
    const entry = this.entries.get(id)
    if (!entry || this.store.doc(id)?.shared?.checkedOut) return
    if (entry.timer) clearTimeout(entry.timer)
    entry.timer = setTimeout(() => {
      entry.timer = null
      void this.pushMarkup(id, entry)
    }, this.delay)
  }

  /** The office changed the markup of one of its documents. */
  markupNewsArrived(officeDocId: string): void {
    for (const [id, entry] of this.entries)
      if (entry.docId === officeDocId) void this.fetchMarkup(id, entry)
  }

  /** The document's markup items as values (what a check-in carries). */
  currentMarkupItems(id: string): unknown[] {
    const doc = this.store.doc(id)
    const entry = this.entries.get(id)
    if (!doc) return []
    return [...this.localItems(doc, entry).values()].map((text) => JSON.parse(text))
  }

  /** Takes one hold and releases the others; false when someone else holds the item. */
  holdItem(id: string, item: string | null): Promise<boolean> {
    const entry = this.entries.get(id)
    if (!entry) return Promise.resolve(true)
    return this.holds.holdItem(
      id,
      {
        officeDocId: entry.docId,
        known: (name) => isFormItemId(name) || entry.synced.has(name),
      },
      item,
    )
  }

  /** Ends the push timers (the window goes). */
  dispose(): void {
    for (const entry of this.entries.values()) if (entry.timer) clearTimeout(entry.timer)
    this.entries.clear()
  }

  // Local items, in order: annotations by page, then the fields typed here or known to the office.
  private localItems(doc: DocumentRecord, entry: LiveEntry | undefined): Map<string, string> {
    const items = new Map<string, string>()
    for (const annotation of annotationsOf(doc)) items.set(annotation.id, canonicalJson(annotation))
    const groups = new Set(Object.keys(this.store.formTouched[doc.id] ?? {}))
    for (const item of entry?.synced.keys() ?? [])
      if (isFormItemId(item)) groups.add(item.slice(FORM_ITEM_PREFIX.length))
    for (const group of groups) {
      const value = readFieldValue(doc, group) ?? this.store.formLive[doc.id]?.[group]
      if (value === undefined) continue
      const itemId = formItemId(group)
      items.set(itemId, fieldItemText(itemId, value))
    }
    return items
  }

  /**
   * Writes an office state into the document's pages (no undo step, not
   * modified). `known`: what an earlier live state knew was in the office,
   * when this is the first state after going offline.
   */
  private applyMarkupState(
    id: string,
    entry: LiveEntry,
    state: MarkupState,
    known: Map<string, Synced> | null = null,
  ): void {
    const doc = this.store.doc(id)
    if (!doc) return
    const local = known ? this.localItems(doc, entry) : null
    if (state.full) {
      const inOffice = new Set(state.items.map((i) => i.id))
      for (const page of doc.pages)
        page.annotations = page.annotations.filter(
          (a) =>
            inOffice.has(a.id) ||
            // Drawn offline (never in the office): kept, pushed as new.
            (known !== null && !known.has(a.id)),
        )
      entry.synced.clear()
    }
    let fieldsChanged = false
    for (const item of state.items) {
      const offlineBase = known?.get(item.id)
      const localText = local?.get(item.id)
      if (offlineBase && localText !== undefined && localText !== offlineBase.json) {
        // Changed here while offline: put on the version it was changed from.
        entry.synced.set(item.id, offlineBase)
        continue
      }
      if (isFormItemId(item.id)) {
        fieldsChanged = true
        this.applyField(doc, entry, item)
      } else this.applyAnnotation(doc, entry, item)
    }
    for (const gone of state.deleted ?? []) {
      if (!isFormItemId(gone)) removeAnnotation(doc, gone)
      entry.synced.delete(gone)
    }
    if (fieldsChanged) this.store.formRemoteTick++
    entry.rev = state.rev
    const holders: Record<string, string> = {}
    for (const hold of state.holds ?? [])
      if (hold.session !== this.session()) holders[hold.item] = hold.holder
    this.store.heldBy = { ...this.store.heldBy, [id]: holders }
    const checkedOut =
      state.checked_out_by && state.checked_out_session !== this.session()
        ? state.checked_out_by
        : undefined
    if (this.store.checkedOutBy[id] !== checkedOut)
      this.store.checkedOutBy = replaced(this.store.checkedOutBy, id, checkedOut)
  }

  private applyField(doc: DocumentRecord, entry: LiveEntry, item: MarkItem): void {
    const raw = item.value as { value?: unknown } | null
    const value = raw && typeof raw === 'object' ? raw.value : undefined
    const group = item.id.slice(FORM_ITEM_PREFIX.length)
    for (const page of doc.pages) setFieldValueByKey(page.formFields, group, value)
    if (typeof value === 'string' || typeof value === 'boolean') {
      const live = { ...this.store.formLive[doc.id], [group]: value }
      this.store.formLive = { ...this.store.formLive, [doc.id]: live }
    }
    entry.synced.set(item.id, { json: fieldItemText(item.id, value), version: item.version })
  }

  private applyAnnotation(doc: DocumentRecord, entry: LiveEntry, item: MarkItem): void {
    const value = item.value
    const pageNumber =
      value && typeof value === 'object' && !Array.isArray(value)
        ? Number((value as Record<string, unknown>).pageNumber)
        : NaN
    const page = doc.pages.find((p) => p.pageNumber === pageNumber)
    const revived = page ? reviveAnnotation(value, pageNumber) : undefined
    if (!page) {
      // A page this window does not have: set aside, never deleted from the office from here.
      removeAnnotation(doc, item.id)
      entry.synced.delete(item.id)
      entry.aside.set(item.id, { json: canonicalJson(value), version: item.version })
      return
    }
    if (!revived || revived.id !== item.id) return
    removeAnnotation(doc, item.id)
    entry.aside.delete(item.id)
    page.annotations.push(revived)
    entry.synced.set(item.id, { json: canonicalJson(revived), version: item.version })
  }

  private async fetchMarkup(id: string, entry: LiveEntry): Promise<void> {
    if (entry.fetching) {
      entry.fetchAgain = true
      return
    }
    entry.fetching = true
    try {
      do {
        entry.fetchAgain = false
        const state = await this.office.markup(entry.docId, entry.rev)
        if (this.entries.get(id) !== entry) return
        this.applyMarkupState(id, entry, state)
      } while (entry.fetchAgain)
    } catch {
      // The next notice or conflict fetches again from the same revision.
    } finally {
      entry.fetching = false
    }
  }

  private async pushMarkup(id: string, entry: LiveEntry): Promise<void> {
    if (entry.sending) {
      entry.again = true
      return
    }
    entry.sending = true
    try {
      do {
        entry.again = false
        const doc = this.store.doc(id)
        if (!doc) return
        const local = this.localItems(doc, entry)
        for (const [item, text] of local) {
          const before = entry.synced.get(item)
          if (before?.json === text) continue
          try {
            const answer = await this.office.putMarkup(
              entry.docId,
              item,
              before?.version ?? 0,
              JSON.parse(text),
              this.session(),
            )
            entry.synced.set(item, { json: text, version: answer.version })
          } catch (failure) {
            if (!this.resolvePushConflict(id, entry, item, failure)) throw failure
          }
        }
        for (const [item, known] of [...entry.synced]) {
          if (local.has(item) || isFormItemId(item)) continue
          try {
            await this.office.deleteMarkup(entry.docId, item, known.version, this.session())
            entry.synced.delete(item)
          } catch (failure) {
            if (!this.resolvePushConflict(id, entry, item, failure)) throw failure
          }
        }
      } while (entry.again)
    } catch {
      // Unresolved: the markup stays here and goes to the office with the next save.
      const doc = this.store.doc(id)
      if (doc) this.store.updateDocument(id, { isModified: true })
      if (this.entries.get(id) === entry) this.stopLiveMarkup(id, false)
    } finally {
      entry.sending = false
    }
  }

  /** True when the refusal is handled (the push goes on); false stops the push. */
  private resolvePushConflict(
    id: string,
    entry: LiveEntry,
    item: string,
    failure: unknown,
  ): boolean {
    if (!isShareError(failure)) return false
    const key = failure.key
    const doc = this.store.doc(id)
    if (
      key === 'share.markup.busy' ||
      key === 'share.checkout.busy' ||
      key === 'share.markup.viewersCannot'
    ) {
      if (doc) this.putBack(doc, entry, item)
      this.office.say(failure)
      void this.fetchMarkup(id, entry)
      return true
    }
    if (key.startsWith('share.markup.stale')) {
      if (!isFormItemId(item)) this.office.say(failure)
      void this.fetchMarkup(id, entry)
      return true
    }
    if (key === 'share.markup.invalid' || key === 'share.markup.tooLarge') {
      if (doc && !isFormItemId(item)) removeAnnotation(doc, item)
      this.office.say(failure)
      return true
    }
    return false
  }

  /** Takes an item back to what the office has (or away, when the office never had it). */
  private putBack(doc: DocumentRecord, entry: LiveEntry, item: string): void {
    const known = entry.synced.get(item)
    if (isFormItemId(item)) {
      if (known) {
        const value = (JSON.parse(known.json) as { value?: unknown }).value
        this.applyField(doc, entry, { id: item, version: known.version, value: { value } })
      }
      this.store.formRemoteTick++
      return
    }
    if (!known) {
      removeAnnotation(doc, item)
      return
    }
    this.applyAnnotation(doc, entry, {
      id: item,
      version: known.version,
      value: JSON.parse(known.json),
    })
  }
}

/** Every annotation of the document in page order; for a repeated id the later one. */
function annotationsOf(doc: DocumentRecord): AnnotationRecord[] {
  const byId = new Map<string, AnnotationRecord>()
  for (const page of doc.pages)
    for (const annotation of page.annotations) {
      byId.delete(annotation.id)
      byId.set(annotation.id, { ...annotation, pageNumber: page.pageNumber })
    }
  return [...byId.values()]
}

function removeAnnotation(doc: DocumentRecord, id: string): void {
  for (const page of doc.pages)
    if (page.annotations.some((a) => a.id === id))
      page.annotations = page.annotations.filter((a) => a.id !== id)
}
