/**
 * The loader every PDF-writing service uses: pdf-lib's document load, then a
 * clean-up of object numbers that an updated file left with several
 * generations.
 */
import { PDFDocument, type PDFRef } from 'pdf-lib'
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
