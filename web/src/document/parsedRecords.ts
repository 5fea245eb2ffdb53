/**
 * What the program reads of its own records in a file's bytes, kept parsed
 * once per document bytes: the annotation records of the Info dictionary (a
 * long UTF-16 text, parsed and checked) and the file's own standard
 * annotations (a pdf-lib read of the whole file). The opening reads them; a
 * later reader of the same bytes (the viewer, the thumbnails, a save, Save &
 * Flatten, an opening of the same bytes again) takes them from here instead of
 * parsing again.
 *
 * The entry belongs to the byte array. It is read again when the bytes
 * changed: a new array always, and the same array whose length or sampled
 * content (its first and last 64 KiB, where a PDF's header, trailer and an
 * appended update sit) differs from what was read. A read that fails is tried
 * again by the next reader.
 */
import { crc32 } from './crc32'

const SAMPLE = 64 * 1024

/** A cheap mark of the bytes' content: their length and their ends' CRC. */
function fingerprint(bytes: Uint8Array): string {
  const head = crc32(bytes.subarray(0, SAMPLE))
  const tail = bytes.length > SAMPLE ? crc32(bytes.subarray(bytes.length - SAMPLE)) : 0
  return `${bytes.length}:${head}:${tail}`
}

interface Entry {
  print: string
  reads: Map<string, Promise<unknown>>
}

const entries = new WeakMap<Uint8Array, Entry>()

function entryOf(bytes: Uint8Array): Entry {
  const print = fingerprint(bytes)
  let entry = entries.get(bytes)
  if (!entry || entry.print !== print) {
    entry = { print, reads: new Map() }
    entries.set(bytes, entry)
  }
  return entry
}

/**
 * The result of `read` for these bytes under `kind`, read once per bytes: a
 * later call for the same bytes answers the same promise, unless the bytes
 * changed since (then `read` runs again) or the read failed.
 */
export function parsedOnce<T>(bytes: Uint8Array, kind: string, read: () => Promise<T>): Promise<T> {
  const entry = entryOf(bytes)
  let reading = entry.reads.get(kind) as Promise<T> | undefined
  if (!reading) {
    reading = read()
    entry.reads.set(kind, reading)
    reading.catch(() => {
      if (entry.reads.get(kind) === reading) entry.reads.delete(kind)
    })
  }
  return reading
}

/** The read of `kind` for these bytes when one was made (or is under way), else nothing. */
export function parsedIfRead<T>(bytes: Uint8Array, kind: string): Promise<T> | undefined {
  const entry = entries.get(bytes)
  if (!entry || entry.print !== fingerprint(bytes)) return undefined
  return entry.reads.get(kind) as Promise<T> | undefined
}
