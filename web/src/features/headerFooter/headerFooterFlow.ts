/** The headers and footers dialog's work for the hub: opening it and applying it with undo. */
import { reactive } from 'vue'
import { extractPDFMetadata, undrawableCharacters } from '../../document'
import { errorText, showError, xfaGuard } from '../../shell/messages'
import { changeDocument } from '../contentChange'
import { withoutPdfExtension } from '../../files/fileNames'
import type { ToolContext } from '../context'
import {
  applyHeaderFooter,
  drawnTextOf,
  type HeaderFooterContext,
  type HeaderFooterSettings,
} from './headerFooterService'

export function createHeaderFooterFlow(ctx: ToolContext) {
  const state = reactive({ open: false, applying: false, title: '' })

  async function open(): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc?.data || xfaGuard(doc)) return
    let title = ''
    try {
      title = (await extractPDFMetadata(doc.data)).title?.trim() ?? ''
    } catch (err) {
      console.warn('Could not read the document title:', err)
    }
    state.title = title || withoutPdfExtension(doc.name)
    state.open = true
  }

  async function apply(
    settings: HeaderFooterSettings,
    context: HeaderFooterContext,
  ): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc?.data || state.applying) return
    state.applying = true
    try {
      // Refused whole, the dialog kept open: no character is drawn as a box or a stand-in.
      const missing = await undrawableCharacters(drawnTextOf(settings, context))
      if (missing.length) {
        showError(ctx.t('app.errors.undrawable', { chars: missing.join(' ') }))
        return
      }
      await changeDocument(ctx, doc, 'history.headerFooter', (bytes) =>
        applyHeaderFooter(bytes, settings, context),
      )
      state.open = false
    } catch (err) {
      console.error('Headers and footers failed:', err)
      showError(ctx.t('headerFooter.error', { error: errorText(err) }))
    } finally {
      state.applying = false
    }
  }

  return { state, open: () => void open(), apply, close: () => (state.open = false) }
}
