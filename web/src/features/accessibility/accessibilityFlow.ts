/**
 * The accessibility check in the window: the Tools menu opens the dialog for
 * the active document; each fix is written into its bytes as one undo step.
 * "Make Searchable…" hands over to text recognition.
 */
import { reactive } from 'vue'
import { registerActions, dispatchRegisteredAction } from '../../app/actions'
import { documentBytes } from '../../document'
import { errorText, showError } from '../../shell/messages'
import type { ToolContext } from '../context'
import { fixAccessibility, type AccessibilityFix } from './accessibility'

export function createAccessibilityFlow(ctx: ToolContext) {
  const { store, t } = ctx
  /** `fixedAt` counts the fixes written, so the dialog says "Fixed" only then. */
  const state = reactive({
    open: false,
    documentId: null as string | null,
    fixedAt: 0,
    fixing: false,
  })

  function open(): void {
    const doc = store.activeDocument
    if (!doc) return
    state.documentId = doc.id
    state.open = true
  }

  function close(): void {
    state.open = false
    state.documentId = null
  }

  function openOcr(): void {
    close()
    dispatchRegisteredAction('ocr')
  }

  /** Writes the fix into the bytes of the dialog's document, one undo step; an error box on failure. */
  async function applyAccessibilityFix(fix: AccessibilityFix): Promise<void> {
    const id = state.documentId
    const doc = id ? store.doc(id) : undefined
    if (!id || !doc || state.fixing) return
    const before = store.snapshotDocument(id)
    state.fixing = true
    try {
      const bytes = await documentBytes(doc)
      const fixed = await fixAccessibility(bytes, fix)
      // Closed, or changed by something else meanwhile: this fix no longer applies.
      if (!store.doc(id) || store.doc(id)!.data !== bytes) return
      store.updateDocument(id, { data: fixed, isModified: true })
      store.recordContentChange(id, before, { key: 'history.accessibility' })
      state.fixedAt++
    } catch (err) {
      console.error('Could not apply the fix:', err)
      showError(t('accessibility.fixFailed', { error: errorText(err) }))
    } finally {
      state.fixing = false
    }
  }

  function register(): () => void {
    return registerActions({ 'check-accessibility': open })
  }

  return { state, open, close, openOcr, applyAccessibilityFix, register }
}
