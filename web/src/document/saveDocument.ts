/**
 * Saving: an open document (its bytes as last read, its page records in their
 * current order and rotation, its annotation records and its outline) becomes
 * the bytes of a complete PDF file. Every save starts again from the bytes as
 * last read, so what is written from records (standard annotations, designed
 * fields, picture files) is never doubled.
 */
import { settledRotation } from './pageSizes'
import { leaveCoversToWriter, withoutCoveredText } from './coveredText'
import { isOutlineAsRead } from './outlineAsRead'
import { completeOutline } from './outlineReading'
import {
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFObjectCopier,
  PDFRef,
  degrees,
  createPdf,
} from './pdfLib'
import type { PDFPage } from 'pdf-lib'
import {
  createFormFields,
  removeFields,
  writeFormFieldValues,
  boundFieldTree,
  copiedWidgetIds,
  writeTakenOverFields,
  type DesignedField,
} from './formFields'
import { releasedDesignerFields } from './formValues'
import {
  attachEmbeddedFiles,
  nameTreeEntries,
  removeEmbeddedFiles,
  type EmbeddedFile,
} from './embeddedFiles'
import {
  DESCRIPTIVE_INFO_KEYS,
  RECORDS_INFO_KEY,
  infoDictOf,
  parsePdfDate,
  storedAnnotationsText,
  userKeywordsOf,
  writeKeywords,
} from './metadata'
import {
  dropUnreachableObjects,
  headerVersion,
  loadPdfDocument,
  saveKeepingVersion,
} from './pdfLoader'
import { decodeText, literalString } from './pdfValues'
import { parseDataUrl, pictureDataUrl } from './pictures'
import { signaturePictures } from './sharedAnnotations'
import type { AnnotationRecord, OutlineItem, PageRecord } from './records'
import {
  ANNOTATIONS_MARKER,
  PICTURE_FILE_PREFIX,
  annotationPageEntries,
  serializeStoredAnnotations,
  type AnnotationPages,
} from './storedAnnotations'
import { ownAnnotationsIfRead, writeStandardAnnotations } from './standardAnnotations'

/** Replaces the catalog's outline with the given entries (every entry written open). */
export function writeOutline(doc: PDFDocument, outline: readonly OutlineItem[]): void {
  doc.catalog.delete(PDFName.of('Outlines'))
  const pages = doc.getPages()
  if (outline.length === 0 || pages.length === 0) return
  const context = doc.context
  const pageRef = (n: number) =>
    pages[Math.min(pages.length, Math.max(1, Math.floor(n) || 1)) - 1].ref

  const writeList = (items: readonly OutlineItem[], parent: PDFRef) => {
    const refs = items.map(() => context.nextRef())
    let count = items.length
    items.forEach((item, i) => {
      const dict: Record<string, unknown> = {
        Title: PDFHexString.fromText(item.title ?? ''),
        Parent: parent,
        Dest: [pageRef(item.pageNumber), PDFName.of('XYZ'), null, null, null],
      }
      if (i > 0) dict.Prev = refs[i - 1]
      if (i < refs.length - 1) dict.Next = refs[i + 1]
      if (item.children?.length) {
        const below = writeList(item.children, refs[i])
        dict.First = below.first
        dict.Last = below.last
        dict.Count = below.count
        count += below.count
      }
      context.assign(refs[i], context.obj(dict as never))
    })
    return { first: refs[0], last: refs[refs.length - 1], count }
  }

  const root = context.nextRef()
  const top = writeList(outline, root)
  context.assign(
    root,
    context.obj({ Type: 'Outlines', First: top.first, Last: top.last, Count: top.count }),
  )
  doc.catalog.set(PDFName.of('Outlines'), root)
}

/**
 * Carries the document information into a rebuilt document: the descriptive
 * Info texts (the Producer included), the stored annotation records, the creation date, /Lang, /ViewerPreferences, the XMP metadata stream and the user's
 * own embedded files. A creation date that is no date is carried over as its
 * text; an entry that does not read at all is left out rather than failing
 * the save.
 */
export function copyDocumentInfo(source: PDFDocument, target: PDFDocument): void {
  const from = infoDictOf(source)
  const to = infoDictOf(target)
  for (const key of [...DESCRIPTIVE_INFO_KEYS, RECORDS_INFO_KEY]) {
    let text: string | undefined
    try {
      text = decodeText(from.lookup(PDFName.of(key)))
    } catch {
      text = undefined
    }
    // The records come without their standard annotations: none of them
    // counts as drawn in the copy (an unescaped quote is always JSON's own).
    if (key === RECORDS_INFO_KEY && text) text = text.replaceAll(',"drawn":true', '')
    if (text) to.set(PDFName.of(key), PDFHexString.fromText(text))
  }
  let created: string | undefined
  try {
    created = decodeText(from.lookup(PDFName.of('CreationDate')))
  } catch {
    created = undefined
  }
  const date = parsePdfDate(created)
  if (date) target.setCreationDate(date)
  else if (created) {
    // Not a date: carried over as the file had it, like every entry the user did not change.
    console.warn('The creation date does not read as a date:', created)
    to.set(PDFName.of('CreationDate'), PDFHexString.fromText(created))
  }

  const copier = PDFObjectCopier.for(source.context, target.context)
  const lang = decodeText(source.catalog.lookup(PDFName.of('Lang')))
  if (lang !== undefined) target.catalog.set(PDFName.of('Lang'), literalString(lang))
  for (const key of ['ViewerPreferences', 'Metadata']) {
    const value = source.catalog.get(PDFName.of(key))
    if (value) target.catalog.set(PDFName.of(key), copier.copy(value))
  }

  const names = source.catalog.lookup(PDFName.of('Names'))
  const tree = names instanceof PDFDict ? names.lookup(PDFName.of('EmbeddedFiles')) : undefined
  const files = nameTreeEntries(tree instanceof PDFDict ? tree : undefined).filter(
    (e) => !e.name.startsWith(PICTURE_FILE_PREFIX),
  )
  if (files.length) {
    const array = target.context.obj([]) as PDFArray
    for (const file of files)
      (array.push(copier.copy(file.key)), array.push(copier.copy(file.value)))
    target.catalog.set(
      PDFName.of('Names'),
      target.context.obj({ EmbeddedFiles: target.context.obj({ Names: array }) }),
    )
  }
}

/**
 * Gives a document made new from the pages of `source` the document
 * information of `source` (see `copyDocumentInfo`) in place of its own, the
 * user's keywords without the stored annotations of `source` (which were
 * written for its pages). Create the new document with
 * `{ updateMetadata: false }`.
 */
export function carryDocumentInfo(source: PDFDocument, target: PDFDocument): void {
  const info = infoDictOf(target)
  for (const key of info.keys()) info.delete(key)
  copyDocumentInfo(source, target)
  writeKeywords(info, userKeywordsOf(infoDictOf(source)), null)
}

/**
 * The bytes of an edited document, written the way every save writes them:
 * what the user did not change stays as the file had it (Producer, Creator,
 * creation date, the header's `version`, from `headerVersion` of the file it
 * was read from), only the modification date says it was saved, no Keywords
 * entry is left empty, form fields keep the appearances they have, and what
 * nothing in the document refers to any more is not written again. Load
 * the document with `{ updateMetadata: false }` (or make it new with
 * `carryDocumentInfo`), so that the writing library stamps nothing. Fails
 * with the saving error.
 */
export async function saveAsEdited(doc: PDFDocument, version: string | null): Promise<Uint8Array> {
  const info = infoDictOf(doc)
  writeKeywords(info, userKeywordsOf(info), storedAnnotationsText(info))
  return saveWithKeywords(doc, version)
}

/**
 * `saveAsEdited` for a document whose Keywords `writeKeywords` has just
 * written: the stored annotations text of many marks is long, and reading it
 * back only to write it again costs time and memory.
 */
async function saveWithKeywords(doc: PDFDocument, version: string | null): Promise<Uint8Array> {
  doc.setModificationDate(new Date())
  dropUnreachableObjects(doc)
  return saveKeepingVersion(doc, version, { updateFieldAppearances: false })
}

/** The form's own defaults (/DA, /DR, /Q, /NeedAppearances) for the copied fields. */
function copyFormDefaults(source: PDFDocument, target: PDFDocument): void {
  const acro = source.catalog.lookup(PDFName.of('AcroForm'))
  if (!(acro instanceof PDFDict)) return
  const copier = PDFObjectCopier.for(source.context, target.context)
  const form = target.getForm().acroForm.dict
  for (const key of ['DA', 'DR', 'Q', 'NeedAppearances']) {
    const value = acro.get(PDFName.of(key))
    if (value) form.set(PDFName.of(key), copier.copy(value))
  }
}

/**
 * Copies the pages at the indexes into the target in that order. A page named
 * again is copied on its own, so that the copies share no annotations.
 */
async function copyPagesInOrder(
  target: PDFDocument,
  source: PDFDocument,
  indexes: readonly number[],
): Promise<PDFPage[]> {
  const count = source.getPageCount()
  for (const i of indexes)
    if (!Number.isInteger(i) || i < 0 || i >= count)
      throw new Error(`The document has no page ${i + 1} (it has ${count})`)
  const firstUse = new Map<number, number>()
  indexes.forEach((idx, pos) => {
    if (!firstUse.has(idx)) firstUse.set(idx, pos)
  })
  const firsts = [...firstUse.keys()]
  const copied = await target.copyPages(source, firsts)
  const result: PDFPage[] = []
  for (let pos = 0; pos < indexes.length; pos++) {
    const idx = indexes[pos]
    if (firstUse.get(idx) === pos) result.push(copied[firsts.indexOf(idx)])
    else result.push((await target.copyPages(source, [idx]))[0])
  }
  return result
}

/**
 * Inserts the pages (of the document, copied or new) at `index`, in their
 * order. The writing library finds the place of a page by walking the page
 * tree from its first page, so pages added one after another at the end take
 * time growing with the square of their number; put in last to first at the
 * same place, each is placed after walking only the pages before `index`.
 */
export function insertPages(doc: PDFDocument, index: number, pages: readonly PDFPage[]): void {
  for (let i = pages.length - 1; i >= 0; i--) doc.insertPage(index, pages[i])
}

function dropDanglingAnnotations(doc: PDFDocument): void {
  for (const page of doc.getPages()) {
    const annots = page.node.lookup(PDFName.of('Annots'))
    if (!(annots instanceof PDFArray)) continue
    for (let i = annots.size() - 1; i >= 0; i--) {
      const entry = annots.get(i)
      if (entry instanceof PDFRef && doc.context.lookup(entry) === undefined) annots.remove(i)
    }
  }
}

/**
 * The records whose pictures are kept as files. A signature's picture lives
 * only in its appearance, where every reader draws it: as an attached file it
 * could be saved from the file as a clean picture.
 */
const PICTURE_TYPES = new Set(['image', 'stamp'])

function pictureFiles(records: Map<number, AnnotationRecord[]>): EmbeddedFile[] {
  const files: EmbeddedFile[] = []
  for (const list of records.values())
    for (const record of list) {
      if (!PICTURE_TYPES.has(record.type) || !record.imageData) continue
      try {
        const parsed = parseDataUrl(record.imageData)
        if (!parsed) {
          console.warn('Invalid image data URL for annotation:', record.id)
          continue
        }
        files.push({
          name: PICTURE_FILE_PREFIX + record.id,
          bytes: parsed.bytes,
          mimeType: parsed.mimeType,
          description: `Image annotation ${record.id}`,
        })
      } catch (err) {
        console.error('Failed to attach image:', err)
      }
    }
  return files
}

/** An open document written into a loaded one, not yet saved (see `writtenDocument`). */
export interface WrittenDocument {
  doc: PDFDocument
  /** The header version of the bytes it was written from, for `saveAsEdited`. */
  version: string | null
}

/**
 * Writes an open document into the bytes of a complete PDF file.
 *
 * `pages` are the page records in the document's order; `annotationsByPage`
 * maps page numbers to their records; `outline`, when given, replaces the
 * outline (an empty list removes it), unless it is the outline read from
 * these bytes, unedited: the file's own is then kept as it is. Fails when the bytes cannot be loaded
 * (not a PDF, encrypted), when a page record names a page the bytes lack, when
 * a rotation is not a multiple of 90, or when the final save fails; every other
 * step is guarded and only logs.
 */
export async function savePDF(
  bytes: Uint8Array,
  pages: readonly PageRecord[],
  annotationsByPage: AnnotationPages,
  outline?: readonly OutlineItem[],
  { coversToWriter = false }: { coversToWriter?: boolean } = {},
): Promise<Uint8Array> {
  const { doc, version } = await writtenDocument(bytes, pages, annotationsByPage, outline, {
    coveredText: !coversToWriter,
  })
  const saved = await saveWithKeywords(doc, version)
  return coversToWriter ? leaveCoversToWriter(saved, pages, annotationsByPage) : saved
}

/**
 * What `savePDF` writes, as the loaded document it would save (with
 * `saveAsEdited` and the version given): for work that goes on changing the
 * document before its one save, instead of saving and reading the bytes
 * again. With `records` false the annotation records themselves (their text
 * in Keywords and their picture files) are not written, only what is drawn
 * from them: for a copy that keeps no records. With `coveredText` false the
 * words under the editors' covers are left for the writer of the bytes
 * (`savePDF` with `coversToWriter`). Fails as `savePDF` does, but for the
 * final save, and when the words under the covers cannot be taken out.
 */
export async function writtenDocument(
  bytes: Uint8Array,
  pages: readonly PageRecord[],
  annotationsByPage: AnnotationPages,
  outline?: readonly OutlineItem[],
  {
    records: keepRecords = true,
    coveredText = true,
  }: { records?: boolean; coveredText?: boolean } = {},
): Promise<WrittenDocument> {
  // Saving changes what the user changed: no Producer, Creator or creation
  // date of the writing library, the header's version kept; only the
  // modification date says that the file was saved.
  // The words the text editors replaced leave the file.
  const read = bytes
  if (coveredText) bytes = await withoutCoveredText(bytes, pages, annotationsByPage)
  const source = await loadPdfDocument(bytes, { updateMetadata: false })
  const rebuild =
    pages.length !== source.getPageCount() || pages.some((p, i) => p.originalPageIndex !== i)
  let doc = source
  let widgetIds: Map<string, string> | undefined
  if (rebuild) {
    doc = await createPdf({ updateMetadata: false })
    insertPages(
      doc,
      0,
      await copyPagesInOrder(
        doc,
        source,
        pages.map((p) => p.originalPageIndex),
      ),
    )
    carryDocumentInfo(source, doc)
    copyFormDefaults(source, doc)
    widgetIds = copiedWidgetIds(
      source,
      doc,
      pages.map((p) => p.originalPageIndex),
    )
  }
  const written = doc.getPages()
  // A page whose own rotation was not read yet (a long document just opened)
  // takes it from the file: turns made meanwhile add to it.
  pages.forEach((record, i) => {
    const rotation = record.provisional
      ? settledRotation(record, source.getPage(record.originalPageIndex).getRotation().angle)
      : record.rotation
    // A page keeps its dictionary as it was unless its rotation changed.
    const page = written[i]
    if (page.getRotation().angle !== (rotation ?? 0)) page.setRotation(degrees(rotation ?? 0))
  })
  const positions = new Map<number, number>()
  pages.forEach((record, i) => {
    if (!positions.has(record.pageNumber)) positions.set(record.pageNumber, i)
  })

  // An outline as read from these bytes is theirs as it stands: kept unless
  // the pages were copied into a new document.
  if (outline && (rebuild || !isOutlineAsRead(outline, read)))
    try {
      writeOutline(doc, await completeOutline(outline))
    } catch (err) {
      console.warn('Could not write outline:', err)
    }

  const designed: DesignedField[] = []
  const records = new Map<number, AnnotationRecord[]>()
  const byPage = new Map<number, readonly AnnotationRecord[]>()
  // A signature whose picture the opening did not read (a file read in parts)
  // is drawn again from its earlier appearance, never dropped.
  let signatures: Map<string, Uint8Array> | undefined
  for (const [pageNumber, list] of annotationPageEntries(annotationsByPage)) {
    byPage.set(pageNumber, list)
    const others: AnnotationRecord[] = []
    for (const record of list)
      if (record.type === 'formfield') designed.push({ pageNumber, record })
      else if (record.type === 'signature' && !record.imageData) {
        signatures ??= signaturePictures(source)
        const picture = signatures.get(record.id)
        others.push(picture ? { ...record, imageData: pictureDataUrl(picture) } : record)
      } else others.push(record)
    if (others.length) records.set(pageNumber, others)
  }

  // Fields taken over and changed in the designer are written back onto the
  // fields as they were; only the others are made anew.
  const inPlace = writeTakenOverFields(doc, written, positions, designed, widgetIds)
  const remade = designed.filter((d) => !inPlace.has(d.record))
  const removeNames = new Set<string>()
  for (const { record } of remade)
    if (record.originalFieldName) removeNames.add(record.originalFieldName)
  for (const page of pages)
    for (const name of releasedDesignerFields(
      page.designerFields,
      byPage.get(page.pageNumber) ?? [],
    ))
      removeNames.add(name)

  if (remade.length || removeNames.size) {
    const restore = boundFieldTree(doc)
    try {
      const { removed, parents } = removeFields(doc, removeNames)
      if (removed) dropDanglingAnnotations(doc)
      createFormFields(doc, written, positions, remade, parents)
    } catch (err) {
      console.warn('Could not create form fields:', err)
    } finally {
      restore()
    }
  }

  try {
    removeEmbeddedFiles(doc, PICTURE_FILE_PREFIX)
  } catch (err) {
    console.warn('Could not clean up embedded files:', err)
  }
  try {
    if (keepRecords) attachEmbeddedFiles(doc, pictureFiles(records))
  } catch (err) {
    console.error('Failed to attach image:', err)
  }

  // The own annotations the opening read from these very bytes tell which
  // ones another program changed: they are not read again.
  const known =
    !rebuild && bytes === read
      ? await ownAnnotationsIfRead(read)?.catch(() => undefined)
      : undefined
  let drawn = new Set<string>()
  try {
    drawn = await writeStandardAnnotations(
      doc,
      records,
      pages,
      pages.map((_, i) => i),
      known,
    )
  } catch (err) {
    console.warn('Could not write standard annotations:', err)
  }

  // The records say which of them were drawn, so that an opening tells a
  // mark another program deleted from one that was never drawn.
  writeKeywords(
    infoDictOf(doc),
    userKeywordsOf(infoDictOf(source)),
    keepRecords && records.size
      ? `${ANNOTATIONS_MARKER}:${serializeStoredAnnotations(records, drawn)}`
      : null,
  )

  await writeFormFieldValues(doc, pages, widgetIds)

  // Appearances were refreshed above with the right fonts; letting the save
  // redo them with its default font would fail on text outside its encoding
  // (`saveAsEdited` leaves them).
  return { doc, version: headerVersion(source) }
}
