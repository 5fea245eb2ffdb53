/** The sanitiser's notice plugs into the window hub's opening of a sanitised copy. */
import { hubExtensions } from '../../app/extensions'
import { sanitizeNotice } from './notice'

export function registerSanitizeNotice(): void {
  hubExtensions.sanitizeNotice = sanitizeNotice
}
