/** The compression dialog's work for the hub: preparing the bytes and saving the smaller copy. */
import { reactive } from 'vue'
import { savePDF } from '../../document'
import { savePDFFile } from '../../files/fileService'
import { errorText, showError, showInfo, xfaGuard } from '../../shell/messages'
import { annotationsByPage } from '../../store/app'
import { copyName, type ToolContext } from '../context'

const mbOrKb = (n: number) =>
  n < 1048576 ? `${(n / 1024).toFixed(1)} KB` : `${(n / 1048576).toFixed(2)} MB`

export function createCompressionFlow(ctx: ToolContext) {
  const state = reactive({ open: false, data: null as Uint8Array | null })

  async function open(): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc || xfaGuard(doc)) return
    state.data = null
    state.open = true
    if (!doc.data) return
    try {
      ctx.flushTextEditing()
      state.data = await savePDF(doc.data, doc.pages, annotationsByPage(doc), doc.outline)
    } catch (err) {
      state.open = false
      showError(ctx.t('compress.compressionFailed', { error: errorText(err) }))
    }
  }

  async function save(bytes: Uint8Array, before: number, after: number): Promise<void> {
    state.open = false
    state.data = null
    const doc = ctx.store.activeDocument
    if (!doc) return
    try {
      const path = await savePDFFile(bytes, copyName(doc.name, '_compressed.pdf'))
      if (!path) return
      const savings = Math.max(0, ((before - after) / before) * 100).toFixed(1)
      showInfo(
        ctx.t('app.compression.complete', {
          original: mbOrKb(before),
          compressed: mbOrKb(after),
          savings,
          path,
        }),
      )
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
    },
  }
}
