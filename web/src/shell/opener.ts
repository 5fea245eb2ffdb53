import { invoke } from '../ipc'

/** Opens an address outside the program (browser, mail program). */
export function openUrl(url: string): Promise<void> {
  return invoke('plugin:opener|open_url', { url })
}
