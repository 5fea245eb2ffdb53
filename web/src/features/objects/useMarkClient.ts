/**
 * The viewer's mark-editing client: made with the viewer, its session
 * dropped with it, its bytes followed (the client's own edits read the
 * pages again; an undo or redo restores the session with the shown bytes).
 * An edit's bytes become one content step of the document's own history,
 * so the window's Undo and Redo (and Ctrl+Z, Ctrl+Y) step through them.
 */
import { onBeforeUnmount, watch } from 'vue'
import { invoke } from '../../ipc'
import type { DocumentRecord } from '../../document/records'
import type { DocumentSnapshot } from '../../store/types'
import { createMarkClient } from './markClient'

export interface MarkClientStore {
  snapshotDocument(id: string): DocumentSnapshot | null
  updateDocument(id: string, changes: Partial<DocumentRecord>): void
  recordContentChange(id: string, before: DocumentSnapshot | null, label: { key: string }): void
}

export function useMarkClient(store: MarkClientStore, document: () => DocumentRecord) {
  const client = createMarkClient({
    invoke: (name, args) => invoke(name, args),
    bytes: () => document().data ?? null,
    adopt: (bytes) => {
      const id = document().id
      const before = store.snapshotDocument(id)
      store.updateDocument(id, { data: bytes, isModified: true })
      store.recordContentChange(id, before, { key: 'history.editObjects' })
    },
  })
  watch(
    () => document().data,
    () => void client.followBytes(),
  )
  onBeforeUnmount(() => client.dropMarkSession())
  return client
}
