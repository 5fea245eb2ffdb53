/**
 * The program's own annotation records that travel with pages copied into
 * another document (merge, insertion, split, extraction).
 *
 * A page copy brings the page's `vellumo-` standard annotations along, but the
 * records they were written from live in the source's document information,
 * keyed by the source's page numbers. Without carrying them, the next save of
 * the new document deletes those annotations (it rewrites every `vellumo-`
 * annotation from the records) and the markup is gone. These helpers read a
 * source's records and write them into the new bytes under the new page
 * numbers, with their pictures.
 */
import { PDFDict } from '../../document/pdfLib'
import type { PDFDocument } from 'pdf-lib'
import { v4 as uuidv4 } from 'uuid'
import {
  ANNOTATIONS_MARKER,
  loadPdfDocument,
  parseStoredAnnotations,
  PICTURE_FILE_PREFIX,
  readPictureAttachments,
  restorePictures,
  savePDF,
  type AnnotationRecord,
  type PageRecord,
} from '../../document'
import { storedAnnotationsText } from '../../document/metadata'
import { signaturePictures } from '../../document/sharedAnnotations'

/** A source's records by its page number (1-based); empty when it has none. */
export async function readStoredRecords(
  doc: PDFDocument,
  bytes: Uint8Array,
): Promise<Map<number, AnnotationRecord[]>> {
  let keywords: string | undefined
  try {
    // Read in one pass: the records of many marks make a long string.
    const info = doc.context.lookup(doc.context.trailerInfo.Info)
    keywords = info instanceof PDFDict ? (storedAnnotationsText(info) ?? undefined) : undefined
  } catch {
    return new Map()
  }
  const prefix = `${ANNOTATIONS_MARKER}:`
  if (!keywords?.startsWith(prefix)) return new Map()
  let stored: Map<number, AnnotationRecord[]>
  try {
    stored = parseStoredAnnotations(keywords.slice(prefix.length))
  } catch (err) {
    console.warn('Could not read the annotation records of a copied document:', err)
    return new Map()
  }
  const needsPictures = [...stored.values()].some((list) => list.some((r) => r.imageAttachment))
  const pictures = needsPictures
    ? await readPictureAttachments(bytes)
    : new Map<string, Uint8Array>()
  // A signature's picture lives in its appearance only.
  for (const [id, picture] of signaturePictures(doc))
    pictures.set(PICTURE_FILE_PREFIX + id, picture)
  restorePictures(stored.values(), pictures)
  return stored
}

/** Records going onto one page of the new document. */
export interface CarriedPage {
  /** 1-based page number in the new document. */
  pageNumber: number
  records: readonly AnnotationRecord[]
}

/**
 * Collects records for the new document: each copy gets its new page number,
 * and a record whose id is already taken (the same source merged twice, a
 * page extracted twice) gets a fresh id, so that its annotation and picture
 * keep apart from the other's.
 */
export class CarriedRecords {
  private readonly pages = new Map<number, AnnotationRecord[]>()
  private readonly ids = new Set<string>()

  add(pageNumber: number, records: readonly AnnotationRecord[] | undefined): void {
    if (!records?.length) return
    const list = this.pages.get(pageNumber) ?? []
    for (const record of records) {
      const copy: AnnotationRecord = { ...record, pageNumber }
      if (record.points) copy.points = record.points.map((p) => ({ ...p }))
      if (this.ids.has(copy.id)) copy.id = uuidv4()
      this.ids.add(copy.id)
      list.push(copy)
    }
    this.pages.set(pageNumber, list)
  }

  get size(): number {
    return this.pages.size
  }

  byPage(): Map<number, AnnotationRecord[]> {
    return this.pages
  }
}

/**
 * Writes the carried records into `bytes` (which must hold no records of its
 * own that are to be kept): the document's save with its pages as they are.
 * Answers `bytes` unchanged when there is nothing to carry.
 */
export async function writeCarriedRecords(
  bytes: Uint8Array,
  carried: CarriedRecords,
): Promise<Uint8Array> {
  if (carried.size === 0) return bytes
  const doc = await loadPdfDocument(bytes, { updateMetadata: false })
  const pages: PageRecord[] = doc.getPages().map((page, i) => {
    const { width, height } = page.getSize()
    return {
      pageNumber: i + 1,
      originalPageIndex: i,
      width,
      height,
      rotation: ((page.getRotation().angle % 360) + 360) % 360,
      annotations: [],
      formFields: [],
    }
  })
  return savePDF(bytes, pages, carried.byPage())
}
