/**
 * The small rules of the Office Sharing dialog: how a fingerprint and a
 * pairing code's remaining life are shown, when a typed code is complete, and
 * the dialog's one-action-at-a-time runner with its error line.
 */
import { ref } from 'vue'
import { shareErrorText } from '../shareStore'

/** The first 16 characters in upper case, in groups of four; nothing for none. */
export function fingerprintDisplay(fingerprint: string | null | undefined): string {
  if (!fingerprint) return ''
  const head = fingerprint.slice(0, 16).toUpperCase()
  return (head.match(/.{1,4}/g) ?? []).join(' ')
}

/** A pairing code can be sent once it holds 8 letters or digits. */
export function codeReady(code: string): boolean {
  return code.replace(/[^A-Za-z0-9]/g, '').length >= 8
}

/** Whole minutes, a colon and two-digit seconds: 247 → "4:07". */
export function remainingTime(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds))
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`
}

/**
 * One action at a time: busy while it runs, its failure in the error line.
 * Answers true when the action succeeded.
 */
export function useDialogActions() {
  const busy = ref(false)
  const error = ref('')
  async function run(action: () => Promise<unknown>): Promise<boolean> {
    busy.value = true
    error.value = ''
    try {
      await action()
      return true
    } catch (failure) {
      error.value = shareErrorText(failure)
      return false
    } finally {
      busy.value = false
    }
  }
  return { busy, error, run }
}

export type DialogActions = ReturnType<typeof useDialogActions>
