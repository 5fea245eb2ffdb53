/**
 * A document whose bytes are still arriving: a large file is shown from the
 * ranges pdf.js asks for while its whole bytes cross behind, once.
 *
 * Its record exists before the bytes do, yet no feature ever sees partial or
 * empty bytes: until they have arrived, the record's `data` throws
 * `DocumentStillReading`; `documentBytes` waits for them (and fails as the read
 * did). `contentKeyOf` names what the record's pdf.js document was opened from,
 * and stays the same when the bytes arrive, so the viewer and its neighbours
 * keep the document read by ranges.
 */
import { shallowRef, toRaw } from 'vue'
import { onPdfJsLent, openPdfJs, openPdfJsByRanges, type PdfJsDocument } from '../pdfjs'

/** What `data` throws while the document is still being read. */
export class DocumentStillReading extends Error {
  constructor() {
    super('The document is still being read')
    this.name = 'DocumentStillReading'
  }
}

/** What the bytes of a document closed before they arrived fail with. */
export class ReadingStopped extends Error {
  constructor() {
    super('The document was closed before its bytes were read')
    this.name = 'ReadingStopped'
  }
}

/** The pieces the whole bytes are read in: one long reply would hold up every other reply. */
export const WHOLE_PIECE = 4 << 20

/**
 * The whole bytes of a document, arriving; its ranges meanwhile. The whole
 * is read piece after piece, from the start, beginning with `start`: at once
 * when anything waits for the bytes (see `documentBytes`), when the viewer has
 * drawn the page in view and lends the document to its neighbours, or when
 * its opener's time for that has passed. Until it starts, a
 * range is asked for on its own; afterwards it comes from the pieces (as soon
 * as they reach it), so that the document crosses once. `stop` ends it all
 * (the document was closed): nothing more is asked for.
 */
export class Arrival {
  /** Resolves with the whole bytes; rejects with what the read failed with. */
  readonly ready: Promise<Uint8Array>
  private bytes: Uint8Array | null = null
  private failure: { error: unknown } | null = null
  private begin: (() => void) | null = null
  private stopWhole: (error: unknown) => void = () => {}
  /** The whole read has answered (its bytes are on their way to `ready`). */
  private done = false
  /** The whole read under way: its buffer and how far it is filled. */
  private partial: Uint8Array | null = null
  private received = 0
  private waiting: Array<{ end: number; wake: () => void; fail: (err: unknown) => void }> = []
  /** The back end's name for the document, while it holds the bytes for the page. */
  heldName: string | null = null

  /**
   * `readRange` reads the bytes [begin, end) of the document; `arrived` is
   * told of the whole bytes before anyone sees them; the whole is read in
   * pieces of `piece` bytes.
   */
  constructor(
    readonly length: number,
    private readRange: (begin: number, end: number) => Promise<Uint8Array>,
    arrived: (bytes: Uint8Array) => void = () => {},
    private piece = WHOLE_PIECE,
  ) {
    const whole = new Promise<Uint8Array>((resolve, reject) => {
      this.stopWhole = reject
      this.begin = () => {
        // The buffer exists at once: a range asked from now on waits for its pieces.
        this.partial = new Uint8Array(length)
        this.readWhole(this.partial).then((bytes) => {
          this.done = true
          resolve(bytes)
        }, reject)
      }
    })
    this.ready = whole.then(
      (bytes) => {
        arrived(bytes)
        this.bytes = bytes
        return bytes
      },
      (error: unknown) => {
        this.failure = { error }
        for (const w of this.waiting.splice(0)) w.fail(error)
        throw error
      },
    )
    // A failure is reported by those who wait; an unwatched one is not an error.
    this.ready.catch(() => {})
  }

  private async readWhole(out: Uint8Array): Promise<Uint8Array> {
    for (let at = 0; at < this.length; at += this.piece) {
      this.throwIfFailed()
      const end = Math.min(this.length, at + this.piece)
      const piece = await this.readRange(at, end)
      // Stopped meanwhile: the piece is dropped.
      this.throwIfFailed()
      if (piece.byteLength !== end - at)
        throw new Error(
          `The document was read with ${piece.byteLength} bytes at ${at} instead of ${end - at}`,
        )
      out.set(piece, at)
      this.received = end
      this.waiting = this.waiting.filter((w) => (w.end <= end ? (w.wake(), false) : true))
    }
    return out
  }

  private throwIfFailed(): void {
    if (this.failure) throw this.failure.error
  }

  /** Starts reading the whole bytes (once). */
  start(): void {
    const begin = this.begin
    this.begin = null
    begin?.()
  }

  /**
   * Stops reading (the document was closed): no range is asked for from now
   * on, the piece under way is dropped when it comes, and `ready`, every range
   * waiting and every later one fail with `ReadingStopped`. Nothing once the
   * bytes have arrived or the read has failed.
   */
  stop(): void {
    if (this.done || this.failure) return
    const error = new ReadingStopped()
    this.failure = { error }
    this.begin = null
    this.partial = null
    for (const w of this.waiting.splice(0)) w.fail(error)
    this.stopWhole(error)
  }

  /** The whole bytes once arrived, else null. */
  get arrived(): Uint8Array | null {
    return this.bytes
  }

  get failed(): boolean {
    return this.failure !== null
  }

  /** A copy of the bytes [begin, end): from the pieces once they reach it, else asked for. */
  async range(begin: number, end: number): Promise<Uint8Array> {
    if (this.failure) throw this.failure.error
    const partial = this.partial
    if (partial) {
      if (this.received < end)
        await new Promise<void>((wake, fail) => this.waiting.push({ end, wake, fail }))
      return partial.slice(begin, end)
    }
    return this.readRange(begin, end)
  }
}

// The page in view drawn: the rest of the bytes may come.
onPdfJsLent((key) => {
  if (key instanceof Arrival) key.start()
})

const arrivals = new WeakMap<object, { arrival: Arrival; current: { value: Uint8Array | null } }>()

/**
 * Makes `record.data` the arrival's bytes: it throws `DocumentStillReading`
 * until they are here, and is
 * reactive, so what shows the bytes follows when they arrive. Assigning `data`
 * afterwards (page work, undo) works as for any record.
 */
export function attachArrival<T extends { data: Uint8Array }>(record: T, arrival: Arrival): T {
  const current = shallowRef<Uint8Array | null>(arrival.arrived)
  void arrival.ready.then(
    (bytes) => {
      if (current.value === null) current.value = bytes
    },
    () => {},
  )
  Object.defineProperty(record, 'data', {
    configurable: true,
    enumerable: true,
    get(): Uint8Array {
      const bytes = current.value
      if (!bytes) throw new DocumentStillReading()
      return bytes
    },
    set(bytes: Uint8Array) {
      current.value = bytes
    },
  })
  arrivals.set(toRaw(record), { arrival, current })
  return record
}

/** The arrival of a record's bytes, if they were read in parts. */
export function arrivalOf(doc: object): Arrival | undefined {
  return arrivals.get(toRaw(doc))?.arrival
}

/** True while the record's bytes have not arrived (or their read failed). */
export function bytesPending(doc: object): boolean {
  const arrival = arrivalOf(doc)
  return !!arrival && !arrival.arrived
}

/** The record's bytes, once they have arrived; fails as their read did. */
export async function documentBytes(doc: { data: Uint8Array }): Promise<Uint8Array> {
  const arrival = arrivalOf(doc)
  if (arrival && !arrival.arrived) {
    arrival.start()
    await arrival.ready
  }
  return doc.data
}

/**
 * What the record's pdf.js document is opened from: its arrival while the
 * record's bytes are (or are to be) the arrived ones, else the bytes. The
 * same object before and after they arrive.
 */
export function contentKeyOf(doc: { data: Uint8Array }): object {
  const entry = arrivals.get(toRaw(doc))
  if (!entry) return doc.data
  // Read reactively: what keys on this follows the bytes replaced later.
  const bytes = entry.current.value
  return bytes === null || bytes === entry.arrival.arrived ? entry.arrival : bytes
}

/**
 * Opens a pdf.js document of the record's content named by `key` (its
 * `contentKeyOf`): the bytes, or bytes still arriving, read by ranges until
 * they are here. The caller closes it.
 */
export function openContent(doc: { isXfa?: boolean }, key: object): Promise<PdfJsDocument> {
  const options = { xfa: doc.isXfa ?? false }
  if (!(key instanceof Arrival)) return openPdfJs(key as Uint8Array, options)
  if (key.arrived) return openPdfJs(key.arrived, options)
  return openPdfJsByRanges(key.length, (begin, end) => key.range(begin, end), options)
}
