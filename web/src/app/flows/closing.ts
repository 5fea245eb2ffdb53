/**
 * Closing one document or the whole window: the save question, the save of
 * a document being closed, and the window's close request.
 */
import { documentBytes } from '../../document'
import * as fileService from '../../files/fileService'
import { closeWindow, type CloseRequestedEvent } from '../../shell'
import { askYesNo, errorText, showError } from '../../shell/messages'
import type { DocumentRecord } from '../../document/records'
import { hubExtensions } from '../extensions'
import type { FlowContext, SaveChoice } from './context'
import type { Saving } from './saving'

export function createClosing(ctx: FlowContext, saving: Saving) {
  const { store, t, state } = ctx
  const {
    needsSaving,
    flushTextEditing,
    checkRedactions,
    writtenAsTurns,
    filledXfaBytes,
    writeRecords,
    protect,
    recoveryInLine,
    forgetProtection,
  } = saving

  let pendingChoice: ((choice: SaveChoice) => void) | null = null

  /** Shows the save confirmation for one document; resolves with the button pressed. */
  function askSaveChoice(name: string): Promise<SaveChoice> {
    pendingChoice?.('cancel')
    state.saveConfirm = { open: true, documentName: name }
    return new Promise((resolve) => {
      pendingChoice = resolve
    })
  }

  /** The save confirmation's events; the dialog hidden any other way answers "cancel". */
  function answerSaveChoice(choice: SaveChoice): void {
    const resolve = pendingChoice
    pendingChoice = null
    state.saveConfirm.open = false
    resolve?.(choice)
  }

  type Closing = 'tab' | 'window'

  /**
   * Saves one document that is being closed. The same checks run for a tab
   * and for the window: text being edited is committed and unapplied
   * redactions are offered first. Answers whether closing may go on.
   */
  async function saveForClose(doc: DocumentRecord, closing: Closing): Promise<boolean> {
    if (!(await documentBytes(doc).catch(() => null))) {
      console.error('Cannot save document: no data available')
      return closing === 'window'
    }
    if (!doc.isXfa) {
      if (store.activeDocument?.id === doc.id) flushTextEditing()
      if (!(await checkRedactions(doc))) return false
    }
    try {
      if (await writtenAsTurns(doc)) {
        store.updateDocument(doc.id, { isModified: false })
        await recoveryInLine()
        return true
      }
      const toFile = !(doc.shared && hubExtensions.saveToOffice)
      const bytes = doc.isXfa ? await filledXfaBytes(doc) : await writeRecords(doc, toFile)
      if (doc.shared && hubExtensions.saveToOffice) {
        await hubExtensions.saveToOffice(doc, bytes)
      } else {
        const out = await protect(doc, bytes)
        if (doc.path) await fileService.saveToPath(out, doc.path)
        else if (!(await fileService.savePDFFile(out, doc.name, doc.path))) return false
      }
      store.updateDocument(doc.id, { isModified: false })
      await recoveryInLine()
      return true
    } catch (err) {
      console.error('Error saving document:', err)
      return askYesNo(t('app.saveFailed.message', { name: doc.name }), {
        title: t('app.saveFailed.title'),
        kind: 'error',
        yesLabel: t('app.saveFailed.closeAnyway'),
        noLabel: t('common.cancel'),
      })
    }
  }

  async function confirmBeforeClose(doc: DocumentRecord, closing: Closing): Promise<boolean> {
    if (!needsSaving(doc)) return true
    const choice = await askSaveChoice(doc.name)
    if (choice === 'cancel') return false
    if (choice === 'dontSave') {
      if (closing === 'window') store.updateDocument(doc.id, { isModified: false })
      store.markupInFile(doc.id)
      return true
    }
    return saveForClose(doc, closing)
  }

  async function closeDocumentTab(id?: string): Promise<void> {
    const doc = id ? store.documents.find((d) => d.id === id) : store.activeDocument
    if (!doc) return
    if (await confirmBeforeClose(doc, 'tab')) {
      store.closeDocument(doc.id)
      forgetProtection(doc.id)
      await recoveryInLine()
    }
  }

  let closingApproved = false

  /**
   * The window's close request: asks about every document that needs saving,
   * in the order they were opened. Any unexpected failure keeps the window
   * open and says so: unsaved work is never thrown away by a fault.
   */
  async function onCloseRequested(event: CloseRequestedEvent): Promise<void> {
    if (closingApproved) return
    store.clearClipboard()
    try {
      const docs = store.documents.filter(needsSaving)
      if (docs.length === 0) return
      event.preventDefault()
      for (const doc of docs) if (!(await confirmBeforeClose(doc, 'window'))) return
      closingApproved = true
      await closeWindow()
    } catch (err) {
      console.error('Error in close handler:', err)
      event.preventDefault()
      closingApproved = false
      showError(t('app.closeFailed', { error: errorText(err) }))
    }
  }

  return { askSaveChoice, answerSaveChoice, closeDocumentTab, onCloseRequested }
}
