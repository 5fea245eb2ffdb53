/**
 * The hand-over of a text selection in the viewer: a release in a page's
 * text layer and a change of tool go to the comment, link and text-mark
 * tools, and the text menu's "Comment" opens the note editor for its selection.
 */
import { MessageSquareIcon } from 'lucide-vue-next'
import { registerViewerFeature } from '../../app/viewerContributions'
import { viewerToolSession } from '../drawing/toolSession'
import CommentMarks from './CommentMarks.vue'
import { useSelectionHandOver } from './handOver'

const units = (n: number) => Math.round(n * 1e4) / 1e4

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
  layers: [
    {
      // Over the annotation layer, under the tool layer.
      id: 'marks',
      order: 55,
      component: CommentMarks,
      when: (p) => !p.isXfa && !!p.viewport && !!p.frame,
      props: (p) => ({
        docId: p.docId,
        annotations: p.page.annotations,
        zoom: p.zoom,
        rotation: p.rotation,
        // The unrotated page in page units, as the annotation layer reads it.
        pageWidth: units(p.frame!.width),
        pageHeight: units(p.frame!.height),
      }),
    },
  ],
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
