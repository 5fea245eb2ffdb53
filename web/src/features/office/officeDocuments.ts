/**
 * The window's office side: how a library document becomes an open document
 * (`shared` set), how a version opens as a copy of the user's own, how the
 * current document is added to the office, how saving sends a shared
 * document to the office (a new version, or a check-in while it is checked
 * out here), how open documents follow versions saved elsewhere, and how they
 * react when the connection goes and comes back.
 *
 * An office document belongs to the office that gave it, known by that
 * office's certificate fingerprint, never by its name: save, check-in,
 * reattaching and the already-open check compare the fingerprint with the
 * office of this moment, and a document of another office is refused with
 * the offer to save a copy; nothing is sent.
 *
 * While a document comes from the office (opened, or a version opened as a
 * copy) or goes to it (added, saved, checked in), `busy` names it: the
 * banner and the office dialogs show it, and the library takes no second
 * opening meanwhile. A large document takes seconds each way.
 *
 * Main thread only.
 */
import { computed, shallowRef } from 'vue'
import type { DocumentRecord } from '../../document/records'
import { isShareError, shareErrorText, type ShareError } from './shareStore'
import type { DocumentRow } from './libraryRows'

/** What the office side needs of a library row. */
export type LibraryRow = Pick<DocumentRow, 'id' | 'name' | 'folder' | 'version'>

/** A document on its way from or to the office, and which way. */
export interface OfficeBusy {
  kind: 'opening' | 'saving' | 'adding'
  name: string
}

/** The failure of a send to the office: what to show, and what failed. */
export class OfficeSaveError extends Error {
  constructor(
    readonly failure: unknown,
    text: string,
  ) {
    super(text)
    this.name = 'OfficeSaveError'
  }
}

type Translate = (key: string, params?: Record<string, unknown>) => string

/**
 * The text of an office failure in the interface language; a `when` that
 * reads as a date is shown in the interface language's medium date and
 * short time.
 */
export function officeErrorText(failure: unknown, locale: string): string {
  const cause = failure instanceof OfficeSaveError ? failure.failure : failure
  if (isShareError(cause)) {
    const params = { ...(cause.params ?? {}) }
    if (typeof params.when === 'string' && params.when !== '') {
      const date = new Date(params.when)
      if (!Number.isNaN(date.getTime()))
        params.when = new Intl.DateTimeFormat(locale, {
          dateStyle: 'medium',
          timeStyle: 'short',
        }).format(date)
    }
    return shareErrorText({ ...cause, params } as ShareError)
  }
  if (cause instanceof Error) return cause.message
  return String(cause)
}

/** The `app` store as the office side uses it. */
export interface OfficeStore {
  readonly documents: DocumentRecord[]
  doc(id: string): DocumentRecord | undefined
  readonly checkedOutBy: Record<string, string>
  defaultZoom: number
  openDocument(document: DocumentRecord, defaultZoom?: number): void
  setActiveDocument(id: string | null): void
  updateDocument(id: string, changes: Partial<DocumentRecord>): void
  markupInFile(id: string): void
}

/** The office connection as the office side uses it (the `share` store). */
export interface OfficeLink {
  /** The office's name as this window knows it now. */
  readonly libraryOffice: string
  /** The certificate fingerprint of the office of this moment (hosted or connected); '' without. */
  readonly officeFingerprint: string
  openDocument(id: string): Promise<{ document: unknown; bytes: Uint8Array }>
  openVersion(id: string, version: number): Promise<Uint8Array>
  addDocument(name: string, bytes: Uint8Array): Promise<Record<string, unknown>>
  saveDocument(id: string, baseVersion: number, bytes: Uint8Array): Promise<Record<string, unknown>>
}

export interface OfficeWindow {
  load(bytes: Uint8Array, name: string): Promise<DocumentRecord>
  /** The document as shown, written (after the redaction offer); null when the user stopped. */
  write(doc: DocumentRecord): Promise<Uint8Array | null>
  /** Makes the document live and takes its page baseline (not awaited by callers). */
  attach(id: string): Promise<void>
  /** Structure changes are not page changes until the next `attach`. */
  quiet(id: string): void
  /** Checks the bytes in (the document is checked out here). */
  checkIn(id: string, bytes: Uint8Array): Promise<void>
  showError(text: string): void
  showInfo(text: string): void
  askSaveCopy(text: string): Promise<boolean>
  saveAs(): void
  t: Translate
  locale(): string
}

function rowOf(answer: unknown): LibraryRow | null {
  const row = (answer as { document?: unknown } | null)?.document ?? answer
  if (!row || typeof row !== 'object') return null
  const r = row as Record<string, unknown>
  if (typeof r.id !== 'string' || typeof r.version !== 'number') return null
  return {
    id: r.id,
    name: typeof r.name === 'string' ? r.name : '',
    folder: typeof r.folder === 'string' ? r.folder : '',
    version: r.version,
  }
}

export function createOfficeDocuments(store: OfficeStore, link: OfficeLink, win: OfficeWindow) {
  /** Office ids this window is sending to the office now: their own notices are ignored. */
  const savingToOffice = new Set<string>()
  const { t } = win
  /** The transfers under way, oldest first. */
  const transfers = shallowRef<OfficeBusy[]>([])

  /** Runs `work` with the document shown as busy until it ends. */
  async function busyWith<T>(
    kind: OfficeBusy['kind'],
    name: string,
    work: () => Promise<T>,
  ): Promise<T> {
    const entry: OfficeBusy = { kind, name }
    transfers.value = [...transfers.value, entry]
    try {
      return await work()
    } finally {
      transfers.value = transfers.value.filter((e) => e !== entry)
    }
  }

  const ofThisOffice = (doc: DocumentRecord) =>
    !!doc.shared && !!link.officeFingerprint && doc.shared.fingerprint === link.officeFingerprint

  async function openLibraryDocument(row: LibraryRow): Promise<boolean> {
    const open = store.documents.find((d) => d.shared?.docId === row.id && ofThisOffice(d))
    if (open) {
      store.setActiveDocument(open.id)
      return true
    }
    try {
      const { found, doc } = await busyWith('opening', row.name, async () => {
        const answer = await link.openDocument(row.id)
        const found = rowOf(answer) ?? row
        return { found, doc: await win.load(answer.bytes, found.name || row.name) }
      })
      doc.shared = {
        docId: found.id,
        version: found.version,
        office: link.libraryOffice,
        folder: found.folder,
        checkedOut: false,
        fingerprint: link.officeFingerprint,
      }
      store.openDocument(doc, store.defaultZoom)
      void win.attach(doc.id)
      return true
    } catch (failure) {
      win.showError(
        t('share.library.openFailed', { error: officeErrorText(failure, win.locale()) }),
      )
      return false
    }
  }

  async function openVersionCopy(row: LibraryRow, version: number): Promise<boolean> {
    try {
      const name = t('share.history.copyName', { name: row.name.replace(/\.pdf$/i, ''), version })
      const doc = await busyWith('opening', name, async () =>
        win.load(await link.openVersion(row.id, version), name),
      )
      store.openDocument(doc, store.defaultZoom)
      return true
    } catch (failure) {
      win.showError(
        t('share.library.openFailed', { error: officeErrorText(failure, win.locale()) }),
      )
      return false
    }
  }

  /** Adds the document (its bytes as written now) to the office library. */
  async function addToOffice(doc: DocumentRecord, bytes: Uint8Array): Promise<void> {
    try {
      if (!link.officeFingerprint) throw { key: 'share.err.notConnected', message: 'Not connected' }
      const row = rowOf(await busyWith('adding', doc.name, () => link.addDocument(doc.name, bytes)))
      if (!row) throw new Error('no document row')
      store.updateDocument(doc.id, {
        name: row.name || doc.name,
        path: null,
        isModified: false,
        shared: {
          docId: row.id,
          version: row.version,
          office: link.libraryOffice,
          folder: row.folder,
          checkedOut: false,
          fingerprint: link.officeFingerprint,
        },
      })
      void win.attach(doc.id)
      win.showInfo(
        t('share.library.added', { name: row.name || doc.name, office: link.libraryOffice }),
      )
    } catch (failure) {
      win.showError(t('share.library.addFailed', { error: officeErrorText(failure, win.locale()) }))
    }
  }

  /** Adds a document of the user's own, as shown now, to the office library. */
  async function addCurrentToOffice(doc: DocumentRecord): Promise<void> {
    if (doc.shared) return
    let bytes: Uint8Array | null
    try {
      bytes = await win.write(doc)
    } catch (failure) {
      win.showError(t('share.library.addFailed', { error: officeErrorText(failure, win.locale()) }))
      return
    }
    if (bytes) await addToOffice(doc, bytes)
  }

  /** Sends the bytes to the office as the document's next version. */
  async function sendToOffice(doc: DocumentRecord, bytes: Uint8Array): Promise<void> {
    const shared = doc.shared
    if (!shared) return
    if (!ofThisOffice(doc)) {
      const failure: ShareError = {
        key: 'share.library.otherOffice',
        message: 'This document belongs to another office.',
        params: { office: shared.office },
      }
      throw new OfficeSaveError(failure, officeErrorText(failure, win.locale()))
    }
    savingToOffice.add(shared.docId)
    try {
      if (shared.checkedOut) await busyWith('saving', doc.name, () => win.checkIn(doc.id, bytes))
      else {
        const row = rowOf(
          await busyWith('saving', doc.name, () =>
            link.saveDocument(shared.docId, shared.version, bytes),
          ),
        )
        const now = store.doc(doc.id)
        if (now?.shared)
          store.updateDocument(doc.id, {
            isModified: false,
            shared: { ...now.shared, version: row?.version ?? now.shared.version },
          })
      }
      store.markupInFile(doc.id)
    } catch (failure) {
      if (failure instanceof OfficeSaveError) throw failure
      throw new OfficeSaveError(failure, officeErrorText(failure, win.locale()))
    } finally {
      savingToOffice.delete(shared.docId)
    }
  }

  /** The window's Save of a shared document; a failure offers to save a copy instead. */
  async function saveToOffice(doc: DocumentRecord, bytes: Uint8Array, reload: boolean) {
    try {
      await sendToOffice(doc, bytes)
      win.quiet(doc.id)
      if (reload) {
        const loaded = await win.load(bytes, doc.name)
        store.updateDocument(doc.id, {
          data: loaded.data,
          pageCount: loaded.pageCount,
          pages: loaded.pages,
        })
      }
      await win.attach(doc.id)
    } catch (failure) {
      const text = officeErrorText(failure, win.locale())
      if (await win.askSaveCopy(`${text}\n\n${t('share.library.saveCopyInstead')}`)) win.saveAs()
    }
  }

  /** A version saved elsewhere: reload unmodified copies, warn about modified ones. */
  async function followVersion(change: { id: string; version: number; by?: string }) {
    if (savingToOffice.has(change.id)) return
    for (const doc of [...store.documents]) {
      const shared = doc.shared
      if (!shared || shared.docId !== change.id || !ofThisOffice(doc)) continue
      if (shared.version >= change.version) continue
      if (doc.isModified) {
        win.showInfo(
          change.by
            ? t('share.library.changedWhileEditingBy', { by: change.by, name: doc.name })
            : t('share.library.changedWhileEditing', { name: doc.name }),
        )
        continue
      }
      try {
        const { answer, loaded } = await busyWith('opening', doc.name, async () => {
          const answer = await link.openDocument(shared.docId)
          return { answer, loaded: await win.load(answer.bytes, doc.name) }
        })
        const now = store.doc(doc.id)
        if (!now?.shared) continue
        win.quiet(doc.id)
        store.updateDocument(doc.id, {
          data: loaded.data,
          pageCount: loaded.pageCount,
          pages: loaded.pages,
          outline: loaded.outline,
          isModified: false,
          shared: { ...now.shared, version: rowOf(answer)?.version ?? change.version },
        })
        store.markupInFile(doc.id)
        void win.attach(doc.id)
      } catch {
        // Keeps its older version until the next notice or reopen.
      }
    }
  }

  /** A connection began: documents of this very office become live again. */
  function reattachAll(): void {
    for (const doc of store.documents) if (ofThisOffice(doc)) void win.attach(doc.id)
  }

  return {
    openLibraryDocument,
    openVersionCopy,
    addToOffice,
    addCurrentToOffice,
    sendToOffice,
    saveToOffice,
    followVersion,
    reattachAll,
    isSaving: (officeId: string) => savingToOffice.has(officeId),
    /** The newest document on its way from or to the office, or null. */
    busy: computed<OfficeBusy | null>(() => transfers.value.at(-1) ?? null),
  }
}

export type OfficeDocuments = ReturnType<typeof createOfficeDocuments>
