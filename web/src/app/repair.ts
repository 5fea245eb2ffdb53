/**
 * Repairing damaged documents with qpdf: the offer when a file does not open,
 * and the repair of the active document from the menu.
 */
import { loadPDFDocument, savePDF } from '../document'
import * as commands from '../ipc/commands'
import { answersYes } from '../ipc/ask'
import { askYesNo, errorText, showError, showInfo, xfaGuard } from '../shell/messages'
import { annotationsByPage, type AppStore } from '../store/app'
import type { DocumentRecord, PageRecord } from '../document/records'

type Translate = (key: string, params?: Record<string, unknown>, plural?: number) => string

/** Whether qpdf can be used; a failing call answers false. */
export function isQpdfAvailable(): Promise<boolean> {
  return answersYes(() => commands.isQpdfAvailable())
}

/** The document rebuilt by qpdf. Fails with the command's error text, which names the document `name`. */
export function repairPdfBytes(bytes: Uint8Array, name?: string): Promise<Uint8Array> {
  return commands.repairPdf(bytes, name)
}

/**
 * A document that cannot be opened at all, told in the catalogue's words:
 * `message` is the whole text for the user (no tool output, no temporary
 * path); `cause` keeps the failure for the console.
 */
export class UnopenableDocument extends Error {
  constructor(message: string, cause?: unknown) {
    super(message, { cause })
    this.name = 'UnopenableDocument'
  }
}

/** The user declined to open a document (the repair offer's Cancel): nothing more to say. */
export class OpeningDeclined extends Error {
  constructor(cause?: unknown) {
    super('declined', { cause })
    this.name = 'OpeningDeclined'
  }
}

const PASSWORD_FAILURE = /password|Password|encrypted|Encrypted/

/**
 * Reads the bytes into a document record; when that fails and qpdf is there,
 * offers to repair a copy and open that. The repaired record keeps the name
 * and path and is not marked modified. A failure that asks for a password
 * goes on as it is; declining the offer fails with OpeningDeclined; a file
 * that neither reads nor repairs fails with UnopenableDocument, saying once
 * that it is not a PDF or is damaged beyond repair.
 */
export async function openWithRepairOffer(
  bytes: Uint8Array,
  name: string,
  path: string | null,
  t: Translate,
): Promise<DocumentRecord> {
  try {
    return await loadPDFDocument(bytes, name, path)
  } catch (first) {
    if (PASSWORD_FAILURE.test(errorText(first))) throw first
    const unopenable = (cause: unknown) =>
      new UnopenableDocument(t('app.errors.notPdf', { name }), cause)
    console.warn('Could not open document, offering repair:', first)
    if (!(await isQpdfAvailable())) throw unopenable(first)
    const yes = await askYesNo(t('app.repair.offerMessage', { name }), {
      title: t('app.repair.offerTitle'),
      kind: 'warning',
      yesLabel: t('app.repair.repairAndOpen'),
      noLabel: t('common.cancel'),
      // Opening a repaired copy leaves the file itself as it was.
      defaultButton: 'yes',
    })
    if (!yes) throw new OpeningDeclined(first)
    let record: DocumentRecord
    try {
      record = await loadPDFDocument(await repairPdfBytes(bytes, name), name, path)
    } catch (err) {
      console.warn('The repair did not give a readable document:', err)
      throw unopenable(err)
    }
    record.isModified = false
    showInfo(t('app.repair.openedRepaired', { pages: record.pageCount }, record.pageCount))
    return record
  }
}

function copyAnnotationsOnto(oldPages: PageRecord[], newPages: PageRecord[]): void {
  newPages.forEach((page, i) => {
    const old = oldPages[i]
    page.annotations = old
      ? old.annotations.map((a) => ({
          ...JSON.parse(JSON.stringify(a)),
          pageNumber: page.pageNumber,
        }))
      : []
  })
}

/**
 * The menu's repair of the active document: writes its current state, has
 * qpdf rebuild it, reads it back with the annotations carried onto the pages
 * by position, and records one undo step.
 */
export async function repairActiveDocument(
  store: AppStore,
  t: Translate,
  flushTextEditing: () => void = () => {},
): Promise<void> {
  const doc = store.activeDocument
  if (!doc || !doc.data || xfaGuard(doc)) return
  if (!(await isQpdfAvailable())) {
    showError(t('app.repair.unavailable'))
    return
  }
  const yes = await askYesNo(t('app.repair.confirmMessage'), {
    title: t('app.repair.confirmTitle'),
    kind: 'warning',
    yesLabel: t('app.repair.repair'),
    noLabel: t('common.cancel'),
  })
  if (!yes) return
  const before = doc.pages.length
  const snapshot = store.snapshotDocument(doc.id)
  let bytes: Uint8Array
  let written = true
  try {
    flushTextEditing()
    bytes = await savePDF(doc.data, doc.pages, annotationsByPage(doc), doc.outline)
  } catch {
    bytes = doc.data
    written = false
  }
  try {
    const repaired = await repairPdfBytes(bytes, doc.name)
    const record = await loadPDFDocument(repaired, doc.name, doc.path)
    const oldPages = written
      ? [...doc.pages]
      : [...doc.pages].sort((a, b) => a.originalPageIndex - b.originalPageIndex)
    copyAnnotationsOnto(oldPages, record.pages)
    store.updateDocument(doc.id, {
      data: record.data,
      pageCount: record.pageCount,
      pages: record.pages,
      outline: record.outline,
      currentPage: Math.max(1, Math.min(doc.currentPage, record.pageCount)),
      isModified: true,
    })
    store.recordContentChange(doc.id, snapshot, { key: 'history.repair' })
    showInfo(
      record.pageCount < before
        ? t('app.repair.donePartial', { pages: record.pageCount, before }, before)
        : t('app.repair.done', { pages: record.pageCount }, record.pageCount),
    )
  } catch (err) {
    showError(t('app.repair.failed', { error: errorText(err) }))
  }
}
