/**
 * What the confirmation of applying redactions adds about the rebuilt file:
 * the form fields and annotations of the file under the marks, which go whole
 * (values and appearances), the attached files that do not come along (they
 * may hold the redacted content) and, for a tagged document, that its tags
 * are lost.
 */
import { PDFArray, PDFDict, PDFName, PDFNumber } from '../../document/pdfLib'
import type { PDFDocument } from 'pdf-lib'
import {
  documentBytes,
  loadPdfDocument,
  pageViewBox,
  PICTURE_FILE_PREFIX,
  type DocumentRecord,
} from '../../document'
import { embeddedFilesRoot, nameTreeEntries } from '../../document/embeddedFiles'
import { OWN_ANNOTATION_PREFIX } from '../../document/ownAnnotations'
import { decodeText } from '../../document/pdfValues'
import { burntAreas, isFieldMark, type MarkBox, type ViewRect } from './applyRedactions'

type Translate = (key: string, params?: Record<string, unknown>, plural?: number) => string

export interface RebuildFacts {
  /** Names of the attached files other than the program's pictures. */
  attachments: string[]
  tagged: boolean
  /** The file's form fields and annotations (not the program's own, not popups) under a mark. */
  covered: number
}

const meets = (a: ViewRect, b: ViewRect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height

/** The file's widgets and annotations under the marks, by 0-based page index of the bytes. */
function coveredAnnotations(
  doc: PDFDocument,
  marks: ReadonlyMap<number, readonly MarkBox[]>,
): number {
  let n = 0
  for (const [index, list] of marks) {
    if (index < 0 || index >= doc.getPageCount() || list.length === 0) continue
    const page = doc.getPage(index)
    const annots = page.node.lookup(PDFName.of('Annots'))
    if (!(annots instanceof PDFArray)) continue
    const view = pageViewBox(page)
    const areas = burntAreas(list)
    for (let i = 0; i < annots.size(); i++) {
      const a = annots.lookup(i)
      if (!(a instanceof PDFDict)) continue
      const subtype = a.lookup(PDFName.of('Subtype'))
      if (subtype instanceof PDFName && ['Popup', 'Link'].includes(subtype.decodeText())) continue
      if (decodeText(a.lookup(PDFName.of('NM')))?.startsWith(OWN_ANNOTATION_PREFIX)) continue
      const rect = a.lookup(PDFName.of('Rect'))
      if (!(rect instanceof PDFArray) || rect.size() !== 4) continue
      const [x1, y1, x2, y2] = rect
        .asArray()
        .map((v) => (v instanceof PDFNumber ? v.asNumber() : NaN))
      const box = {
        x: Math.min(x1, x2) - view.left,
        y: view.top - Math.max(y1, y2),
        width: Math.abs(x2 - x1),
        height: Math.abs(y2 - y1),
      }
      if (
        [box.x, box.y, box.width, box.height].every(Number.isFinite) &&
        areas.some((m) => meets(m, box))
      )
        n++
    }
  }
  return n
}

/** `marks`: the redaction marks by 0-based page index of `bytes`. */
export async function rebuildFacts(
  bytes: Uint8Array,
  marks: ReadonlyMap<number, readonly MarkBox[]> = new Map(),
): Promise<RebuildFacts> {
  const doc = await loadPdfDocument(bytes, { updateMetadata: false })
  const attachments = nameTreeEntries(embeddedFilesRoot(doc))
    .map((e) => e.name)
    .filter((name) => !name.startsWith(PICTURE_FILE_PREFIX))
  const tagged = doc.catalog.lookup(PDFName.of('StructTreeRoot')) instanceof PDFDict
  return { attachments, tagged, covered: coveredAnnotations(doc, marks) }
}

/** The paragraphs to add to the question, each after an empty line; '' when nothing is lost. */
export async function rebuildNotes(doc: DocumentRecord, t: Translate): Promise<string> {
  let facts: RebuildFacts
  try {
    // The marks' pages as the bytes hold them (the shown order may differ).
    const marks = new Map<number, MarkBox[]>()
    for (const page of doc.pages) {
      const list = page.annotations.filter((a) => a.type === 'redaction' && !isFieldMark(a))
      if (list.length && page.originalPageIndex >= 0) marks.set(page.originalPageIndex, list)
    }
    facts = await rebuildFacts(await documentBytes(doc), marks)
  } catch (err) {
    console.warn('Could not read what applying redactions leaves out:', err)
    return ''
  }
  const notes: string[] = []
  if (facts.covered)
    notes.push(t('redactApply.fieldsCovered', { count: facts.covered }, facts.covered))
  if (facts.attachments.length)
    notes.push(t('redactApply.attachmentsLost', { names: facts.attachments.join(', ') }))
  if (facts.tagged) notes.push(t('redactApply.tagsLost'))
  return notes.map((n) => `\n\n${n}`).join('')
}
