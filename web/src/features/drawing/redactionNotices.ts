/** The program's one redaction notice, shown in passing with the first mark of each document. */
import { i18n } from '../../i18n'
import { showHint } from '../../shell/messages'
import { createRedactionNotice } from './redactionNotice'

export const redactionNotice = createRedactionNotice(() => {
  const { t } = i18n.global
  // In passing: a message box would take the key the user presses next (Ctrl+S).
  showHint(t('viewer.redactionNotice'))
})
