/**
 * Saving: Save and Save As of the active document (a page-turns-only change
 * written by the back end, XFA forms, shared documents through the office),
 * a password kept on save, and the recovery copies brought in line.
 */
import {
  documentBytes,
  FormValuesNotWritten,
  loadPDFDocument,
  pageTurnsOnly,
  savePDF,
} from '../../document'
import * as fileService from '../../files/fileService'
import { writeFailureText } from '../../files/writeFailure'
import { coversTakenOut } from '../../files/coveredWrite'
import * as commands from '../../ipc/commands'
import { askYesNo, errorText, showError, showSaved } from '../../shell/messages'
import { annotationsByPage } from '../../store/app'
import type { DocumentRecord } from '../../document/records'
import { hubExtensions } from '../extensions'
import { lastPart, type FlowContext } from './context'

export function createSaving(ctx: FlowContext) {
  const { store, t, viewer, passwords, protectionChoice, role } = ctx

  function needsSaving(doc: DocumentRecord): boolean {
    return (
      doc.isModified || (!!doc.shared && !!store.markupNotInFile[doc.id] && role() === 'editor')
    )
  }

  async function filledXfaBytes(doc: DocumentRecord): Promise<Uint8Array> {
    return (await viewer()?.saveFilledXfa?.(doc.id)) ?? doc.data
  }

  function flushTextEditing(): void {
    viewer()?.flushTextEditing?.()
  }

  async function checkRedactions(doc: DocumentRecord): Promise<boolean> {
    return hubExtensions.checkRedactionsBeforeSave
      ? hubExtensions.checkRedactionsBeforeSave(doc)
      : true
  }

  /**
   * The bytes to write for a document opened with a password: encrypted
   * again with it, unless the user chose (once per document) to save it
   * without. Other documents' bytes are returned as they are.
   */
  async function protect(doc: DocumentRecord, bytes: Uint8Array): Promise<Uint8Array> {
    const password = passwords.get(doc.id)
    if (password === undefined) return bytes
    let choice = protectionChoice.get(doc.id)
    if (!choice) {
      const plain = await askYesNo(t('app.protection.question', { name: doc.name }), {
        title: t('app.protection.title'),
        kind: 'warning',
        yesLabel: t('app.protection.saveUnprotected'),
        noLabel: t('app.protection.keepPassword'),
      })
      choice = plain ? 'plain' : 'keep'
    }
    if (choice === 'plain') {
      protectionChoice.set(doc.id, choice)
      return bytes
    }
    try {
      const encrypted = await commands.encryptPdf(await coversTakenOut(bytes), {
        userPassword: password,
        ownerPassword: password,
        allowPrinting: true,
        allowCopying: true,
        allowModification: true,
      })
      protectionChoice.set(doc.id, 'keep')
      return encrypted
    } catch (err) {
      throw new Error(t('app.protection.failed', { error: errorText(err) }))
    }
  }

  /**
   * The recovery copies brought in line at once, before a save says it is
   * done: the saved document's copy (which may hold what the save removed)
   * goes. A failure is logged; the next regular run tries again.
   */
  async function recoveryInLine(): Promise<void> {
    try {
      await hubExtensions.syncRecoveryNow?.()
    } catch (err) {
      console.warn('Could not bring the recovery copies in line:', err)
    }
  }

  function forgetProtection(id: string): void {
    passwords.delete(id)
    protectionChoice.delete(id)
  }

  /** What a failed save says: which typed form values could not be written, or the error. */
  function saveFailureText(err: unknown): string {
    if (err instanceof FormValuesNotWritten)
      return t(
        'viewer.formValuesNotWritten',
        { names: err.names.map((n) => `"${n}"`).join(', ') },
        err.names.length,
      )
    return t('app.errors.saveFile', { error: writeFailureText(err, t) })
  }

  function sayNotSaved(err: unknown): void {
    console.error('Error saving file:', err)
    showError(saveFailureText(err))
  }

  const needsReload = (doc: DocumentRecord) =>
    doc.pages.some(
      (p) =>
        p.annotations.some((a) => a.type === 'formfield') || (p.designerFields?.length ?? 0) > 0,
    )

  // Waits for bytes still arriving; fails (writing nothing) when they could not be read.
  // `toFile`: the command writing the file takes out the words under the covers.
  const writeRecords = async (doc: DocumentRecord, toFile = false) =>
    savePDF(await documentBytes(doc), doc.pages, annotationsByPage(doc), doc.outline, {
      coversToWriter: toFile,
    })

  async function saveXfa(doc: DocumentRecord, asNew: boolean): Promise<void> {
    const bytes = await protect(doc, await filledXfaBytes(doc))
    let path = asNew ? null : doc.path
    if (path) await fileService.saveToPath(bytes, path)
    else {
      path = await fileService.savePDFFile(bytes, doc.name, doc.path)
      if (!path) return
    }
    const name = lastPart(path) || doc.name
    store.updateDocument(doc.id, {
      name,
      path,
      isModified: false,
      ...(asNew ? { shared: undefined } : {}),
    })
    store.addToRecentFiles(path, name)
    await recoveryInLine()
    showSaved(t('app.saved', { name }))
  }

  /**
   * The document as shown, written for the office: the text being edited is
   * committed and unapplied redaction marks are offered first. Null when the
   * user stopped at that offer.
   */
  async function bytesForOffice(doc: DocumentRecord): Promise<Uint8Array | null> {
    if (store.activeDocument?.id === doc.id) flushTextEditing()
    if (!(await checkRedactions(doc))) return null
    return doc.isXfa ? filledXfaBytes(doc) : writeRecords(doc)
  }

  async function saveActive(): Promise<void> {
    const doc = store.activeDocument
    if (!doc || !(await documentBytes(doc).catch(() => null))) return
    if (doc.shared && !doc.isModified && store.liveMarkup[doc.id] && role() !== 'editor') {
      hubExtensions.sayOffice?.('share.markup.alreadyShared')
      return
    }
    try {
      if (doc.shared && doc.isXfa && hubExtensions.saveSharedDocument) {
        await hubExtensions.saveSharedDocument(doc, await filledXfaBytes(doc), false)
        return
      }
      if (doc.isXfa) return await saveXfa(doc, false)
    } catch (err) {
      sayNotSaved(err)
      return
    }
    flushTextEditing()
    if (!(await checkRedactions(doc))) return
    const reload = needsReload(doc)
    try {
      if (await writtenAsTurns(doc)) {
        store.updateDocument(doc.id, { isModified: false })
        await recoveryInLine()
        showSaved(t('app.saved', { name: lastPart(doc.path!) || doc.name }))
        return
      }
      const bytes = await writeRecords(doc, !(doc.shared && hubExtensions.saveSharedDocument))
      if (doc.shared && hubExtensions.saveSharedDocument) {
        await hubExtensions.saveSharedDocument(doc, bytes, reload)
        await recoveryInLine()
        return
      }
      await saveBytes(doc, bytes, reload, doc.path)
    } catch (err) {
      sayNotSaved(err)
    }
  }

  /**
   * Writes a document changed only by page turns to its own file through the
   * back end, which turns the pages of the bytes it is sent (by their shelf
   * name while it holds them): the window's thread neither reads nor writes
   * the whole document. False, having written nothing, when the usual save
   * is to run: no file of its own, a shared, XFA or password-protected
   * document, another change, or a file the back end found to hold more that
   * the usual save rewrites.
   */
  async function writtenAsTurns(doc: DocumentRecord): Promise<boolean> {
    const path = doc.path
    if (!path || doc.isXfa || doc.shared || passwords.has(doc.id)) return false
    const turns = pageTurnsOnly(doc)
    return !!turns && fileService.saveTurnsToPath(await documentBytes(doc), turns, path)
  }

  /**
   * Writes a document's bytes to its path, or to a chosen one when `path` is
   * null. Answers false when the user cancelled the save dialog.
   */
  async function saveBytes(
    doc: DocumentRecord,
    bytes: Uint8Array,
    reload: boolean,
    path: string | null,
  ): Promise<boolean> {
    const out = await protect(doc, bytes)
    if (path) {
      await fileService.saveToPath(out, path)
      if (reload) {
        // Read back the plain bytes: the written ones may carry the password.
        const record = await loadPDFDocument(bytes, doc.name, path)
        store.updateDocument(doc.id, {
          data: record.data,
          pageCount: record.pageCount,
          pages: record.pages,
          isModified: false,
        })
      } else {
        store.updateDocument(doc.id, { isModified: false })
      }
      await recoveryInLine()
      showSaved(t('app.saved', { name: lastPart(path) || doc.name }))
      return true
    }
    const chosen = await fileService.savePDFFile(out, doc.name, doc.path)
    if (!chosen) return false
    const name = lastPart(chosen) || doc.name
    if (reload) {
      const record = await loadPDFDocument(bytes, name, chosen)
      store.updateDocument(doc.id, {
        name,
        path: chosen,
        data: record.data,
        pageCount: record.pageCount,
        pages: record.pages,
        isModified: false,
      })
    } else {
      store.updateDocument(doc.id, { name, path: chosen, isModified: false })
    }
    store.addToRecentFiles(chosen, name)
    await recoveryInLine()
    showSaved(t('app.saved', { name }))
    return true
  }

  async function saveActiveAs(): Promise<void> {
    const doc = store.activeDocument
    if (!doc || !(await documentBytes(doc).catch(() => null))) return
    try {
      if (doc.isXfa) return await saveXfa(doc, true)
    } catch (err) {
      sayNotSaved(err)
      return
    }
    flushTextEditing()
    if (!(await checkRedactions(doc))) return
    try {
      const bytes = await writeRecords(doc, true)
      // Saved under a new name, the document is an ordinary local one.
      if ((await saveBytes(doc, bytes, needsReload(doc), null)) && doc.shared)
        store.updateDocument(doc.id, { shared: undefined, isModified: false })
    } catch (err) {
      sayNotSaved(err)
    }
  }

  return {
    needsSaving,
    filledXfaBytes,
    flushTextEditing,
    checkRedactions,
    protect,
    recoveryInLine,
    forgetProtection,
    writeRecords,
    writtenAsTurns,
    saveActive,
    saveActiveAs,
    bytesForOffice,
  }
}

export type Saving = ReturnType<typeof createSaving>
