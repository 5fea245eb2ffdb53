/**
 * Links in the viewer: the address entry of a link made from a text
 * selection, and the opener of the links a page or an XFA form holds (asking
 * before anything opens).
 */
import { hubExtensions } from '../../app/extensions'
import { registerViewerFeature } from '../../app/viewerContributions'
import { openLink } from './links'
import PendingLinkHost from './PendingLinkHost.vue'

hubExtensions.openLink = (url) => void openLink(url)

registerViewerFeature({
  id: 'links',
  overlays: [{ id: 'pending', order: 20, component: PendingLinkHost }],
})
