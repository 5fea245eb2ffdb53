/**
 * Short notices in the shell's native message boxes, the passing notice that
 * tells a save was written or gives a hint, the text of any failure, and the refusal of page
 * tools on XFA forms. Callers never wait for a notice to be dismissed.
 */
import { reactive } from 'vue'
import { i18n } from '../i18n'
import { PRODUCT_NAME } from '../product'
import { isAutomation } from '../ipc/bridge'
import { ask, askOrCancel, message, type DialogKind } from './dialog'

/** The texts of the boxes shown, in order: kept under automation only, for the window tests. */
export const shownMessages: string[] = []

function show(text: string, title: string, kind: DialogKind): void {
  if (isAutomation()) shownMessages.push(text)
  message(text, { title, kind }).catch((err: unknown) => {
    console.error('Could not show the message box:', err, text)
  })
}

export function showError(text: string, title: string = PRODUCT_NAME): void {
  show(text, title, 'error')
}

export function showInfo(text: string, title: string = PRODUCT_NAME): void {
  show(text, title, 'info')
}

/**
 * The passing notice on show (`PassingNotice.vue`); `tick` counts the notices
 * given; `kind` says whether it tells of a save or gives a hint.
 */
export const passingNotice = reactive({ text: '', tick: 0, kind: 'saved' as 'saved' | 'hint' })

/**
 * Tells, without stopping the user, that a save has been written. Every save
 * says so this way: Save, Save As and every copy written (PDF/A, with a
 * password, flattened, signed).
 */
export function showSaved(text: string): void {
  passingNotice.text = text
  passingNotice.kind = 'saved'
  passingNotice.tick++
}

/**
 * A hint given in passing, for a notice that must not stop the user: unlike
 * a message box it takes neither the focus nor the next key, so a shortcut
 * pressed right after still reaches the window.
 */
export function showHint(text: string): void {
  passingNotice.text = text
  passingNotice.kind = 'hint'
  passingNotice.tick++
}

/**
 * The text of any failure value: an error's message, a text, a back-end
 * record {key, message, params} in the interface language (its English
 * message when the catalogue lacks the key), a `message` member, else the
 * value as text.
 */
export function errorText(failure: unknown): string {
  if (failure instanceof Error) return failure.message
  if (typeof failure === 'string') return failure
  if (failure && typeof failure === 'object' && 'key' in failure && 'message' in failure) {
    const { key, message, params } = failure as { key: unknown; message: unknown; params?: unknown }
    const { t, te } = i18n.global
    if (typeof key === 'string' && te(key)) {
      const values = (params && typeof params === 'object' ? params : {}) as Record<string, unknown>
      // A count picks the text's plural form.
      return typeof values.count === 'number' ? t(key, values, values.count) : t(key, values)
    }
    return String(message)
  }
  if (failure && typeof failure === 'object' && 'message' in failure)
    return String((failure as { message: unknown }).message)
  return String(failure)
}

export interface AskYesNoOptions {
  title: string
  kind?: DialogKind
  yesLabel: string
  noLabel: string
  /** The button Enter presses; "no" unless yes loses nothing. */
  defaultButton?: 'yes' | 'no'
}

/** A native yes/no question; true for yes. A box that cannot be shown answers no. */
export async function askYesNo(text: string, options: AskYesNoOptions): Promise<boolean> {
  try {
    return (await ask(text, { kind: 'warning', ...options })) === true
  } catch (err) {
    console.error('Could not ask:', err)
    return false
  }
}

/**
 * A native question with a third answer, Cancel (its button or Escape),
 * which leaves everything as it was. A box that cannot be shown answers
 * cancel.
 */
export async function askYesNoCancel(
  text: string,
  options: AskYesNoOptions & { cancelLabel: string },
): Promise<'yes' | 'no' | 'cancel'> {
  try {
    const answer = await askOrCancel(text, { kind: 'warning', ...options })
    return answer === null ? 'cancel' : answer ? 'yes' : 'no'
  } catch (err) {
    console.error('Could not ask:', err)
    return 'cancel'
  }
}

/**
 * True, after telling the user, when the document is an XFA form: tools that
 * work on pages have nothing to work on there. False for any other document
 * or none.
 */
export function xfaGuard(document: { isXfa?: boolean } | null | undefined): boolean {
  if (!document?.isXfa) return false
  const { t } = i18n.global
  showInfo(t('xfa.toolDoesNotApply'), t('xfa.toolDoesNotApplyTitle'))
  return true
}
