/**
 * Addresses leave the program only through the shell's opener, which hands
 * them to the user's browser or mail program.
 *
 * `openUrl` is for addresses the program supplies itself (help pages, the
 * support e-mail, an update's download). `openLink` is for addresses that come
 * from a document: only http, https and mailto are opened, and only after the
 * user has seen the whole address and agreed, since a document can make a
 * link's visible text say anything.
 */
import { i18n } from '../../i18n'
import { askYesNo } from '../../shell/messages'
import { openUrl as shellOpenUrl } from '../../shell/opener'

export function openUrl(url: string): Promise<void> {
  return shellOpenUrl(url)
}

const DOCUMENT_SCHEMES = /^(https?|mailto):/i

/** Whether an address from a document may be offered for opening at all. */
export function isOpenableLink(url: string): boolean {
  return DOCUMENT_SCHEMES.test(url)
}

/** Whether the user agrees to open `url`; replaced in tests. */
export type LinkConfirmation = (url: string) => Promise<boolean>

export const askToOpenLink: LinkConfirmation = (url) => {
  const { t } = i18n.global
  return askYesNo(t('links.confirmMessage', { url }), {
    title: t('links.confirmTitle'),
    kind: 'warning',
    yesLabel: t('links.open'),
    noLabel: t('common.cancel'),
  })
}

/**
 * Opens an address that came from a document. Never fails: a refused scheme,
 * a declined question or a failing opener are written to the console only.
 */
export async function openLink(
  url: string | null | undefined,
  confirm: LinkConfirmation = askToOpenLink,
  open: (url: string) => Promise<void> = openUrl,
): Promise<void> {
  if (!url) return
  const address = url.trim()
  if (!isOpenableLink(address)) {
    console.warn('Refusing to open URL with unsupported scheme:', address.slice(0, 80))
    return
  }
  try {
    if (!(await confirm(address))) return
    await open(address)
  } catch (err) {
    console.error('Could not open URL:', err)
  }
}
