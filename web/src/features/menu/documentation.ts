/**
 * Help → Documentation: the help pages in the user's browser, or, when no
 * browser can be started, a box that says so and gives the address to copy.
 */
import { i18n } from '../../i18n'
import { DOCUMENTATION_URL } from '../../product'
import { showInfo } from '../../shell/messages'
import { openUrl } from '../links/links'

export async function openDocumentation(
  open: (url: string) => Promise<void> = openUrl,
  tell: (text: string, title: string) => void = showInfo,
): Promise<void> {
  try {
    await open(DOCUMENTATION_URL)
  } catch (err) {
    console.error('Could not open URL:', err)
    const { t } = i18n.global
    tell(t('menu.documentationNotOpened', { url: DOCUMENTATION_URL }), t('menu.documentationTitle'))
  }
}
