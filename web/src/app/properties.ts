/**
 * The document properties dialog of the hub: reading the active document's
 * properties when it opens, and writing the edited ones into its bytes.
 */
import { reactive } from 'vue'
import { extractPDFMetadata, updatePDFMetadata, type DocumentMetadata } from '../document'
import { errorText, showError, xfaGuard } from '../shell/messages'
import type { AppStore } from '../store/app'

type Translate = (key: string, params?: Record<string, unknown>) => string

export function createPropertiesDialog(store: AppStore, t: Translate) {
  const state = reactive({ open: false, metadata: null as DocumentMetadata | null })

  /** Reads the active document's properties afresh and opens the dialog. */
  async function openMetadataDialog(): Promise<void> {
    const doc = store.activeDocument
    if (!doc?.data || xfaGuard(doc)) return
    try {
      state.metadata = await extractPDFMetadata(doc.data)
      state.open = true
    } catch (err) {
      console.error('Error loading metadata:', err)
      showError(t('app.errors.loadMetadata', { error: errorText(err) }))
    }
  }

  /**
   * Writes the edited properties into the active document's bytes: the
   * document is modified, with no undo step; pages and annotations stay.
   */
  async function saveMetadata(metadata: DocumentMetadata): Promise<void> {
    const doc = store.activeDocument
    if (!doc?.data) return
    try {
      const data = await updatePDFMetadata(doc.data, metadata)
      store.updateDocument(doc.id, { data })
    } catch (err) {
      console.error('Error saving metadata:', err)
      showError(t('app.errors.saveMetadata', { error: errorText(err) }))
    }
  }

  return { state, openMetadataDialog, saveMetadata, close: () => (state.open = false) }
}
