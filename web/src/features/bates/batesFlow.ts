/** The Bates dialog's work for the hub: opening it and numbering the active document. */
import { reactive } from 'vue'
import { undrawableCharacters } from '../../document'
import { errorText, showError, xfaGuard } from '../../shell/messages'
import { changeDocument } from '../contentChange'
import type { ToolContext } from '../context'
import { applyBatesNumbers, type BatesSettings } from './batesService'

export function createBatesFlow(ctx: ToolContext) {
  const state = reactive({ open: false, applying: false })

  function open(): void {
    const doc = ctx.store.activeDocument
    if (!doc || xfaGuard(doc)) return
    state.open = true
  }

  async function apply(settings: BatesSettings): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc?.data || state.applying) return
    state.applying = true
    try {
      // Refused whole, the dialog kept open: no label is drawn with a stand-in.
      const missing = await undrawableCharacters(settings.prefix + settings.suffix)
      if (missing.length) {
        showError(ctx.t('app.errors.undrawable', { chars: missing.join(' ') }))
        return
      }
      await changeDocument(
        ctx,
        doc,
        'history.bates',
        async (bytes) => (await applyBatesNumbers(bytes, settings)).bytes,
      )
      state.open = false
    } catch (err) {
      console.error('Bates numbering failed:', err)
      showError(ctx.t('bates.error', { error: errorText(err) }))
    } finally {
      state.applying = false
    }
  }

  return { state, open, apply, close: () => (state.open = false) }
}
