/**
 * The one order every tool that changes the active document follows: an undo
 * snapshot, the viewer's text editing flushed, the records written into
 * bytes, the tool run on them, the result read back and put in place, and
 * one undo step. A failure leaves the document as it was and is thrown.
 */
import { documentBytes, loadPDFDocument, savePDF } from '../document'
import type { DocumentRecord } from '../document/records'
import { annotationsByPage } from '../store/app'
import type { ToolContext } from './context'

export async function changeDocument(
  ctx: ToolContext,
  doc: DocumentRecord,
  historyKey: string,
  work: (bytes: Uint8Array) => Promise<Uint8Array>,
): Promise<void> {
  const { store } = ctx
  await documentBytes(doc)
  const snapshot = store.snapshotDocument(doc.id)
  ctx.flushTextEditing()
  const bytes = await savePDF(doc.data, doc.pages, annotationsByPage(doc), doc.outline)
  const changed = await work(bytes)
  const record = await loadPDFDocument(changed, doc.name, doc.path)
  store.updateDocument(doc.id, {
    data: record.data,
    pageCount: record.pageCount,
    pages: record.pages,
    outline: record.outline,
    currentPage: Math.max(1, Math.min(doc.currentPage, record.pageCount)),
    isModified: true,
  })
  store.recordContentChange(doc.id, snapshot, { key: historyKey })
}
