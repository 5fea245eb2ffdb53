/**
 * The handlers of page work: what happens once a dialog (or the viewer's crop
 * mode) has reported the user's choice. Each captures the document's id, and
 * stops without changing anything when that document was closed meanwhile.
 * A content change is one undo step.
 */
import {
  documentBytes as arrivedBytes,
  loadPDFDocument,
  savePDF,
  type DocumentRecord,
} from '../../document'
import { freeDocumentName } from '../../files/fileNames'
import { chooseFolder as chooseFolderDialog } from '../../files/fileService'
import { writeBatchOutput } from '../../ipc/commands'
import { errorText, showError, showSaved, xfaGuard } from '../../shell/messages'
import { annotationsByPage, type AppStore } from '../../store/app'
import {
  carryAnnotationsAcrossInsert,
  cropPages,
  extractPages,
  shiftRecord,
  splitPDF,
  type CropMargins,
} from './pageOperations'
import { savedName, type SplitOutput } from './splitPlan'
import { failureText } from './errors'
import { flattenedName, saveFlattenedPDF } from './flatten'
import { CancelledError, type WorkOptions } from './pageOperations'
import { hubExtensions } from '../../app/extensions'
import type { Translate } from '../context'

export interface PageWorkDeps {
  store: AppStore
  t: Translate
  /** Commits the text being edited in the viewer, if any. */
  flushTextEditing?: () => void
  /** The save dialog: writes the bytes where the user chooses; the path, or null when cancelled. */
  savePDFFile: (
    bytes: Uint8Array,
    suggestedName: string,
    near?: string | null,
  ) => Promise<string | null>
  /** The folder dialog (a title, the folder to start in); the folder, or null when cancelled. */
  chooseFolder?: (title: string, near?: string | null) => Promise<string | null>
  /** Writes a new file into the folder, numbering a name taken there; answers its path. */
  writeInFolder?: (folder: string, name: string, bytes: Uint8Array) => Promise<string>
}

/** What the viewer's crop mode reports. */
export interface CropRequest {
  margins: CropMargins
  pageNumbers: number[]
}

/** A file the split wrote. */
export interface SavedPart {
  bytes: Uint8Array
  path: string
  name: string
}

export class DocumentClosedError extends Error {
  constructor() {
    super('The document was closed')
  }
}

export function createPageWork({
  store,
  t,
  flushTextEditing,
  savePDFFile,
  chooseFolder = chooseFolderDialog,
  writeInFolder = writeBatchOutput,
}: PageWorkDeps) {
  function stillOpen(id: string): DocumentRecord {
    const doc = store.doc(id)
    if (!doc) throw new DocumentClosedError()
    return doc
  }

  /** The document's current records written into bytes. */
  async function documentBytes(doc: DocumentRecord): Promise<Uint8Array> {
    const data = await arrivedBytes(doc)
    flushTextEditing?.()
    return savePDF(data, doc.pages, annotationsByPage(doc), doc.outline)
  }

  /** Crops the reported pages of the active document: one undo step "Crop pages". */
  async function crop(request: CropRequest): Promise<boolean> {
    const active = store.activeDocument
    if (!active || xfaGuard(active)) return false
    const id = active.id
    try {
      const before = store.snapshotDocument(id)
      const bytes = await documentBytes(active)
      const { bytes: cropped, shifts } = await cropPages(
        bytes,
        request.pageNumbers,
        request.margins,
      )
      const doc = stillOpen(id)
      const read = await loadPDFDocument(cropped, doc.name, doc.path)
      stillOpen(id)
      // The records are measured from the visible box's corner, which moved.
      read.pages.forEach((page, i) => {
        const old = doc.pages[i]
        const shift = shifts.get(page.pageNumber)
        const records = old?.annotations ?? page.annotations
        page.annotations = shift ? records.map((r) => shiftRecord(r, shift)) : [...records]
      })
      store.updateDocument(id, { data: read.data, pageCount: read.pageCount, pages: read.pages })
      store.recordContentChange(id, before, { key: 'history.crop' })
      return true
    } catch (err) {
      if (err instanceof DocumentClosedError) return false
      console.error('Error cropping pages:', err)
      showError(t('app.errors.crop', { error: failureText(err, t, errorText) }))
      return false
    }
  }

  /**
   * Takes the bytes the add-pages dialog made into the document it was opened
   * for: records of the old pages carried past the insertion, those of the
   * inserted files as read from the bytes; one undo step "Add pages".
   */
  async function takeAddedPages(
    id: string,
    bytes: Uint8Array,
    position: number,
    reported: number,
  ): Promise<boolean> {
    try {
      const doc = stillOpen(id)
      const before = store.snapshotDocument(id)
      const read = await loadPDFDocument(bytes, doc.name, doc.path)
      const current = stillOpen(id)
      const added = Math.max(0, reported || read.pageCount - current.pages.length)
      const inserted = read.pages.map((p) => p.annotations)
      carryAnnotationsAcrossInsert(current.pages, read.pages, position, added)
      for (let i = position; i < position + added && i < read.pages.length; i++)
        read.pages[i].annotations = inserted[i]
      let currentPage = current.currentPage
      if (currentPage > position) currentPage += added
      currentPage = Math.max(1, Math.min(currentPage, read.pageCount))
      store.updateDocument(id, {
        data: read.data,
        pages: read.pages,
        pageCount: read.pageCount,
        outline: read.outline,
        currentPage,
      })
      store.recordContentChange(id, before, { key: 'history.addPages' })
      return true
    } catch (err) {
      if (err instanceof DocumentClosedError) return false
      console.error('Error adding pages:', err)
      showError(t('app.errors.addPages', { error: failureText(err, t, errorText) }))
      return false
    }
  }

  /**
   * Opens bytes as a new document in a tab of its own. One without a file
   * (merged, new, from pictures) exists only here: it is modified from its
   * first moment, so closing or quitting asks.
   */
  async function openNew(
    bytes: Uint8Array,
    name: string,
    path: string | null = null,
  ): Promise<void> {
    // A new document without a file of its own gets a name no tab carries yet.
    const shown = path
      ? name
      : freeDocumentName(
          name,
          store.documents.map((d) => d.name),
        )
    const record = await loadPDFDocument(bytes, shown, path)
    record.isModified = path === null
    store.openDocument(record, store.defaultZoom)
  }

  /**
   * Writes the split's files: one through the save dialog; several into one
   * folder chosen once, each under its name from the pattern (a name taken
   * there is numbered, nothing is replaced). Answers the files written; none
   * when the dialog was cancelled.
   */
  async function split(id: string, outputs: readonly SplitOutput[]): Promise<SavedPart[]> {
    const saved: SavedPart[] = []
    if (outputs.length === 0) return saved
    const bytes = await documentBytes(stillOpen(id))
    const ranges = outputs.filter((o) => !Array.isArray(o.pages))
    const parts =
      ranges.length === outputs.length
        ? await splitPDF(
            bytes,
            ranges.map((o) => o.pages as { start: number; end: number }),
          )
        : await Promise.all(outputs.map((o) => extractPages(bytes, o.pages as number[])))
    if (parts.length === 1) {
      const path = await savePDFFile(parts[0], outputs[0].suggestedName, stillOpen(id).path)
      if (path)
        saved.push({ bytes: parts[0], path, name: savedName(path, outputs[0].suggestedName) })
      return saved
    }
    const folder = await chooseFolder(t('split.chooseFolder'), stillOpen(id).path)
    if (!folder) return saved
    for (let i = 0; i < parts.length; i++) {
      const path = await writeInFolder(folder, outputs[i].suggestedName, parts[i])
      saved.push({ bytes: parts[i], path, name: savedName(path, outputs[i].suggestedName) })
    }
    return saved
  }

  /**
   * Save & Flatten: a flattened copy offered in the save dialog; the open
   * document is not changed (but for redaction marks applied at the user's
   * request). Answers whether a file was written.
   */
  async function saveFlattened(work: WorkOptions = {}): Promise<boolean> {
    const active = store.activeDocument
    if (!active || !(await arrivedBytes(active).catch(() => null)) || xfaGuard(active)) return false
    const id = active.id
    try {
      if (
        hubExtensions.checkRedactionsBeforeSave &&
        !(await hubExtensions.checkRedactionsBeforeSave(active))
      )
        return false
      const doc = stillOpen(id)
      flushTextEditing?.()
      const annotations = annotationsByPage(doc)
      // Marks left unapplied stay marks in the copy: a black box drawn into
      // the content would look redacted over words still in the file.
      const unapplied = [...annotations.values()]
        .flat()
        .filter((a) => a.type === 'redaction').length
      const bytes = await saveFlattenedPDF(doc.data, doc.pages, annotations, {
        ...work,
        outline: doc.outline,
        keepRedactionMarks: unapplied > 0,
      })
      const path = await savePDFFile(bytes, flattenedName(doc.name), doc.path)
      if (!path) return false
      showSaved(
        unapplied > 0
          ? t('app.flatten.successMarksKept', { count: unapplied }, unapplied)
          : t('app.flatten.success'),
      )
      return true
    } catch (err) {
      if (err instanceof DocumentClosedError || err instanceof CancelledError) return false
      console.error('Error saving flattened file:', err)
      showError(t('app.errors.saveFlattened', { error: failureText(err, t, errorText) }))
      return false
    }
  }

  return { documentBytes, crop, takeAddedPages, openNew, split, saveFlattened, stillOpen }
}

export type PageWork = ReturnType<typeof createPageWork>
