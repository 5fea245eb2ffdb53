/**
 * The answers to the opening prompts: the password, the security warning
 * (open anyway, or a cleaned copy), the XFA notice (the form layer, or the
 * document as it is) and the missing-file notice, each ending its turn.
 */
import { loadPDFDocument } from '../../document'
import * as commands from '../../ipc/commands'
import { errorText, showError, showInfo } from '../../shell/messages'
import { hubExtensions } from '../extensions'
import type { FlowContext, HeldOpening } from './context'
import type { Opening } from './opening'

export function createPromptAnswers(ctx: FlowContext, opening: Opening) {
  const { store, t, state, prompts, holding } = ctx
  const { addToStore, openChecked, reportOpenFailure } = opening

  async function submitPassword(password: string): Promise<void> {
    const held = holding.password
    if (!held) return
    let bytes: Uint8Array
    try {
      bytes = await commands.decryptPdf(held.data, password, held.name)
    } catch (err) {
      const text = errorText(err)
      state.password.error = {
        text: text.includes('Incorrect password')
          ? t('app.password.incorrect')
          : t('app.password.decryptFailed', { error: text }),
        tick: state.password.error.tick + 1,
      }
      return
    }
    if (holding.password !== held) return
    state.password.open = false
    holding.password = null
    await prompts.answer(async () => {
      try {
        await openChecked(bytes, held.name, held.path || null, { password })
      } catch (err) {
        reportOpenFailure(held.name, err)
      }
    })
  }

  function closePasswordPrompt(): void {
    if (!holding.password) return
    state.password.open = false
    holding.password = null
    void prompts.answer()
  }

  function releaseSecurity(remember: boolean): HeldOpening | null {
    const held = holding.security
    holding.security = null
    state.security.open = false
    if (held && remember) store.skipSecurityFindings(held.kinds ?? [])
    return held
  }

  async function proceedDespiteWarning(remember: boolean): Promise<void> {
    const held = releaseSecurity(remember)
    if (!held) return
    await prompts.answer(async () => {
      try {
        // A document that could not be checked was read before the notice.
        const record = held.record ?? (await loadPDFDocument(held.data, held.name, held.path))
        addToStore(record, held.path, held.password)
      } catch (err) {
        console.error('Failed to load PDF:', err)
        showError(t('app.errors.loadPdf', { error: errorText(err) }))
      }
    })
  }

  async function openSanitized(held: HeldOpening, consoleLine: string): Promise<void> {
    try {
      const clean = await commands.sanitizePdf(held.data)
      const record = await loadPDFDocument(clean.data, held.name, held.path)
      record.isModified = true
      addToStore(record, held.path, held.password)
      const left = hubExtensions.sanitizeNotice?.(clean, t)
      if (left) showInfo(left)
    } catch (err) {
      console.error(consoleLine, err)
      showError(t('app.errors.sanitize', { error: errorText(err) }))
    }
  }

  async function sanitizeAndOpen(remember: boolean): Promise<void> {
    const held = releaseSecurity(remember)
    if (held) await prompts.answer(() => openSanitized(held, 'Failed to sanitize PDF:'))
  }

  function closeSecurityWarning(): void {
    if (releaseSecurity(false)) void prompts.answer()
  }

  function releaseXfa(): HeldOpening | null {
    const held = holding.xfa
    holding.xfa = null
    state.xfa.open = false
    return held
  }

  async function openFormLayer(): Promise<void> {
    const held = releaseXfa()
    if (held) await prompts.answer(() => openSanitized(held, 'Failed to open the form layer:'))
  }

  async function openXfaAsIs(): Promise<void> {
    const held = releaseXfa()
    if (!held) return
    await prompts.answer(async () => {
      try {
        await openChecked(held.data, held.name, held.path, {
          skipXfaNotice: true,
          password: held.password,
        })
      } catch (err) {
        reportOpenFailure(held.name, err)
      }
    })
  }

  function closeXfaNotice(): void {
    if (releaseXfa()) void prompts.answer()
  }

  function closeFileNotFound(): void {
    if (!state.fileNotFound.open) return
    state.fileNotFound.open = false
    void prompts.answer()
  }

  return {
    submitPassword,
    closePasswordPrompt,
    proceedDespiteWarning,
    sanitizeAndOpen,
    closeSecurityWarning,
    openFormLayer,
    openXfaAsIs,
    closeXfaNotice,
    closeFileNotFound,
  }
}
