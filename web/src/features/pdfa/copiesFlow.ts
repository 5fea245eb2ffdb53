/**
 * The PDF/A export and password protection dialogs' work for the hub. Both
 * write a converted copy; the open document is never replaced.
 *
 * Password protection: with a permission withheld and no separate owner
 * password, the owner password is sent empty so that the back end sets a
 * random one (an owner password equal to the user password would let anyone
 * who can open the file lift the restrictions). One save at a time.
 */
import { reactive } from 'vue'
import { savePDF } from '../../document'
import { savePDFFile } from '../../files/fileService'
import { encryptPdf, type EncryptOptions } from '../../ipc/commands'
import { errorText, showError, showSaved, xfaGuard } from '../../shell/messages'
import { annotationsByPage } from '../../store/app'
import { copyName, type ToolContext } from '../context'

/** The request's owner password as sent: empty when the back end must choose one. */
export function ownerPasswordToSend(request: EncryptOptions, separateOwner: boolean): string {
  if (separateOwner) return request.ownerPassword
  const restricted = !request.allowPrinting || !request.allowCopying || !request.allowModification
  return restricted ? '' : request.userPassword
}

export function createCopiesFlow(ctx: ToolContext) {
  const pdfa = reactive({ open: false, data: null as Uint8Array | null })
  const encrypt = reactive({ open: false, saving: false })

  async function openPdfa(): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc?.data || xfaGuard(doc)) return
    pdfa.data = null
    pdfa.open = true
    try {
      ctx.flushTextEditing()
      pdfa.data = await savePDF(doc.data, doc.pages, annotationsByPage(doc), doc.outline)
    } catch (err) {
      pdfa.open = false
      showError(ctx.t('app.errors.openFile', { error: errorText(err) }))
    }
  }

  function openEncrypt(): void {
    const doc = ctx.store.activeDocument
    if (!doc || xfaGuard(doc)) return
    encrypt.open = true
  }

  async function saveEncrypted(request: EncryptOptions): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc?.data || encrypt.saving) return
    encrypt.saving = true
    try {
      ctx.flushTextEditing()
      const bytes = await savePDF(doc.data, doc.pages, annotationsByPage(doc), doc.outline)
      const encrypted = await encryptPdf(bytes, request)
      encrypt.open = false
      const path = await savePDFFile(encrypted, copyName(doc.name, '_encrypted.pdf'), doc.path)
      if (path) showSaved(ctx.t('app.encrypt.success'))
    } catch (err) {
      console.error('Encrypting the document failed:', err)
      showError(ctx.t('app.errors.encrypt', { error: errorText(err) }))
    } finally {
      encrypt.saving = false
    }
  }

  return {
    pdfa,
    encrypt,
    openPdfa: () => void openPdfa(),
    openEncrypt,
    saveEncrypted,
    closePdfa: () => {
      pdfa.open = false
      pdfa.data = null
    },
    closeEncrypt: () => (encrypt.open = false),
  }
}
