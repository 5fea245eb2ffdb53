/**
 * The scan dialog's work for the hub: the scanned pictures become pages, added
 * to the end of the active document in one undo step, or opened as a new
 * document named from the catalogue.
 */
import { reactive } from 'vue'
import { documentBytes, loadPDFDocument, savePDF } from '../../document'
import { errorText, showError, xfaGuard } from '../../shell/messages'
import { annotationsByPage } from '../../store/app'
import type { ToolContext } from '../context'
import {
  addPagesToDocument,
  carryAnnotationsAcrossInsert,
  mergeFiles,
  type PageSource,
} from '../pages/pageOperations'
import { imageToPDF } from '../pages/pictures'
import { pictureDensity } from '../../document/pictureDensity'

export function createScanFlow(ctx: ToolContext) {
  const state = reactive({ open: false })

  function open(): void {
    if (xfaGuard(ctx.store.activeDocument)) return
    state.open = true
  }

  async function complete(pictures: Uint8Array[], addToCurrent: boolean): Promise<void> {
    state.open = false
    if (!pictures.length) return
    const { store } = ctx
    try {
      const pages: PageSource[] = []
      for (const [i, picture] of pictures.entries())
        pages.push({
          name: `scan-${i + 1}.pdf`,
          type: 'pdf',
          // The page takes the paper's size from the resolution the scanner states.
          data: await imageToPDF(picture, 2000, 0.85, pictureDensity(picture)),
        })
      const doc = store.activeDocument
      if (addToCurrent && doc) {
        await documentBytes(doc)
        const id = doc.id
        const before = store.snapshotDocument(id)
        ctx.flushTextEditing()
        const saved = await savePDF(doc.data, doc.pages, annotationsByPage(doc), doc.outline)
        const position = doc.pages.length
        const bytes = await addPagesToDocument(saved, pages, position)
        const current = store.documents.find((d) => d.id === id)
        if (!current) return
        const read = await loadPDFDocument(bytes, current.name, current.path)
        const inserted = read.pages.map((p) => p.annotations)
        carryAnnotationsAcrossInsert(current.pages, read.pages, position, pages.length)
        for (let i = position; i < read.pages.length; i++) read.pages[i].annotations = inserted[i]
        store.updateDocument(id, {
          data: read.data,
          pages: read.pages,
          pageCount: read.pageCount,
          outline: read.outline,
          isModified: true,
        })
        store.recordContentChange(id, before, { key: 'history.addPages' })
        return
      }
      const merged = await mergeFiles(pages)
      const record = await loadPDFDocument(merged, ctx.t('newDoc.scannedName'), null)
      store.openDocument({ ...record, isModified: true }, store.defaultZoom)
    } catch (err) {
      console.error('Error processing scanned image:', err)
      showError(ctx.t('app.errors.scanToPdf', { error: errorText(err) }))
    }
  }

  return {
    state,
    open,
    complete: (pictures: Uint8Array[], addToCurrent: boolean) => complete(pictures, addToCurrent),
    close: () => (state.open = false),
  }
}
