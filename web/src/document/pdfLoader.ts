/**
 * The loader every PDF-writing service uses: pdf-lib's document load, then a
 * clean-up of object numbers that an updated file left with several
 * generations.
 */
import {
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFName,
  PDFHexString,
  PDFNumber,
  PDFObjectParser,
  PDFParser,
  PDFRawStream,
  PDFRef,
  PDFStream,
  loadPdfLib,
} from './pdfLib'
import type { PDFContext, PDFObject, SaveOptions } from 'pdf-lib'
import { copyBytes } from './pdfValues'

export interface LoadPdfOptions {
  ignoreEncryption?: boolean
  /**
   * pdf-lib's stamp of the Info dictionary on load (Producer, ModDate, and
   * Creator and CreationDate when missing); on unless set false.
   */
  updateMetadata?: boolean
  /**
   * Objects parsed between two yields to the event loop; 1,500 unless set
   * (pdf-lib's own default of 100 spends more time waiting for the timer of
   * each yield than parsing).
   */
  parseSpeed?: number
  /**
   * Reads the caller's bytes themselves instead of a copy, and the
   * document's streams keep their data as views of them instead of copies
   * (copied unless set true): nothing of the file is copied. The caller
   * leaves the bytes unchanged while the document is in use.
   */
  inPlace?: boolean
}

/**
 * Objects read or written between two yields to the event loop: each yield
 * waits for a timer (a millisecond or more), and a few thousand objects take
 * about as long to handle, so the page still answers between them.
 */
export const OBJECTS_PER_TICK = 1500

/** What pdf-lib's readers read from: its bytes, where it is, and the line and column it counts. */
interface ReadStream {
  bytes: Uint8Array
  idx: number
  line: number
  column: number
  assertNext(code: number): number
}

/**
 * pdf-lib's reader takes a hex string a character at a time, each added to
 * the string so far: the records of a page of many marks (a string of
 * megabytes in the Info dictionary) then cost more in garbage than the rest
 * of the file. Here the same string is read in slices of the bytes, and its
 * lines and columns (the reader's error positions) counted as pdf-lib counts
 * them. A reader of another shape (another pdf-lib) keeps its own.
 */
function readHexStringsInSlices(): void {
  type Parser = { bytes: ReadStream; parseHexString(): PDFHexString }
  const proto = PDFObjectParser.prototype as unknown as Parser
  const own = proto.parseHexString
  proto.parseHexString = function (this: Parser): PDFHexString {
    const s = this.bytes
    if (!(s.bytes instanceof Uint8Array) || typeof s.idx !== 'number') return own.call(this)
    s.assertNext(0x3c) // <
    const bytes = s.bytes
    const start = s.idx
    const end = bytes.indexOf(0x3e, start) // >
    const stop = end < 0 ? bytes.length : end
    let value = ''
    for (let i = start; i < stop; i += 8192)
      value += String.fromCharCode.apply(
        null,
        bytes.subarray(i, Math.min(stop, i + 8192)) as unknown as number[],
      )
    const lastLine = value.lastIndexOf('\n')
    if (lastLine < 0) s.column += value.length
    else {
      s.line += value.split('\n').length - 1
      s.column = value.length - lastLine - 1
    }
    s.idx = stop
    s.assertNext(0x3e)
    return PDFHexString.of(value)
  }
}
let slicedReading = false

const NAME_ENDS = new Set([
  0x00, 0x09, 0x0a, 0x0c, 0x0d, 0x20, 0x28, 0x29, 0x3c, 0x3e, 0x5b, 0x5d, 0x7b, 0x7d, 0x2f, 0x25,
])

/**
 * pdf-lib's reader takes only upper-case hex escapes in names (#2F): one in
 * lower case (/text#2fplain, a MIME type) stays three characters, and the
 * writer escapes its "#" again (/text#232fplain). Here every escape is read,
 * so a name is written as it was read. A reader of another shape keeps its own.
 */
function readNameEscapes(): void {
  type Parser = { bytes: ReadStream; parseName(): PDFName }
  const proto = PDFObjectParser.prototype as unknown as Parser
  const own = proto.parseName
  proto.parseName = function (this: Parser): PDFName {
    const s = this.bytes
    if (!(s.bytes instanceof Uint8Array) || typeof s.idx !== 'number') return own.call(this)
    s.assertNext(0x2f) // /
    const bytes = s.bytes
    let end = s.idx
    while (end < bytes.length && !NAME_ENDS.has(bytes[end])) end++
    let raw = ''
    for (let i = s.idx; i < end; i++) raw += String.fromCharCode(bytes[i])
    s.column += end - s.idx
    s.idx = end
    // PDFName.of decodes the upper-case escapes (and only those) itself.
    return PDFName.of(
      raw.replace(/#([0-9a-fA-F]{2})/g, (_, hex: string) => `#${hex.toUpperCase()}`),
    )
  }
}

/** Keeps only the highest generation of each object number; answers how many it deleted. */
export function dropSupersededObjects(doc: PDFDocument): number {
  const highest = new Map<number, PDFRef>()
  const superseded: PDFRef[] = []
  for (const [ref] of doc.context.enumerateIndirectObjects()) {
    const kept = highest.get(ref.objectNumber)
    if (!kept) highest.set(ref.objectNumber, ref)
    else if (ref.generationNumber > kept.generationNumber) {
      superseded.push(kept)
      highest.set(ref.objectNumber, ref)
    } else superseded.push(ref)
  }
  for (const ref of superseded) doc.context.delete(ref)
  return superseded.length
}

/**
 * Makes the numbers of new objects start past every number the file names:
 * a reference to an object the file lacks (a popup's parent, say) keeps
 * pointing at nothing, instead of at whatever object is added next.
 */
export function numberPastNamedObjects(doc: PDFDocument): void {
  const context = doc.context
  let highest = context.largestObjectNumber
  const stack: PDFObject[] = []
  const { Root, Info, Encrypt, ID } = context.trailerInfo
  for (const root of [Root, Info, Encrypt, ID]) if (root) stack.push(root as PDFObject)
  for (const [, object] of context.enumerateIndirectObjects()) stack.push(object)
  while (stack.length) {
    const value = stack.pop()!
    if (value instanceof PDFRef) highest = Math.max(highest, value.objectNumber)
    else if (value instanceof PDFDict) for (const [, entry] of value.entries()) stack.push(entry)
    else if (value instanceof PDFArray) for (const entry of value.asArray()) stack.push(entry)
    else if (value instanceof PDFStream)
      for (const [, entry] of value.dict.entries()) stack.push(entry)
  }
  context.largestObjectNumber = highest
}

/**
 * Deletes the objects that nothing reachable from the trailer (/Root, /Info,
 * /Encrypt) refers to: what an edit replaced (an annotation written anew, a
 * picture file attached again) and leftovers of the file's earlier revisions,
 * which would otherwise be written again with every save. Answers how many it
 * deleted. The walk visits each object once, however the references loop.
 */
export function dropUnreachableObjects(doc: PDFDocument): number {
  const context = doc.context
  const LENGTH = PDFName.of('Length')
  const seen = new Set<PDFRef>()
  const stack: PDFObject[] = []
  const { Root, Info, Encrypt } = context.trailerInfo
  for (const root of [Root, Info, Encrypt]) if (root) stack.push(root as PDFObject)
  while (stack.length) {
    const value = stack.pop()!
    if (value instanceof PDFRef) {
      if (seen.has(value)) continue
      seen.add(value)
      const target = context.lookup(value)
      if (target) stack.push(target)
    } else if (value instanceof PDFDict) {
      for (const [, entry] of value.entries()) stack.push(entry)
    } else if (value instanceof PDFArray) {
      for (const entry of value.asArray()) stack.push(entry)
    } else if (value instanceof PDFStream) {
      // Not /Length: the writer gives every stream its length as a number,
      // and an object holding it (as Ghostscript writes them) would be left
      // written with nothing referring to it.
      for (const [key, entry] of value.dict.entries()) if (key !== LENGTH) stack.push(entry)
    }
  }
  const unreachable: PDFRef[] = []
  for (const [ref] of context.enumerateIndirectObjects()) if (!seen.has(ref)) unreachable.push(ref)
  for (const ref of unreachable) context.delete(ref)
  return unreachable.length
}

/** After the keyword "stream": the end of line (CR LF, LF, or a lone CR) that opens the data. */
function dataStart(bytes: Uint8Array, at: number): number {
  if (bytes[at] === 0x0d) return bytes[at + 1] === 0x0a ? at + 2 : at + 1
  return bytes[at] === 0x0a ? at + 1 : at
}

const isWhite = (c: number) =>
  c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09 || c === 0x0c || c === 0x00

/**
 * The `length` bytes of data of the stream whose object header ends at `at`,
 * when the file shows them there: after the keyword "stream" and its end of
 * line, followed (after white space) by "endstream". Else undefined.
 */
function streamDataAt(bytes: Uint8Array, text: string, at: number, length: number) {
  const keyword = text.indexOf('stream', at)
  if (keyword < 0) return undefined
  const start = dataStart(bytes, keyword + 'stream'.length)
  let end = start + length
  if (end > bytes.length) return undefined
  while (end < bytes.length && isWhite(bytes[end])) end++
  return text.startsWith('endstream', end) ? bytes.subarray(start, start + length) : undefined
}

/**
 * Gives back the data pdf-lib's reader lost of streams whose /Length is an
 * indirect object (as Ghostscript, qpdf's QDF and many producers write
 * them). Not knowing such a length while it reads, the reader ends the data
 * at "endstream" less any end of line before it, so data whose last byte is a
 * CR or LF (compressed data can end so) lost that byte, and data holding the
 * word "endstream" was cut there. Each stream whose data is shorter or longer
 * than its stated length takes the data of that length from `bytes` (the file
 * it was read from), when the file shows it followed by "endstream" and it
 * begins with what was read; any other stays as read. Answers how many it
 * mended.
 */
export function restoreStreamData(doc: PDFDocument, bytes: Uint8Array): number {
  const context = doc.context
  const misread = new Map<string, { ref: PDFRef; stream: PDFRawStream; length: number }>()
  for (const [ref, object] of context.enumerateIndirectObjects()) {
    if (!(object instanceof PDFRawStream)) continue
    const stated = object.dict.get(PDFName.of('Length'))
    if (!(stated instanceof PDFRef)) continue
    const length = context.lookup(stated)
    if (length instanceof PDFNumber && length.asNumber() !== object.contents.length)
      misread.set(`${ref.objectNumber} ${ref.generationNumber}`, {
        ref,
        stream: object,
        length: length.asNumber(),
      })
  }
  if (misread.size === 0) return 0
  // Where each of those objects is defined; a later definition is the one read.
  const text = new TextDecoder('latin1').decode(bytes)
  const headers = new Map<string, number[]>()
  for (const m of text.matchAll(/(\d+)\s+(\d+)\s+obj\b/g)) {
    const key = `${Number(m[1])} ${Number(m[2])}`
    if (misread.has(key)) headers.set(key, [m.index + m[0].length, ...(headers.get(key) ?? [])])
  }
  let mended = 0
  for (const [key, { ref, stream, length }] of misread)
    for (const at of headers.get(key) ?? []) {
      const data = streamDataAt(bytes, text, at, length)
      const read = stream.contents
      const agrees = (d: Uint8Array) =>
        read.subarray(0, Math.min(read.length, d.length)).every((b, i) => b === d[i])
      if (!data || !agrees(data)) continue
      context.assign(ref, PDFRawStream.of(stream.dict, data.slice()))
      mended++
      break
    }
  return mended
}

/**
 * pdf-lib's load (its reader, then its document over what was read), the
 * reader answering views of `bytes` where it would copy a stream's data out
 * of them.
 */
async function loadSharing(
  bytes: Uint8Array,
  options: Omit<LoadPdfOptions, 'inPlace'>,
): Promise<PDFDocument> {
  const parser = PDFParser.forBytesWithOptions(bytes, options.parseSpeed ?? OBJECTS_PER_TICK)
  const reading = parser as unknown as { bytes: { slice(start: number, end: number): Uint8Array } }
  reading.bytes.slice = (start, end) => bytes.subarray(start, end)
  const context = await parser.parseDocument()
  const Document = PDFDocument as unknown as new (
    context: PDFContext,
    ignoreEncryption: boolean,
    updateMetadata: boolean,
  ) => PDFDocument
  return new Document(context, options.ignoreEncryption ?? false, options.updateMetadata ?? true)
}

/**
 * Loads the bytes (a copy, unless `inPlace`: the caller's array stays
 * usable) for writing.
 * Fails with pdf-lib's error when they are not a PDF it can parse, or when
 * the document is encrypted and `ignoreEncryption` is not set.
 */
export async function loadPdfDocument(
  bytes: Uint8Array,
  options: LoadPdfOptions = {},
): Promise<PDFDocument> {
  await loadPdfLib()
  if (!slicedReading) {
    slicedReading = true
    readHexStringsInSlices()
    readNameEscapes()
  }
  const { inPlace, ...rest } = options
  const loadOptions = { parseSpeed: OBJECTS_PER_TICK, ...rest }
  const doc = inPlace
    ? await loadSharing(bytes, loadOptions)
    : await PDFDocument.load(copyBytes(bytes), loadOptions)
  dropSupersededObjects(doc)
  restoreStreamData(doc, bytes)
  if (!inPlace) numberPastNamedObjects(doc)
  return doc
}

const HEADER_VERSION = /^%PDF-(\d\.\d)(?!\d)/

/** The version in a loaded file's header ("1.4"), or null when it is not of the form d.d. */
export function headerVersion(doc: PDFDocument): string | null {
  return HEADER_VERSION.exec(doc.context.header.toString())?.[1] ?? null
}

/** The same, read from the first bytes of a file. */
export function headerVersionOf(bytes: Uint8Array): string | null {
  return HEADER_VERSION.exec(new TextDecoder('latin1').decode(bytes.subarray(0, 16)))?.[1] ?? null
}

/**
 * Saves the document with the header version `version` (the file's own, from
 * `headerVersion`) instead of the "%PDF-1.7" pdf-lib always writes. Object
 * streams need version 1.5: a file of an older version is written without
 * them, so that it keeps its version. Both headers have the same length, so no
 * offset moves. With `version` null pdf-lib's own save is answered.
 */
export async function saveKeepingVersion(
  doc: PDFDocument,
  version: string | null,
  options: SaveOptions = {},
): Promise<Uint8Array> {
  const written = { objectsPerTick: OBJECTS_PER_TICK, ...options }
  if (version === null) return doc.save(written)
  const bytes = await doc.save({ ...written, useObjectStreams: version >= '1.5' })
  if (!/^%PDF-\d\.\d$/.test(new TextDecoder('latin1').decode(bytes.subarray(0, 8)))) return bytes
  bytes.set(new TextEncoder().encode(`%PDF-${version}`), 0)
  return bytes
}
