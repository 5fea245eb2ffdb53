/**
 * Holds on annotations of shared documents: while this window has an
 * annotation selected it holds it in the office, so that other windows show
 * it as held and refuse to change it. One hold at a time per document; a
 * new selection (or none) releases the others. Holds are renewed every 20 s,
 * since the office lets one lapse 60 s after it was last taken.
 */

export interface HoldTransport {
  hold(officeDocId: string, item: string, session: string): Promise<void>
  release(officeDocId: string, item: string, session: string): Promise<void>
  /** Shows a refusal to the user (the office notice). */
  say(refusal: unknown): void
  /** Asks the office again for the document's markup (who holds what). */
  fetch(officeDocId: string): void
}

export interface HoldDocument {
  /** The office's id of the document, when it is live in the office; else null. */
  officeDocId: string | null
  /** False for an annotation the office has not seen yet (nobody else can hold it). */
  known?: (item: string) => boolean
}

export const HOLD_RENEW_MS = 20_000

/** This run's office session: one id for every hold, put and check-out it sends. */
export function makeSessionId(
  uuid: (() => string) | null = globalThis.crypto?.randomUUID?.bind(globalThis.crypto) ?? null,
): string {
  const raw = uuid ? uuid() : `w${Date.now()}${Math.random()}`
  return raw.replace(/-/g, '').replace(/\./g, '').toLowerCase()
}

let session: string | null = null
export function officeSessionId(): string {
  session ??= makeSessionId()
  return session
}

function isBusy(failure: unknown): boolean {
  return (
    typeof failure === 'object' &&
    failure !== null &&
    (failure as { key?: unknown }).key === 'share.markup.busy'
  )
}

export class Holds {
  /** Local document id → {office id, items held}. */
  private held = new Map<string, { office: string; items: Set<string> }>()
  private timer: ReturnType<typeof setInterval> | null = null

  constructor(
    private transport: HoldTransport,
    private session: () => string = officeSessionId,
  ) {}

  /**
   * Takes the hold on `item` (null: none) for the document and releases every
   * other hold of it. False only when someone else holds the item.
   */
  async holdItem(docId: string, doc: HoldDocument, item: string | null): Promise<boolean> {
    if (!doc.officeDocId) return true
    const office = doc.officeDocId
    const entry = this.held.get(docId) ?? { office, items: new Set<string>() }
    this.held.set(docId, entry)
    for (const other of [...entry.items]) {
      if (other === item) continue
      entry.items.delete(other)
      this.transport.release(entry.office, other, this.session()).catch(() => {})
    }
    entry.office = office
    if (item === null || entry.items.has(item)) return true
    if (doc.known && !doc.known(item)) return true
    try {
      await this.transport.hold(office, item, this.session())
      entry.items.add(item)
      this.renewLater()
      return true
    } catch (failure) {
      if (!isBusy(failure)) return true // the office still refuses changes to a held item
      this.transport.say(failure)
      this.transport.fetch(office)
      return false
    }
  }

  /** Releases every hold of the document (it was closed, or left the office). */
  releaseAll(docId: string): void {
    const entry = this.held.get(docId)
    if (!entry) return
    this.held.delete(docId)
    for (const item of entry.items)
      this.transport.release(entry.office, item, this.session()).catch(() => {})
  }

  /** Items this window holds in the document. */
  holding(docId: string): string[] {
    return [...(this.held.get(docId)?.items ?? [])]
  }

  /** Renews every hold once; a hold that cannot be renewed is dropped silently. */
  async renew(): Promise<void> {
    const work: Promise<void>[] = []
    for (const entry of this.held.values())
      for (const item of entry.items)
        work.push(
          this.transport.hold(entry.office, item, this.session()).catch(() => {
            entry.items.delete(item)
          }),
        )
    await Promise.all(work)
    if (![...this.held.values()].some((e) => e.items.size > 0)) this.stop()
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer)
    this.timer = null
  }

  private renewLater(): void {
    this.timer ??= setInterval(() => void this.renew(), HOLD_RENEW_MS)
  }
}
