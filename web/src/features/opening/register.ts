/**
 * Opening plugs into the window hub: the Open dialog's choice, and a large
 * file read in parts. Registered once, before the window is mounted.
 */
import { hubExtensions } from '../../app/extensions'
import { chooseFileToOpen } from './fromDialog'
import { openInParts } from './openInParts'

export function registerOpening(): void {
  hubExtensions.chooseFileToOpen = () => chooseFileToOpen()
  hubExtensions.openInParts = (parts, name, path, hooks) => openInParts(parts, name, path, hooks)
}
