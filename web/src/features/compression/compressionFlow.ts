/** The compression dialog's work for the hub: preparing the bytes and saving the smaller copy. */
import { reactive } from 'vue'
import { savePDF } from '../../document'
import { savePDFFile } from '../../files/fileService'
import { fileSize } from '../../ipc/commands'
import { getFileName } from '../../files/fileNames'
import { errorText, showError, showSaved, xfaGuard } from '../../shell/messages'
import { annotationsByPage } from '../../store/app'
import { copyName, type ToolContext } from '../context'

/**
 * The size of the document's file, while the document has no unsaved changes:
 * what the user sees on the disk (the bytes compressed are written anew and
 * differ in size). Null for a document with changes or without a file, or
 * when the file cannot be read.
 */
async function savedFileSize(path: string | null, modified: boolean): Promise<number | null> {
  if (!path || modified) return null
  const size = await fileSize(path).catch(() => null)
  return typeof size === 'number' ? size : null
}

export function createCompressionFlow(ctx: ToolContext) {
  const state = reactive({
    open: false,
    data: null as Uint8Array | null,
    fileSize: null as number | null,
  })

  async function open(): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc || xfaGuard(doc)) return
    state.data = null
    state.fileSize = null
    state.open = true
    if (!doc.data) return
    try {
      ctx.flushTextEditing()
      const [data, size] = await Promise.all([
        savePDF(doc.data, doc.pages, annotationsByPage(doc), doc.outline),
        savedFileSize(doc.path, doc.isModified),
      ])
      state.fileSize = size
      state.data = data
    } catch (err) {
      state.open = false
      showError(ctx.t('compress.compressionFailed', { error: errorText(err) }))
    }
  }

  async function save(bytes: Uint8Array): Promise<void> {
    state.open = false
    state.data = null
    state.fileSize = null
    const doc = ctx.store.activeDocument
    if (!doc) return
    try {
      const path = await savePDFFile(bytes, copyName(doc.name, '_compressed.pdf'), doc.path)
      if (!path) return
      // The dialog has shown the sizes already: the save is told in passing, once.
      showSaved(ctx.t('app.saved', { name: getFileName(path) || path }))
    } catch (err) {
      showError(ctx.t('app.errors.saveCompressed', { error: errorText(err) }))
    }
  }

  return {
    state,
    open: () => void open(),
    save,
    close: () => {
      state.open = false
      state.data = null
      state.fileSize = null
    },
  }
}
