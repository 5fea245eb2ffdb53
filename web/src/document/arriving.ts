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
import { openPdfJs, openPdfJsByRanges, type PdfJsDocument } from '../pdfjs'

/** What `data` throws while the document is still being read. */
export class DocumentStillReading extends Error {
  constructor() {
    super('The document is still being read')
    this.name = 'DocumentStillReading'
  }
}

/**
 * The whole bytes of a document, arriving; its ranges meanwhile. The whole
 * read starts with `start` (at once when anything waits for the bytes, see
 * `documentBytes`), or with `startWhenQuiet` once pdf.js has read what it
 * needed: a whole read under way slows every range read beside it.
 */
export class Arrival {
  /** Resolves with the whole bytes; rejects with what the read failed with. */
  readonly ready: Promise<Uint8Array>
  private bytes: Uint8Array | null = null
  private failure: { error: unknown } | null = null
  private begin: (() => void) | null
  private reading = 0
  private lastRead = 0

  constructor(
    readonly length: number,
    whole: () => Promise<Uint8Array>,
    private readRange: (begin: number, end: number) => Promise<Uint8Array>,
  ) {
    let begin: () => void = () => {}
    const started = new Promise<void>((resolve) => (begin = resolve))
    this.begin = begin
    this.ready = started.then(whole).then(
      (bytes) => {
        if (bytes.byteLength !== length)
          throw new Error(`The document was read with ${bytes.byteLength} bytes of ${length}`)
        this.bytes = bytes
        return bytes
      },
      (error: unknown) => {
        this.failure = { error }
        throw error
      },
    )
    // A failure is reported by those who wait; an unwatched one is not an error.
    this.ready.catch(() => {})
  }

  /** Starts reading the whole bytes (once). */
  start(): void {
    const begin = this.begin
    this.begin = null
    begin?.()
  }

  /**
   * Starts reading the whole bytes once no range has been asked for during
   * `quietMs`, and at the latest after `latestMs`.
   */
  startWhenQuiet(quietMs: number, latestMs: number): void {
    const from = Date.now()
    const check = () => {
      if (!this.begin) return
      const now = Date.now()
      if (now - from >= latestMs || (this.reading === 0 && now - this.lastRead >= quietMs))
        this.start()
      else setTimeout(check, quietMs / 4)
    }
    this.lastRead = Math.max(this.lastRead, from)
    setTimeout(check, quietMs / 4)
  }

  /** The whole bytes once arrived, else null. */
  get arrived(): Uint8Array | null {
    return this.bytes
  }

  get failed(): boolean {
    return this.failure !== null
  }

  /** The bytes [begin, end): from the whole bytes once here, else asked for. */
  range(begin: number, end: number): Promise<Uint8Array> {
    if (this.bytes) return Promise.resolve(this.bytes.subarray(begin, end))
    this.reading++
    return this.readRange(begin, end).finally(() => {
      this.reading--
      this.lastRead = Date.now()
    })
  }
}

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
