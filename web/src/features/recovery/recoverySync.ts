/**
 * Crash-recovery copies of the open documents: `RecoverySync` keeps the back
 * end's recovery store in line with every document that has unsaved changes,
 * and the recovery state text holds what the bytes alone do not (name, path,
 * pages with their annotations, outline, the page being read).
 *
 * Runs on the page's one thread; a synchronisation waits on the back end
 * between writes, and one run at a time goes on (`running`).
 */
import type { DocumentRecord, OutlineItem, PageRecord } from '../../document/records'
import { bytesPending } from '../../document/arriving'
import { isOutlineAsRead } from '../../document/outlineAsRead'
import { completeOutline } from '../../document/outlineReading'

export interface RecoveryIo {
  writeData(docId: string, data: Uint8Array): Promise<void>
  writeState(docId: string, state: string): Promise<void>
  remove(docId: string): Promise<void>
}

/** One copy left by a run, as the back end lists it (newest first). */
export interface RecoveryEntry {
  session: string
  doc_id: string
  name: string
  path: string | null
  saved_at: number
}

export interface RecoveryState {
  version: 1
  savedAt: number
  name: string
  path: string | null
  pages: PageRecord[]
  outline: DocumentRecord['outline']
  /** The outline is the file's own, unedited: the copy's bytes hold it. */
  outlineAsRead?: boolean
  currentPage?: number
}

export const UNRECOGNISED_COPY = 'Unrecognised recovery copy'

export function entryKey(entry: RecoveryEntry): string {
  return `${entry.session}/${entry.doc_id}`
}

export function needsRecoveryCopy(doc: DocumentRecord): boolean {
  // A document whose bytes are still arriving is copied once they are here (a later run).
  return doc.isModified && !doc.isXfa && !bytesPending(doc) && !!doc.data
}

/**
 * The state's body: {name, path, pages, outline, outlineAsRead, currentPage},
 * pages without pictures. `outline` is the document's, every branch read
 * (`completeOutline`), unless it is the file's own as read.
 */
export function recoveryStateBody(
  doc: DocumentRecord,
  outline: readonly OutlineItem[] = doc.outline,
): string {
  return JSON.stringify(
    {
      name: doc.name,
      path: doc.path,
      pages: doc.pages,
      outline,
      ...(isOutlineAsRead(doc.outline, doc.data) ? { outlineAsRead: true } : {}),
      currentPage: doc.currentPage,
    },
    (key, value) => (key === 'thumbnail' ? undefined : value),
  )
}

export function withRecoveryHeader(body: string, savedAt: number): string {
  return `{"version":1,"savedAt":${savedAt},${body.slice(1)}`
}

export function parseRecoveryState(text: string): RecoveryState {
  const state = JSON.parse(text) as RecoveryState
  if (!state || state.version !== 1 || !Array.isArray(state.pages))
    throw new Error(UNRECOGNISED_COPY)
  for (const page of state.pages)
    for (const a of page?.annotations ?? []) {
      if (a.createdAt !== undefined) a.createdAt = new Date(a.createdAt)
      if (a.updatedAt !== undefined) a.updatedAt = new Date(a.updatedAt)
    }
  return state
}

interface Written {
  data: Uint8Array
  body: string
}

export class RecoverySync {
  readonly written = new Map<string, Written>()
  running = false
  private current: Promise<void> | null = null
  private readonly waiting = new Map<string, Array<() => void>>()

  constructor(
    private readonly io: RecoveryIo,
    private readonly documents: () => readonly DocumentRecord[],
    private readonly now: () => number = Date.now,
  ) {}

  /** One synchronisation; a call during a run returns at once. */
  sync(): Promise<void> {
    if (this.running) return Promise.resolve()
    this.running = true
    this.current = this.run().finally(() => {
      this.running = false
      this.current = null
    })
    return this.current
  }

  /**
   * A synchronisation that has seen the store as it is now: waits for a run
   * under way (which may have started before the latest change), then runs.
   */
  async syncNow(): Promise<void> {
    while (this.current) await this.current.catch(() => {})
    await this.sync()
  }

  /**
   * Resolves once a copy of the document's own has been written (at once when
   * one has): its bytes and state as they were then, whatever changed since
   * (the viewer moving to the page being read, say).
   */
  copied(docId: string): Promise<void> {
    if (this.written.has(docId)) return Promise.resolve()
    return new Promise((resolve) => {
      const list = this.waiting.get(docId) ?? []
      list.push(resolve)
      this.waiting.set(docId, list)
    })
  }

  /** Whether a copy of the document's own has been written. */
  hasCopy(docId: string): boolean {
    return this.written.has(docId)
  }

  private async run(): Promise<void> {
    const kept = new Set<string>()
    for (const doc of this.documents()) {
      if (!needsRecoveryCopy(doc)) continue
      kept.add(doc.id)
      const last = this.written.get(doc.id)
      const data = doc.data
      try {
        // An edited outline is kept whole: the bytes do not hold it.
        const outline = isOutlineAsRead(doc.outline, data)
          ? doc.outline
          : await completeOutline(doc.outline)
        const body = recoveryStateBody(doc, outline)
        const newBytes = !last || last.data !== data
        if (newBytes) await this.io.writeData(doc.id, data)
        if (newBytes || last?.body !== body)
          await this.io.writeState(doc.id, withRecoveryHeader(body, this.now()))
        this.written.set(doc.id, { data, body })
        for (const resolve of this.waiting.get(doc.id) ?? []) resolve()
        this.waiting.delete(doc.id)
      } catch (err) {
        console.warn('Could not write recovery copy:', err)
      }
    }
    for (const id of [...this.written.keys()]) {
      if (kept.has(id)) continue
      try {
        await this.io.remove(id)
        this.written.delete(id)
      } catch (err) {
        console.warn('Could not remove recovery copy:', err)
      }
    }
  }
}
