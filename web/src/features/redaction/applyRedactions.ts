/**
 * Applying redaction marks: the document is rebuilt so that every page
 * holding a mark becomes a picture of itself with the marked areas filled
 * black. Text, pictures, links and form fields of those pages are gone from
 * the file; the other pages are copied as they are. The program's own
 * annotation records travel through the document information's keywords (and
 * their pictures through the embedded files), so they stay editable on every
 * page, drawn over the picture; the picture itself never contains one.
 */
import { degrees, PDFDict, PDFName, PDFObjectCopier, createPdf } from '../../document/pdfLib'
import { dropUnreachableObjects } from '../../document/pdfLoader'
import { xobjectsDrawn } from '../../document/markedContent'
import type { PDFPage } from 'pdf-lib'
import {
  closePdfJs,
  copyDocumentInfo,
  loadPdfDocument,
  openPdfJs,
  PICTURE_FILE_PREFIX,
  readPictureAttachments,
  type AnnotationRecord,
  type DocumentRecord,
} from '../../document'
import { attachEmbeddedFiles, removeAttachedFiles } from '../../document/embeddedFiles'
import { signaturePictures } from '../../document/sharedAnnotations'
import { registerCopiedFormFields } from '../../document/formFields'
import { removeFieldsWithoutWidgets } from '../../document/fieldTree'
import { pdfjsLib } from '../../pdfjs'
import { canvasPixels, pictureDpi } from '../pages/flatten'

/** Pages burnt are rendered at this resolution (unless the page is too large for a canvas). */
const BURN_DPI = 300

/** The black area reaches this far (points) beyond each mark on every side. */
const MARGIN = 1

/** The part of a mark `applyRedactions` reads. */
export type MarkBox = Pick<AnnotationRecord, 'x' | 'y' | 'width' | 'height'>

/** A box in page view space (points from the visible box's top-left corner, y downward). */
export interface ViewRect {
  x: number
  y: number
  width: number
  height: number
}

/**
 * The black area of each mark: its rectangle with positive sides (a negative
 * width or height extends left or up from x, y), one point larger on every side.
 */
export function burntAreas(marks: readonly MarkBox[]): ViewRect[] {
  return marks.map((m) => ({
    x: Math.min(m.x, m.x + m.width) - MARGIN,
    y: Math.min(m.y, m.y + m.height) - MARGIN,
    width: Math.abs(m.width) + 2 * MARGIN,
    height: Math.abs(m.height) + 2 * MARGIN,
  }))
}

/** One burnt page: a JPEG of the page unrotated, and the page's size (points) unrotated. */
export interface BurntPage {
  jpeg: Uint8Array
  width: number
  height: number
}

/** Renders pages of one document unrotated, without annotations, with areas filled black. */
export interface PageBurner {
  burn(index: number, areas: readonly ViewRect[]): Promise<BurntPage>
  close(): Promise<void>
}

export type PageBurnerFactory = (source: Uint8Array) => Promise<PageBurner>

const pdfJsBurner: PageBurnerFactory = async (source) => {
  const doc = await openPdfJs(source)
  return {
    async burn(index, areas) {
      const page = await doc.getPage(index + 1)
      const shown = page.getViewport({ scale: 1, rotation: 0 })
      const scale = pictureDpi(shown.width, shown.height, BURN_DPI) / 72
      const viewport = page.getViewport({ scale, rotation: 0 })
      const canvas = document.createElement('canvas')
      canvas.width = canvasPixels(viewport.width)
      canvas.height = canvasPixels(viewport.height)
      try {
        await page.render({
          canvas,
          viewport,
          annotationMode: (await pdfjsLib()).AnnotationMode.DISABLE,
          background: '#ffffff',
        }).promise
        const context = canvas.getContext('2d')
        if (!context) throw new Error('Failed to encode redacted page image')
        context.fillStyle = '#000000'
        for (const a of areas)
          context.fillRect(a.x * scale, a.y * scale, a.width * scale, a.height * scale)
        const blob = await new Promise<Blob | null>((r) => canvas.toBlob(r, 'image/jpeg', 0.92))
        if (!blob || blob.size === 0) throw new Error('Failed to encode redacted page image')
        return {
          jpeg: new Uint8Array(await blob.arrayBuffer()),
          width: shown.width,
          height: shown.height,
        }
      } finally {
        canvas.width = canvas.height = 0
        page.cleanup()
      }
    },
    close: () => closePdfJs(doc),
  }
}

let burnerFactory: PageBurnerFactory = pdfJsBurner

/** Replaces how pages are burnt (null: pdf.js and the web view's canvas). */
export function setPageBurner(next: PageBurnerFactory | null): void {
  burnerFactory = next ?? pdfJsBurner
}

/** The marks to apply, by 1-based page number of the bytes. */
export type MarksByPage = ReadonlyMap<number, readonly MarkBox[]>

/**
 * Whether a redaction mark stands for a form field without a widget (which
 * lies on no page): it names the field and covers no area of its page.
 */
export const isFieldMark = (mark: Pick<AnnotationRecord, 'type' | 'fieldName'>): boolean =>
  mark.type === 'redaction' && !!mark.fieldName

/**
 * The bytes of `bytes` rebuilt with every page that has marks burnt in and
 * without the form fields named in `fields` that have no widget (with their
 * values wherever the field tree holds them); the input bytes themselves when
 * there is neither. Fails as a whole (with the libraries' own error for bytes
 * they cannot open) and changes nothing then.
 */
export async function applyRedactions(
  bytes: Uint8Array,
  marks: MarksByPage,
  fields: readonly string[] = [],
): Promise<Uint8Array> {
  const burnt = new Map<number, readonly MarkBox[]>()
  for (const [pageNumber, list] of marks) if (list.length > 0) burnt.set(pageNumber, list)
  if (burnt.size === 0 && fields.length === 0) return bytes

  const source = await loadPdfDocument(bytes, { updateMetadata: false })
  if (burnt.size === 0) {
    // No page changes: the document is written again without those fields
    // (and without the earlier revisions that held them).
    removeFieldsWithoutWidgets(source, fields)
    dropUnreachableObjects(source)
    return source.save({ updateFieldAppearances: false })
  }
  const out = await createPdf({ updateMetadata: false })
  const count = source.getPageCount()
  for (const pageNumber of burnt.keys())
    if (!Number.isInteger(pageNumber) || pageNumber < 1 || pageNumber > count)
      throw new Error(`The document has no page ${pageNumber} (it has ${count})`)

  const kept = [...Array(count).keys()].filter((i) => !burnt.has(i + 1))
  const copies = new Map<number, PDFPage>()
  ;(await out.copyPages(source, kept)).forEach((page, k) => copies.set(kept[k], page))

  const burner = await burnerFactory(bytes)
  try {
    for (let i = 0; i < count; i++) {
      const copy = copies.get(i)
      if (copy) {
        out.addPage(copy)
        continue
      }
      const picture = await burner.burn(i, burntAreas(burnt.get(i + 1)!))
      const image = await out.embedJpg(picture.jpeg)
      const page = out.addPage([picture.width, picture.height])
      page.drawImage(image, { x: 0, y: 0, width: picture.width, height: picture.height })
      page.setRotation(degrees(source.getPage(i).getRotation().angle))
    }
  } finally {
    await burner.close()
  }

  // A picture or form a kept page lists but never draws is shown nowhere,
  // yet would stay in the file with whatever it holds.
  for (const page of copies.values()) withoutUndrawnXObjects(page)
  // A page's thumbnail picture may show what the marks hid (or an older
  // state of the page): viewers draw their own.
  for (const page of out.getPages()) page.node.delete(PDFName.of('Thumb'))
  // Fields of the pages copied stay fillable in the new document's form.
  registerCopiedFormFields(out, [...copies.values()])
  // A field without a widget comes along as a kid of a copied field's parent.
  removeFieldsWithoutWidgets(out, fields)
  copyDocumentInfo(source, out)
  // Attached files other than the program's pictures stay behind: they may
  // hold what was redacted. The pages copied bring those of their own /AF and
  // their annotations' (and their file attachment annotations) along.
  out.catalog.delete(PDFName.of('Names'))
  removeAttachedFiles(out)
  // The pages keep their numbers and order, so their labels still fit.
  const labels = source.catalog.get(PDFName.of('PageLabels'))
  if (labels)
    out.catalog.set(
      PDFName.of('PageLabels'),
      PDFObjectCopier.for(source.context, out.context).copy(labels),
    )
  const pictures = await readPictureAttachments(bytes)
  // Signatures on burnt pages lose their appearances: their pictures come as
  // files until the next save draws them again.
  for (const [id, picture] of signaturePictures(source))
    pictures.set(PICTURE_FILE_PREFIX + id, picture)
  attachEmbeddedFiles(
    out,
    [...pictures]
      .filter(([name]) => name.startsWith(PICTURE_FILE_PREFIX))
      .map(([name, data]) => ({
        name,
        bytes: data,
        mimeType: data[0] === 0x89 && data[1] === 0x50 ? 'image/png' : 'image/jpeg',
        description: `Image annotation ${name}`,
      })),
  )
  dropUnreachableObjects(out)
  return out.save()
}

/** Gives the page resources of its own, without the XObjects its content never draws. */
function withoutUndrawnXObjects(page: PDFPage): void {
  const resources = page.node.lookup(PDFName.of('Resources'))
  const xobjects =
    resources instanceof PDFDict ? resources.lookup(PDFName.of('XObject')) : undefined
  if (!(resources instanceof PDFDict) || !(xobjects instanceof PDFDict)) return
  const drawn = xobjectsDrawn(page)
  if (!drawn) return
  const kept = xobjects.keys().filter((name) => drawn.has(name.decodeText()))
  if (kept.length === xobjects.keys().length) return
  const context = page.doc.context
  const own = resources.clone(context)
  const list = context.obj({}) as PDFDict
  for (const name of kept) list.set(name, xobjects.get(name)!)
  own.set(PDFName.of('XObject'), list)
  page.node.set(PDFName.of('Resources'), own)
}

/**
 * A document's annotations parted into redaction marks over page areas, marks
 * of fields without a widget, and the others, by page number.
 */
export interface RedactionSplit {
  redactions: Map<number, AnnotationRecord[]>
  /** The marks standing for fields without a widget (on no page of their own). */
  fieldMarks: AnnotationRecord[]
  others: Map<number, AnnotationRecord[]>
  /** Every redaction mark, of areas and of fields. */
  count: number
}

export function splitRedactionMarks(doc: DocumentRecord): RedactionSplit {
  const redactions = new Map<number, AnnotationRecord[]>()
  const fieldMarks: AnnotationRecord[] = []
  const others = new Map<number, AnnotationRecord[]>()
  let count = 0
  for (const page of doc.pages) {
    const marks = page.annotations.filter((a) => a.type === 'redaction' && !isFieldMark(a))
    const rest = page.annotations.filter((a) => a.type !== 'redaction')
    fieldMarks.push(...page.annotations.filter(isFieldMark))
    if (marks.length) redactions.set(page.pageNumber, marks)
    if (rest.length) others.set(page.pageNumber, rest)
    count += marks.length
  }
  return { redactions, fieldMarks, others, count: count + fieldMarks.length }
}

/** The names of the fields the marks stand for, each once. */
export const markedFields = (marks: readonly AnnotationRecord[]): string[] => [
  ...new Set(marks.flatMap((m) => (m.fieldName ? [m.fieldName] : []))),
]
