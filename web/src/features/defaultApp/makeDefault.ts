/**
 * Making Vellumo the default PDF application, as the offer bar and the dialog
 * both do it: what the system answered ('done', or 'settings' where the user
 * finishes it in the system's settings), the failure in the catalogue's
 * words, and whether it is under way.
 */
import { ref } from 'vue'
import { makeDefaultPdfApp } from '../../ipc/commands'
import { errorText } from '../../shell/messages'

export function useMakeDefault(t: (key: string, values?: Record<string, unknown>) => string) {
  const outcome = ref('')
  const failure = ref('')
  const busy = ref(false)

  function reset(): void {
    outcome.value = ''
    failure.value = ''
  }

  async function act(): Promise<void> {
    busy.value = true
    failure.value = ''
    try {
      outcome.value = await makeDefaultPdfApp()
    } catch (err) {
      failure.value = t('defaultApp.failed', { error: errorText(err) })
    } finally {
      busy.value = false
    }
  }

  return { outcome, failure, busy, reset, act }
}
