/**
 * The program's own standard annotations in a file's bytes: the ones it wrote
 * for its records, named "vellumo-" and the record's id, by page index. The
 * read parses the whole file with pdf-lib; in the window it runs on a worker
 * of its own (ownAnnotations.worker.ts), so that the page being opened is laid
 * out meanwhile.
 */
import { PDFArray, PDFDict, PDFName, PDFRef } from './pdfLib'
import type { PDFPage } from 'pdf-lib'
import { loadPdfDocument } from './pdfLoader'
import { decodeText } from './pdfValues'
import { asideWorker } from './asideWorker'
import { pageViewBox, type ViewBox } from './geometry'
import {
  appearancePicture,
  readBackFields,
  sealOf,
  type OwnAnnotationState,
} from './sharedAnnotations'

/** The name prefix of the program's own standard annotations (/NM). */
export const OWN_ANNOTATION_PREFIX = 'vellumo-'

/**
 * Each page's own annotations (by page index): its reference as pdf.js names
 * it ("12R", "12R1"), record id, and whether another program changed it (with
 * what its record becomes, see sharedAnnotations.ts).
 */
export type OwnAnnotations = Map<number, OwnAnnotation[]>
export interface OwnAnnotation extends OwnAnnotationState {
  ref: string
}

export function ownAnnotsArray(page: PDFPage): PDFArray | undefined {
  const annots = page.node.lookup(PDFName.of('Annots'))
  return annots instanceof PDFArray ? annots : undefined
}

/** An object's reference as pdf.js names it: "12R", or "12R1" for generation 1. */
export function refName(ref: PDFRef): string {
  return `${ref.objectNumber}R${ref.generationNumber ? ref.generationNumber : ''}`
}

/** Reads the bytes' own annotations on this thread. */
export async function readOwnAnnotations(bytes: Uint8Array): Promise<OwnAnnotations> {
  // Only read, so the document can stand on the bytes themselves (on the
  // worker they are its own copy already).
  const doc = await loadPdfDocument(bytes, {
    ignoreEncryption: true,
    updateMetadata: false,
    inPlace: true,
  })
  const out: OwnAnnotations = new Map()
  doc.getPages().forEach((page, index) => {
    const annots = ownAnnotsArray(page)
    if (!annots) return
    const found: OwnAnnotation[] = []
    let view: ViewBox | undefined
    for (let i = 0; i < annots.size(); i++) {
      try {
        const ref = annots.get(i)
        const entry = annots.lookup(i)
        if (!(ref instanceof PDFRef) || !(entry instanceof PDFDict)) continue
        const name = decodeText(entry.lookup(PDFName.of('NM')))
        if (!name?.startsWith(OWN_ANNOTATION_PREFIX)) continue
        const own: OwnAnnotation = {
          ref: refName(ref),
          id: name.slice(OWN_ANNOTATION_PREFIX.length),
        }
        const seal = sealOf(entry)
        if (seal?.type === 'signature') {
          const picture = appearancePicture(entry)
          if (picture) own.picture = picture
        }
        if (seal?.changed) {
          own.changed = true
          view ??= pageViewBox(page)
          const fields = readBackFields(seal.type, entry, view)
          if (fields) own.fields = fields
        }
        found.push(own)
      } catch {
        // An entry that cannot be read is painted as the file has it.
      }
    }
    if (found.length) out.set(index, found)
  })
  return out
}

const reader = asideWorker<Uint8Array, OwnAnnotations>(
  'reader of own annotations',
  () => new Worker(new URL('./ownAnnotations.worker.ts', import.meta.url), { type: 'module' }),
  readOwnAnnotations,
)

/**
 * Starts the worker, for an opening that may ask it to read: its script loads
 * while the file is parsed.
 */
export function startOwnAnnotationsReader(): void {
  reader.start()
}

/** Reads the bytes' own annotations on the worker where there is one, else on this thread. */
export function readOwnAnnotationsAside(bytes: Uint8Array): Promise<OwnAnnotations> {
  return reader.run(bytes)
}
