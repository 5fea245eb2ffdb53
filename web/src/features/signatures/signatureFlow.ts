/**
 * The digital signature dialog's work for the hub: opening it (XFA forms
 * refused), and signing the active document into a saved copy. The signed
 * copy never replaces the open document.
 */
import { reactive, watch } from 'vue'
import { savePDF } from '../../document'
import { savePDFFile } from '../../files/fileService'
import { showError, showHint, showSaved, xfaGuard } from '../../shell/messages'
import { annotationsByPage } from '../../store/app'
import { copyName, type ToolContext, type Translate } from '../context'
import type { SignOptions } from './pdfSign'
import { signingPlacement, type StampPlace } from './signingPlace'

/** The catalogue text of a signing failure (its code picks the text). */
export function signFailureText(err: unknown, t: Translate): string {
  const code = (err as { code?: unknown })?.code
  if (typeof code === 'string') {
    const key = `sign.signErrors.${code}`
    const text = t(key)
    if (text !== key) return text
  }
  return t('sign.signErrors.unexpected')
}

export function createSignatureFlow(ctx: ToolContext) {
  const state = reactive({ open: false, signing: false })

  function open(): void {
    const doc = ctx.store.activeDocument
    if (!doc || xfaGuard(doc)) return
    state.open = true
  }

  /**
   * The person places the stamp on a page with the pointer or the keys, as
   * a picture is placed; null when they choose another tool or press Escape.
   */
  async function placeStampOn(docId: string): Promise<StampPlace | null> {
    const asked = signingPlacement.ask(docId)
    ctx.store.setTool('sign-stamp')
    showHint(ctx.t('sharedMarks.placeStamp'))
    const stop = watch(
      () => ctx.store.currentTool,
      (tool) => tool !== 'sign-stamp' && signingPlacement.giveUp(),
    )
    const place = await asked
    stop()
    if (ctx.store.currentTool === 'sign-stamp') ctx.store.setTool('select')
    return place
  }

  /** Signs a copy; with `placeStamp`, once the person has placed its visible stamp. */
  async function sign(options: SignOptions, placeStamp = false): Promise<void> {
    const active = ctx.store.activeDocument
    if (!active?.data || state.signing) return
    if (placeStamp) {
      // A wrong password or a damaged file is told while the dialog is still open.
      try {
        const { readCertificateFile } = await import('./cms')
        readCertificateFile(options.p12Data, options.password)
      } catch (err) {
        showError(ctx.t('sign.error', { error: signFailureText(err, ctx.t) }))
        return
      }
      state.open = false
      const place = await placeStampOn(active.id)
      if (!place) return
      options = { ...options, visiblePage: place.pageNumber, visibleBox: place.box }
    }
    const doc = ctx.store.documents.find((d) => d.id === active.id)
    if (!doc?.data || state.signing) return
    state.signing = true
    try {
      ctx.flushTextEditing()
      const bytes = await savePDF(doc.data, doc.pages, annotationsByPage(doc), doc.outline)
      const { signPdf } = await import('./pdfSign')
      const signed = await signPdf(bytes, options)
      const path = await savePDFFile(signed, copyName(doc.name, '_signed.pdf'), doc.path)
      if (!path) return
      state.open = false
      showSaved(ctx.t('sign.success'))
    } catch (err) {
      console.error('Signing failed:', err)
      showError(ctx.t('sign.error', { error: signFailureText(err, ctx.t) }))
    } finally {
      state.signing = false
    }
  }

  return { state, open, sign, close: () => (state.open = false) }
}
