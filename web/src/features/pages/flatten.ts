/**
 * Flattening: a copy of the document whose marks are burnt into the pages.
 *
 * The vector route writes the document as a save does (records, standard
 * annotations with their appearances, form values), then draws each of the
 * program's own annotations' appearance into its page and removes the
 * annotations; so the flattened marks look exactly as the saved ones do on
 * screen (text wrapped at its box, stroke widths, fills, label fonts). With
 * form values, the form is flattened first and its widgets swept only once
 * that worked; when it fails, the picture route is taken, which shows the
 * values.
 *
 * The picture route renders each page, as shown, into one JPEG of 300 dpi (or
 * the highest resolution a canvas holds for a very large page) on a page of
 * the same size.
 *
 * Redaction marks, which a save keeps only as records, are drawn in both
 * routes as opaque boxes of their colour over everything else on the page
 * (the content beneath stays unless the marks were applied first). Given an
 * outline, both routes write it.
 */
import {
  concatTransformationMatrix,
  drawObject,
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFName,
  PDFNumber,
  PDFRef,
  PDFStream,
  PDFString,
  PDFHexString,
  popGraphicsState,
  pushGraphicsState,
  createPdf,
} from '../../document/pdfLib'
import type { PDFPage } from 'pdf-lib'
import {
  loadPdfDocument,
  noteDiagnostic,
  openPdfJs,
  closePdfJs,
  pageViewBox,
  PICTURE_FILE_PREFIX,
  recordBoxToPdf,
  writeOutline,
  type AnnotationPages,
  type AnnotationRecord,
  type OutlineItem,
  type PageRecord,
} from '../../document'
import { removeEmbeddedFiles } from '../../document/embeddedFiles'
import { completeOutline } from '../../document/outlineReading'
import { carryDocumentInfo, saveAsEdited, writtenDocument } from '../../document/saveDocument'
import { boundFieldTree } from '../../document/formFields'
import { headerVersionOf } from '../../document/pdfLoader'
import { colorComponents, num } from '../../document/pdfValues'
import { infoDictOf, userKeywordsOf, writeKeywords } from '../../document/metadata'
import {
  ANNOTATIONS_MARKER,
  annotationPageEntries,
  serializeStoredAnnotations,
} from '../../document/storedAnnotations'
import { withoutPdfExtension } from '../../files/fileNames'
import { CancelledError, type WorkOptions } from './pageOperations'

const OWN = 'vellumo-'
// Own annotations that leave no mark in a flattened page.
const NOT_DRAWN = new Set(['Text', 'Link', 'Popup'])

export interface FlattenOptions extends WorkOptions {
  asImage?: boolean
  /** Written into the flattened copy (whose pages must then be all the document's, in order). */
  outline?: readonly OutlineItem[]
  /**
   * The redaction marks were not applied: the copy keeps them as marks (the
   * program's records, to be applied when it is opened again) instead of
   * drawing black boxes into the content over words that stay in the file.
   */
  keepRedactionMarks?: boolean
  /**
   * The redaction marks were not applied and the copy is printed: each is
   * drawn as the outline of its box, never as a filled box over words that
   * stay readable beneath it.
   */
  outlineRedactionMarks?: boolean
}

function nameOf(dict: PDFDict): string {
  const nm = dict.lookup(PDFName.of('NM'))
  return nm instanceof PDFString || nm instanceof PDFHexString ? nm.decodeText() : ''
}

function numbers(value: unknown, count: number): number[] | undefined {
  if (!(value instanceof PDFArray) || value.size() !== count) return undefined
  const out: number[] = []
  for (let i = 0; i < count; i++) {
    const n = value.lookup(i)
    if (!(n instanceof PDFNumber)) return undefined
    out.push(n.asNumber())
  }
  return out
}

/** The cm placing a form XObject's box (after its own matrix) on the annotation's rectangle. */
export function appearanceMatrix(
  rect: number[],
  bbox: number[],
  matrix: number[] = [1, 0, 0, 1, 0, 0],
): [number, number, number, number, number, number] | undefined {
  const [a, b, c, d, e, f] = matrix
  const corners = [
    [bbox[0], bbox[1]],
    [bbox[2], bbox[1]],
    [bbox[0], bbox[3]],
    [bbox[2], bbox[3]],
  ].map(([x, y]) => [a * x + c * y + e, b * x + d * y + f])
  const xs = corners.map((p) => p[0])
  const ys = corners.map((p) => p[1])
  const [tx0, tx1, ty0, ty1] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)]
  const [rx0, ry0, rx1, ry1] = [
    Math.min(rect[0], rect[2]),
    Math.min(rect[1], rect[3]),
    Math.max(rect[0], rect[2]),
    Math.max(rect[1], rect[3]),
  ]
  if (tx1 - tx0 <= 0 || ty1 - ty0 <= 0) return undefined
  const sx = (rx1 - rx0) / (tx1 - tx0)
  const sy = (ry1 - ry0) / (ty1 - ty0)
  return [sx, 0, 0, sy, rx0 - sx * tx0, ry0 - sy * ty0]
}

/** Wraps the page's content in q … Q, so what is drawn after it starts from a clean state. */
function isolateContent(doc: PDFDocument, page: PDFPage): void {
  const contents = page.node.lookup(PDFName.of('Contents'))
  const parts: PDFRef[] = []
  const q = doc.context.register(doc.context.stream('q\n'))
  const Q = doc.context.register(doc.context.stream('\nQ\n'))
  const raw = page.node.get(PDFName.of('Contents'))
  if (contents instanceof PDFArray) {
    for (let i = 0; i < contents.size(); i++) {
      const item = contents.get(i)
      if (item instanceof PDFRef) parts.push(item)
    }
  } else if (raw instanceof PDFRef) parts.push(raw)
  else if (contents instanceof PDFStream) parts.push(doc.context.register(contents))
  page.node.set(PDFName.of('Contents'), doc.context.obj([q, ...parts, Q]))
}

/**
 * Draws the appearances of the page's own annotations into its content and
 * removes every own annotation. Answers how many were drawn.
 */
export function burnOwnAnnotations(doc: PDFDocument, page: PDFPage, index: number): number {
  const annots = page.node.lookup(PDFName.of('Annots'))
  if (!(annots instanceof PDFArray)) return 0
  let drawn = 0
  let isolated = false
  for (let i = annots.size() - 1; i >= 0; i--) {
    const annot = annots.lookup(i)
    if (!(annot instanceof PDFDict) || !nameOf(annot).startsWith(OWN)) continue
    annots.remove(i)
    const subtype = annot.lookup(PDFName.of('Subtype'))
    if (subtype instanceof PDFName && NOT_DRAWN.has(subtype.decodeText())) continue
    const ap = annot.lookup(PDFName.of('AP'))
    const normal = ap instanceof PDFDict ? ap.get(PDFName.of('N')) : undefined
    if (!(normal instanceof PDFRef)) continue
    const stream = doc.context.lookup(normal)
    if (!(stream instanceof PDFStream)) continue
    const rect = numbers(annot.lookup(PDFName.of('Rect')), 4)
    const bbox = numbers(stream.dict.lookup(PDFName.of('BBox')), 4)
    if (!rect || !bbox) continue
    const cm = appearanceMatrix(rect, bbox, numbers(stream.dict.lookup(PDFName.of('Matrix')), 6))
    if (!cm) continue
    if (!isolated) {
      isolateContent(doc, page)
      isolated = true
    }
    const name = page.node.newXObject(`FlatMark${index}_`, normal)
    page.pushOperators(
      pushGraphicsState(),
      concatTransformationMatrix(...cm),
      drawObject(name),
      popGraphicsState(),
    )
    drawn++
  }
  return drawn
}

/** The redaction marks of each output page (`pages[i]` is page i of the output). */
function redactionsByPosition(
  pages: readonly PageRecord[],
  annotations: AnnotationPages,
): Map<number, AnnotationRecord[]> {
  const byNumber = new Map(annotationPageEntries(annotations))
  const out = new Map<number, AnnotationRecord[]>()
  pages.forEach((page, i) => {
    const marks = (byNumber.get(page.pageNumber) ?? []).filter((r) => r.type === 'redaction')
    if (marks.length) out.set(i, marks)
  })
  return out
}

/**
 * Keeps the marks as the program's records of the copy (output page i is page
 * i + 1): nothing is drawn for them, so nothing looks hidden that is not.
 */
function storeRedactionMarks(doc: PDFDocument, redactions: Map<number, AnnotationRecord[]>): void {
  if (redactions.size === 0) return
  const records = new Map<number, AnnotationRecord[]>()
  for (const [i, marks] of redactions)
    records.set(
      i + 1,
      marks.map((m) => ({ ...m, pageNumber: i + 1 })),
    )
  const info = infoDictOf(doc)
  writeKeywords(
    info,
    userKeywordsOf(info),
    `${ANNOTATIONS_MARKER}:${serializeStoredAnnotations(records)}`,
  )
}

/**
 * Fills each redaction mark's box, in the mark's colour at full opacity, over
 * everything the page's content has drawn (with `outlined`, strokes its edge
 * only). Answers how many were drawn.
 */
export function drawRedactionBoxes(
  doc: PDFDocument,
  page: PDFPage,
  marks: readonly AnnotationRecord[],
  outlined = false,
): number {
  if (marks.length === 0) return 0
  isolateContent(doc, page)
  const view = pageViewBox(page)
  const ops: string[] = []
  for (const mark of marks) {
    // The mark of a field without a widget covers nothing on its page.
    if (mark.fieldName) continue
    const [llx, lly, urx, ury] = recordBoxToPdf(view, mark.x, mark.y, mark.width, mark.height)
    const fill = colorComponents(mark.color).map(num).join(' ')
    const box = [llx, lly, urx - llx, ury - lly].map(num).join(' ')
    ops.push(outlined ? `q ${fill} RG 1.5 w [4 2] 0 d ${box} re S Q` : `q ${fill} rg ${box} re f Q`)
  }
  const stream = doc.context.register(doc.context.stream(ops.join('\n') + '\n'))
  const contents = page.node.lookup(PDFName.of('Contents'))
  if (contents instanceof PDFArray) contents.push(stream)
  return marks.length
}

/** Removes widget annotations and entries whose object no longer exists, last to first. */
export function sweepWidgets(doc: PDFDocument): void {
  for (const page of doc.getPages()) {
    const annots = page.node.lookup(PDFName.of('Annots'))
    if (!(annots instanceof PDFArray)) continue
    for (let i = annots.size() - 1; i >= 0; i--) {
      const entry = annots.get(i)
      const value = entry instanceof PDFRef ? doc.context.lookup(entry) : entry
      if (!value) {
        annots.remove(i)
        continue
      }
      if (value instanceof PDFDict) {
        const subtype = value.lookup(PDFName.of('Subtype'))
        if (subtype instanceof PDFName && subtype.decodeText() === 'Widget') annots.remove(i)
      }
    }
  }
}

function clearRecords(doc: PDFDocument): void {
  const info = infoDictOf(doc)
  writeKeywords(info, userKeywordsOf(info), null)
  try {
    removeEmbeddedFiles(doc, PICTURE_FILE_PREFIX)
  } catch (err) {
    console.warn('Could not remove the pictures of the records:', err)
  }
}

function hasFormValues(pages: readonly PageRecord[], annotations: AnnotationPages): boolean {
  if (pages.some((p) => (p.formFields?.length ?? 0) > 0)) return true
  const lists: Array<readonly AnnotationRecord[]> =
    annotations instanceof Map ? [...annotations.values()] : Object.values(annotations)
  return lists.some((list) => list.some((r) => r.type === 'formfield'))
}

/** The vector route: the saved document with its marks and form burnt in. */
export async function flattenAsVector(
  bytes: Uint8Array,
  pages: readonly PageRecord[],
  annotations: AnnotationPages,
  work: FlattenOptions = {},
): Promise<Uint8Array> {
  // The document as a save writes it, without the records, which the copy
  // does not keep; changed further before its one save.
  const { doc, version } = await writtenDocument(bytes, pages, annotations, work.outline, {
    records: false,
  })
  const marks = redactionsByPosition(pages, annotations)
  const redactions = work.keepRedactionMarks ? new Map<number, AnnotationRecord[]>() : marks
  if (hasFormValues(pages, annotations)) {
    // A failure here goes to the picture route, which shows the values.
    const restore = boundFieldTree(doc)
    try {
      doc.getForm().flatten({ updateFieldAppearances: false })
    } finally {
      restore()
    }
    sweepWidgets(doc)
  }
  const list = doc.getPages()
  for (let i = 0; i < list.length; i++) {
    if (work.signal?.aborted) throw new CancelledError()
    burnOwnAnnotations(doc, list[i], i)
    drawRedactionBoxes(doc, list[i], redactions.get(i) ?? [], work.outlineRedactionMarks)
    work.onProgress?.(i + 1, list.length)
  }
  clearRecords(doc)
  if (work.keepRedactionMarks) storeRedactionMarks(doc, marks)
  return saveAsEdited(doc, version)
}

/** One page rendered as shown: a JPEG and its size in points. */
export interface PagePicture {
  jpeg: Uint8Array
  width: number
  height: number
}

/** Renders page `index` (0-based) of `source` as shown at `dpi`. */
export type PageRenderer = (source: Uint8Array, index: number, dpi: number) => Promise<PagePicture>

/** The largest canvas the web view draws: each side and the area. */
export const CANVAS_MAX_SIDE = 16384
export const CANVAS_MAX_AREA = 16384 * 16384

/** 300 dpi, or the highest resolution at which the page fits a canvas. */
export function pictureDpi(widthPt: number, heightPt: number, wanted = 300): number {
  const side = (CANVAS_MAX_SIDE * 72) / Math.max(widthPt, heightPt, 1)
  const area = 72 * Math.sqrt(CANVAS_MAX_AREA / Math.max(widthPt * heightPt, 1))
  return Math.max(1, Math.min(wanted, Math.floor(Math.min(side, area))))
}

/**
 * Whole canvas pixels for a length in pixels: the nearest whole number (a page
 * 299.88 pt tall at 150 dpi is 624.75 px and gets 625, as the page is shown),
 * at least one.
 */
export function canvasPixels(length: number): number {
  return Math.max(1, Math.round(length))
}

const browserRenderer: PageRenderer = async (source, index, dpi) => {
  const doc = await openPdfJs(source)
  try {
    const page = await doc.getPage(index + 1)
    const shown = page.getViewport({ scale: 1 })
    const scale = pictureDpi(shown.width, shown.height, dpi) / 72
    const viewport = page.getViewport({ scale })
    const canvas = document.createElement('canvas')
    canvas.width = canvasPixels(viewport.width)
    canvas.height = canvasPixels(viewport.height)
    await page.render({ canvas, viewport }).promise
    const blob = await new Promise<Blob | null>((r) => canvas.toBlob(r, 'image/jpeg', 0.92))
    canvas.width = canvas.height = 0
    if (!blob || blob.size === 0) throw new Error(`Page ${index + 1} could not be pictured`)
    return {
      jpeg: new Uint8Array(await blob.arrayBuffer()),
      width: shown.width,
      height: shown.height,
    }
  } finally {
    await closePdfJs(doc)
  }
}

let renderer: PageRenderer = browserRenderer

/** Replaces the page renderer (null: pdf.js in the web view). */
export function setPageRenderer(next: PageRenderer | null): void {
  renderer = next ?? browserRenderer
}

/** The picture route: every page, as shown, one JPEG; no page is left out. */
export async function flattenAsPictures(
  bytes: Uint8Array,
  pages: readonly PageRecord[],
  annotations: AnnotationPages,
  work: FlattenOptions = {},
): Promise<Uint8Array> {
  let source: Uint8Array
  // The document whose pages are pictured, when it was written here.
  let written: PDFDocument | undefined
  const marks = redactionsByPosition(pages, annotations)
  const redactions = work.keepRedactionMarks ? new Map<number, AnnotationRecord[]>() : marks
  try {
    // The marks as standard annotations, which the renderer draws; notes and
    // links, which leave no mark, taken out. On a page with redaction marks
    // the marks are drawn into the content, so that the boxes cover them.
    const { doc, version } = await writtenDocument(bytes, pages, annotations, undefined, {
      records: false,
    })
    for (const [i, marks] of redactions) {
      const page = doc.getPage(i)
      burnOwnAnnotations(doc, page, i)
      drawRedactionBoxes(doc, page, marks, work.outlineRedactionMarks)
    }
    for (const page of doc.getPages()) {
      const annots = page.node.lookup(PDFName.of('Annots'))
      if (!(annots instanceof PDFArray)) continue
      for (let i = annots.size() - 1; i >= 0; i--) {
        const a = annots.lookup(i)
        if (!(a instanceof PDFDict) || !nameOf(a).startsWith(OWN)) continue
        const subtype = a.lookup(PDFName.of('Subtype'))
        if (subtype instanceof PDFName && NOT_DRAWN.has(subtype.decodeText())) annots.remove(i)
      }
    }
    source = await saveAsEdited(doc, version)
    written = doc
  } catch (err) {
    // Pictured as it is, the pages would show what the boxes are to hide.
    if (redactions.size > 0) throw err
    console.warn('Could not prepare the document for rendering; using it as is:', err)
    source = bytes
  }
  // A new document of pictures, described as the document it pictures.
  const out = await createPdf({ updateMetadata: false })
  const pictured = written ?? (await loadPdfDocument(source, { updateMetadata: false }))
  carryDocumentInfo(pictured, out)
  const count = pictured.getPageCount()
  for (let i = 0; i < count; i++) {
    if (work.signal?.aborted) throw new CancelledError()
    const picture = await renderer(source, i, 300)
    const image = await out.embedJpg(picture.jpeg)
    const page = out.addPage([picture.width, picture.height])
    page.drawImage(image, { x: 0, y: 0, width: picture.width, height: picture.height })
    work.onProgress?.(i + 1, count)
  }
  if (work.outline)
    try {
      writeOutline(out, await completeOutline(work.outline))
    } catch (err) {
      console.warn('Could not write outline:', err)
    }
  if (work.keepRedactionMarks) storeRedactionMarks(out, marks)
  return saveAsEdited(out, headerVersionOf(bytes))
}

/** A flattened copy of the document: the vector route, else (or when asked) the picture route. */
export async function saveFlattenedPDF(
  bytes: Uint8Array,
  pages: readonly PageRecord[],
  annotations: AnnotationPages,
  options: FlattenOptions = {},
): Promise<Uint8Array> {
  if (options.asImage) return flattenAsPictures(bytes, pages, annotations, options)
  try {
    return await flattenAsVector(bytes, pages, annotations, options)
  } catch (err) {
    if (err instanceof CancelledError) throw err
    console.warn('Could not flatten as vector; photographing each page instead:', err)
    noteDiagnostic(
      'flatten',
      `vector failed, rasterising: ${err instanceof Error ? err.message : String(err)}`,
    )
    return flattenAsPictures(bytes, pages, annotations, options)
  }
}

/** The suggested name of a flattened copy: report.PDF gives report_flattened.pdf. */
export function flattenedName(name: string): string {
  return `${withoutPdfExtension(name)}_flattened.pdf`
}
