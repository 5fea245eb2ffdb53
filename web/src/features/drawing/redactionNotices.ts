/** The program's one redaction notice, shown with the first mark of each document. */
import { i18n } from '../../i18n'
import { showInfo } from '../../shell/messages'
import { createRedactionNotice } from './redactionNotice'

export const redactionNotice = createRedactionNotice(() => {
  const { t } = i18n.global
  showInfo(t('viewer.redactionNotice'), t('viewer.redactionNoticeTitle'))
})
