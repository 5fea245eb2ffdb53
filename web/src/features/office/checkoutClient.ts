/**
 * Check-out of office documents. Markup travels item by item (live markup),
 * but a change to the pages themselves (order, rotation, size, the bytes,
 * the outline, designer fields) cannot be merged: the first such change
 * checks the document out to this window, which keeps the lease alive every
 * 30 s and checks the new version in when the document is saved. A change
 * the office does not allow (not an Editor, someone else has it, a newer
 * version) is undone by reloading the office's current version.
 *
 * A check-out that lapses (a renewal answered "lapsed" or "busy") is dropped
 * here too: `shared.checkedOut` goes false and one new check-out on the same
 * version is tried at once; when the office refuses that, the user is told
 * why and keeps the local page changes (nothing is reverted silently), and
 * markup pushes resume. A check-out granted after its document was closed is
 * cancelled at once.
 *
 * Runs on the page's one thread; the three marker sets keep the asynchronous
 * steps of one document apart.
 */
import type { DocumentRecord } from '../../document/records'
import { bytesIdentity } from '../../viewer/viewCache'
import { isShareError, type ShareError } from './shareStore'

export const CHECK_OUT_RENEW_MS = 30_000

/** What the check-out client reads and writes of the `app` store. */
export interface CheckoutDocuments {
  doc(id: string): DocumentRecord | undefined
  readonly liveMarkup: Record<string, true>
  readonly checkedOutBy: Record<string, string>
  updateDocument(id: string, changes: Partial<DocumentRecord>): void
  markupInFile(id: string): void
}

/** The office side: the `share` store's commands, the role, the toast. */
export interface CheckoutOffice {
  role(): string
  checkOut(id: string, baseVersion: number, session: string): Promise<unknown>
  renewCheckOut(id: string, session: string): Promise<void>
  checkIn(
    id: string,
    baseVersion: number,
    bytes: Uint8Array,
    markup: unknown,
    session: string,
  ): Promise<Record<string, unknown>>
  cancelCheckOut(id: string, session: string): Promise<void>
  openDocument(id: string): Promise<{ document: unknown; bytes: Uint8Array }>
  say(what: ShareError): void
}

/** Live markup, as the check-out client drives it. */
export interface CheckoutMarkup {
  startLiveMarkup(id: string): Promise<void>
  currentMarkupItems(id: string): unknown[]
  /** Pushes what changed meanwhile (after the check-out ended). */
  schedulePush(id: string): void
}

export type LoadDocument = (bytes: Uint8Array, name: string) => Promise<DocumentRecord>

/**
 * The structure key of a document: its buffer's identity, each page's
 * [original index, rotation, rounded width, rounded height, designer fields]
 * and the outline. Annotations and form values are not in it.
 */
export function structureKey(doc: DocumentRecord): string {
  let data = 0
  try {
    data = doc.data ? bytesIdentity(doc.data) : 0
  } catch {
    // Bytes still arriving: no identity yet.
  }
  return JSON.stringify({
    data,
    pages: doc.pages.map((p) => [
      p.originalPageIndex,
      p.rotation,
      Math.round(p.width),
      Math.round(p.height),
      p.designerFields ?? null,
    ]),
    outline: doc.outline,
  })
}

const REVERTING_KEYS = ['share.checkout.busy', 'share.library.editorsOnly']
const LAPSED_KEYS = ['share.checkout.lapsed', 'share.checkout.busy']

function versionOf(row: unknown): number | null {
  const v = (row as { version?: unknown } | null)?.version
  return typeof v === 'number' && Number.isFinite(v) ? v : null
}

export class CheckoutClient {
  private baselines = new Map<string, string>()
  private checkingOut = new Set<string>()
  private reverting = new Set<string>()
  private settling = new Set<string>()
  /** Local document id → office document id, for the documents checked out here. */
  private checkedOutHere = new Map<string, string>()
  private timer: ReturnType<typeof setInterval> | null = null

  constructor(
    private store: CheckoutDocuments,
    private office: CheckoutOffice,
    private markup: CheckoutMarkup,
    private load: LoadDocument,
    private session: () => string,
  ) {}

  isCheckedOutHere(id: string): boolean {
    return this.checkedOutHere.has(id)
  }

  rememberStructure(id: string): void {
    const doc = this.store.doc(id)
    if (doc) this.baselines.set(id, structureKey(doc))
  }

  /** A structure change of an office document: check out, or refuse and revert. */
  async pagesChanged(id: string): Promise<void> {
    const doc = this.store.doc(id)
    if (!doc?.shared || doc.shared.checkedOut) return
    if (this.checkingOut.has(id) || this.reverting.has(id) || this.settling.has(id)) return
    if (!this.store.liveMarkup[id]) return
    const key = structureKey(doc)
    const baseline = this.baselines.get(id)
    if (baseline === undefined) {
      this.baselines.set(id, key)
      return
    }
    if (key === baseline) return
    if (this.office.role() !== 'editor') {
      this.office.say({
        key: 'share.checkout.editorsOnly',
        message: 'only Editors can change the pages',
        params: {},
      })
      await this.revertToOffice(id)
      return
    }
    const holder = this.store.checkedOutBy[id]
    if (holder) {
      this.office.say({
        key: 'share.checkout.busy',
        message: `${holder} is changing the pages`,
        params: { name: holder },
      })
      await this.revertToOffice(id)
      return
    }
    await this.checkOut(id, doc, true)
  }

  /**
   * Asks for the check-out. `revertOnRefusal`: a refused page change is
   * undone; a lapsed check-out asked for again keeps the local changes.
   */
  private async checkOut(id: string, doc: DocumentRecord, revertOnRefusal: boolean): Promise<void> {
    const shared = doc.shared!
    this.checkingOut.add(id)
    try {
      await this.office.checkOut(shared.docId, shared.version, this.session())
      const now = this.store.doc(id)
      if (!now?.shared || now.shared.docId !== shared.docId) {
        // Closed, or left the office, while asking: give it back at once.
        this.office.cancelCheckOut(shared.docId, this.session()).catch(() => {})
        return
      }
      this.store.updateDocument(id, {
        shared: { ...now.shared, checkedOut: true },
        isModified: true,
      })
      this.checkedOutHere.set(id, shared.docId)
      this.startCheckOutRenewal()
    } catch (failure) {
      if (!isShareError(failure)) return
      const refused =
        REVERTING_KEYS.includes(failure.key) || failure.key.startsWith('share.checkout.newer')
      if (!revertOnRefusal) {
        // Asked again after a lapse: say why, keep the local changes.
        this.office.say(failure)
        return
      }
      if (!refused) return
      this.office.say(failure)
      await this.revertToOffice(id)
    } finally {
      this.checkingOut.delete(id)
    }
  }

  /** Replaces the document by the office's current version and makes it live again. */
  async revertToOffice(id: string): Promise<void> {
    const doc = this.store.doc(id)
    if (!doc?.shared) return
    this.reverting.add(id)
    try {
      const answer = await this.office.openDocument(doc.shared.docId)
      const loaded = await this.load(answer.bytes, doc.name)
      const now = this.store.doc(id)
      if (!now?.shared) return
      this.store.updateDocument(id, {
        data: loaded.data,
        pageCount: loaded.pageCount,
        pages: loaded.pages,
        outline: loaded.outline,
        isModified: false,
        shared: {
          ...now.shared,
          version: versionOf(answer.document) ?? now.shared.version,
          checkedOut: false,
        },
      })
      await this.markup.startLiveMarkup(id)
      this.rememberStructure(id)
    } catch {
      // The document keeps its local change and its old baseline.
    } finally {
      this.reverting.delete(id)
    }
  }

  /** Checks the saved bytes in as the next version; a refusal goes to the caller. */
  async checkInShared(id: string, bytes: Uint8Array): Promise<void> {
    const doc = this.store.doc(id)
    if (!doc?.shared) return
    const shared = doc.shared
    const answer = await this.office.checkIn(
      shared.docId,
      shared.version,
      bytes,
      this.markup.currentMarkupItems(id),
      this.session(),
    )
    const row = (answer as { document?: unknown }).document ?? answer
    const now = this.store.doc(id)
    this.checkedOutHere.delete(id)
    if (!now?.shared) return
    this.store.updateDocument(id, {
      shared: { ...now.shared, version: versionOf(row) ?? shared.version, checkedOut: false },
      isModified: false,
    })
    this.store.markupInFile(id)
    this.rememberStructure(id)
  }

  /** Structure changes of the document are not page changes until `resyncShared`. */
  pauseStructureWatch(id: string): void {
    this.settling.add(id)
  }

  /** Makes the document live again and takes a new baseline. */
  async resyncShared(id: string): Promise<void> {
    this.settling.add(id)
    try {
      await this.markup.startLiveMarkup(id)
      this.rememberStructure(id)
    } finally {
      this.settling.delete(id)
    }
  }

  /**
   * Rewrites the document's bytes without that being a page change (what was
   * typed into an XFA form, kept as its viewer goes): `write` runs at once,
   * between `pauseStructureWatch` and `resyncShared`, so it neither checks the
   * document out nor reverts it. Answers when the document is live again.
   */
  rewriteQuietly(id: string, write: () => void): Promise<void> {
    if (!this.store.doc(id)?.shared) {
      write()
      return Promise.resolve()
    }
    this.pauseStructureWatch(id)
    try {
      write()
    } catch (failure) {
      void this.resyncShared(id)
      throw failure
    }
    return this.resyncShared(id)
  }

  /** The document left the office list (closed, or Save As): give its check-out back. */
  releaseCheckOut(id: string): void {
    this.baselines.delete(id)
    const office = this.checkedOutHere.get(id)
    if (office === undefined) return
    this.checkedOutHere.delete(id)
    this.office.cancelCheckOut(office, this.session()).catch(() => {})
  }

  startCheckOutRenewal(): void {
    this.timer ??= setInterval(() => void this.renew(), CHECK_OUT_RENEW_MS)
  }

  /** One renewal round; exposed for tests. */
  async renew(): Promise<void> {
    if (this.checkedOutHere.size === 0) {
      this.stop()
      return
    }
    await Promise.all(
      [...this.checkedOutHere].map(([id, office]) =>
        this.office.renewCheckOut(office, this.session()).catch((failure) => {
          if (isShareError(failure) && LAPSED_KEYS.includes(failure.key))
            return this.lapsed(id, office)
        }),
      ),
    )
  }

  /** The lease ended without this window: drop it, and ask once more on the same version. */
  private async lapsed(id: string, office: string): Promise<void> {
    if (this.checkedOutHere.get(id) !== office) return
    this.checkedOutHere.delete(id)
    const doc = this.store.doc(id)
    if (!doc?.shared || doc.shared.docId !== office) return
    this.store.updateDocument(id, { shared: { ...doc.shared, checkedOut: false } })
    const now = this.store.doc(id)!
    await this.checkOut(id, now, false)
    if (!this.checkedOutHere.has(id)) this.markup.schedulePush(id)
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer)
    this.timer = null
  }
}
