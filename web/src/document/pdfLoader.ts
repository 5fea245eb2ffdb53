/**
 * The loader every PDF-writing service uses: pdf-lib's document load, then a
 * clean-up of object numbers that an updated file left with several
 * generations.
 */
import {
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFRef,
  PDFStream,
  type PDFObject,
  type SaveOptions,
} from 'pdf-lib'
import { copyBytes } from './pdfValues'

export interface LoadPdfOptions {
  ignoreEncryption?: boolean
  /**
   * pdf-lib's stamp of the Info dictionary on load (Producer, ModDate, and
   * Creator and CreationDate when missing); on unless set false.
   */
  updateMetadata?: boolean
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
 * Deletes the objects that nothing reachable from the trailer (/Root, /Info,
 * /Encrypt) refers to: what an edit replaced (an annotation written anew, a
 * picture file attached again) and leftovers of the file's earlier revisions,
 * which would otherwise be written again with every save. Answers how many it
 * deleted. The walk visits each object once, however the references loop.
 */
export function dropUnreachableObjects(doc: PDFDocument): number {
  const context = doc.context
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
      stack.push(value.dict)
    }
  }
  const unreachable: PDFRef[] = []
  for (const [ref] of context.enumerateIndirectObjects()) if (!seen.has(ref)) unreachable.push(ref)
  for (const ref of unreachable) context.delete(ref)
  return unreachable.length
}

/**
 * Loads the bytes (a copy: the caller's array stays usable) for writing.
 * Fails with pdf-lib's error when they are not a PDF it can parse, or when
 * the document is encrypted and `ignoreEncryption` is not set.
 */
export async function loadPdfDocument(
  bytes: Uint8Array,
  options: LoadPdfOptions = {},
): Promise<PDFDocument> {
  const doc = await PDFDocument.load(copyBytes(bytes), options)
  dropSupersededObjects(doc)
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
  if (version === null) return doc.save(options)
  const bytes = await doc.save({ ...options, useObjectStreams: version >= '1.5' })
  if (!/^%PDF-\d\.\d$/.test(new TextDecoder('latin1').decode(bytes.subarray(0, 8)))) return bytes
  bytes.set(new TextEncoder().encode(`%PDF-${version}`), 0)
  return bytes
}
