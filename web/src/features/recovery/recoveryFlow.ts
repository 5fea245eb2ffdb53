/**
 * The hub's recovery flow: looking for copies of earlier runs at start-up,
 * and restoring, discarding or keeping them as the recovery dialog answers.
 *
 * Restoring opens a copy as a new, modified document, runs a synchronisation
 * (waiting for a run under way first), and discards the old copy once the
 * restored document has a copy of its own, then or at a later run: a crash at
 * any point leaves at least one copy of the work.
 */
import { reactive } from 'vue'
import { loadPDFDocument } from '../../document'
import type { DocumentRecord } from '../../document/records'
import * as commands from '../../ipc/commands'
import { errorText, showError } from '../../shell/messages'
import type { AppStore } from '../../store/app'
import { parseRecoveryState, RecoverySync, type RecoveryEntry } from './recoverySync'

export const RECOVERY_INTERVAL_MS = 15000

export interface RecoveryBackEnd {
  list(): Promise<RecoveryEntry[]>
  readData(session: string, docId: string): Promise<Uint8Array>
  readState(session: string, docId: string): Promise<string>
  discard(session: string, docId: string): Promise<void>
}

export const backEnd: RecoveryBackEnd = {
  list: commands.recoveryList,
  readData: commands.recoveryReadData,
  readState: commands.recoveryReadState,
  discard: commands.recoveryDiscard,
}

/** The synchronisation of the store's documents with the back end's recovery store. */
export function createRecoverySync(store: AppStore): RecoverySync {
  return new RecoverySync(
    {
      writeData: (id, data) => commands.recoveryWriteData(id, data),
      writeState: commands.recoveryWriteState,
      remove: commands.recoveryRemove,
    },
    () => store.documents,
  )
}

export interface RecoveryFlowOptions {
  store: AppStore
  sync: RecoverySync
  t: (key: string, params?: Record<string, unknown>) => string
  backEnd?: RecoveryBackEnd
  load?: (bytes: Uint8Array, name: string, path: string | null) => Promise<DocumentRecord>
  showError?: (text: string) => void
}

export function createRecoveryFlow(options: RecoveryFlowOptions) {
  const { store, sync, t } = options
  const io = options.backEnd ?? backEnd
  const load = options.load ?? loadPDFDocument
  const fail = options.showError ?? ((text: string) => showError(text))
  const state = reactive({ open: false, entries: [] as RecoveryEntry[] })

  /** Opens the dialog when earlier runs left copies; answers whether it opened. */
  async function lookForCopies(): Promise<boolean> {
    try {
      const entries = (await io.list()) ?? []
      state.entries = entries
      state.open = entries.length > 0
    } catch (err) {
      console.warn('Could not look for recovery copies:', err)
    }
    return state.open
  }

  async function restoreOne(entry: RecoveryEntry): Promise<void> {
    const bytes = await io.readData(entry.session, entry.doc_id)
    const saved = parseRecoveryState(await io.readState(entry.session, entry.doc_id))
    const alreadyOpen = !!saved.path && store.documents.some((d) => d.path === saved.path)
    const doc = await load(bytes, saved.name, alreadyOpen ? null : saved.path)
    const pageCount = saved.pages.length
    const wanted = saved.currentPage || 1
    Object.assign(doc, {
      name: alreadyOpen ? t('recovery.recoveredName', { name: saved.name }) : saved.name,
      pages: saved.pages,
      // The file's own outline, unedited, is read from the copy's bytes as from any file.
      outline: saved.outlineAsRead ? doc.outline : (saved.outline ?? []),
      pageCount,
      currentPage: pageCount === 0 ? 1 : Math.min(Math.max(wanted, 1), pageCount),
      isModified: true,
    })
    store.openDocument(doc, store.defaultZoom)
    const opened = store.documents.find((d) => d.id === doc.id) ?? doc
    await sync.syncNow()
    const discardOld = () => io.discard(entry.session, entry.doc_id)
    if (sync.hasCopy(opened.id)) return discardOld()
    // Not written yet (a failed write is tried again at the next run): the old
    // copy goes as soon as the restored document has one of its own.
    console.warn('Kept the earlier recovery copy until the restored document has one of its own')
    void sync
      .copied(opened.id)
      .then(discardOld)
      .catch((err: unknown) => console.warn('Could not discard recovery copy:', err))
  }

  async function discard(entries: readonly RecoveryEntry[]): Promise<void> {
    state.open = false
    for (const entry of entries) {
      try {
        await io.discard(entry.session, entry.doc_id)
      } catch (err) {
        console.warn('Could not discard recovery copy:', err)
      }
    }
  }

  async function restore(ticked: readonly RecoveryEntry[], unticked: readonly RecoveryEntry[]) {
    state.open = false
    for (const entry of ticked) {
      try {
        await restoreOne(entry)
      } catch (err) {
        fail(t('recovery.restoreFailed', { name: entry.name, error: errorText(err) }))
      }
    }
    await discard(unticked)
  }

  function later(): void {
    state.open = false
  }

  return { state, lookForCopies, restore, discard, later }
}

export type RecoveryFlow = ReturnType<typeof createRecoveryFlow>
