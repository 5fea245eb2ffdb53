/**
 * The hand-over of a text selection in the viewer: a release in a page's
 * text layer and a change of tool go to the comment, link and text-mark
 * tools, and the text menu's "Comment" opens the note editor for its selection.
 */
import { MessageSquareIcon } from 'lucide-vue-next'
import { registerViewerFeature } from '../../app/viewerContributions'
import { viewerToolSession } from '../drawing/toolSession'
import { useSelectionHandOver } from './handOver'

registerViewerFeature({
  id: 'comments',
  setup(viewer) {
    const handOver = useSelectionHandOver(
      viewer.store,
      viewer.document,
      viewer.viewports,
      viewer.textItems,
      viewerToolSession(viewer),
    )
    return { handOver, textReleased: handOver.onTextRelease }
  },
  textMenu: [
    {
      id: 'comment',
      order: 30,
      label: 'viewer.commentAction',
      icon: MessageSquareIcon,
      hints: ['viewer.commentActionHint'],
      run: (place, { handOver }) => handOver.commentFromMenu(place.textMenu ?? null, place.close),
    },
  ],
})
