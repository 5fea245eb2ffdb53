/**
 * The page tools in the viewer: the tool layer over each page's annotations,
 * which routes the page's presses to the chosen tool, and the viewer's tool
 * session (note editor, pending link, signature to place).
 */
import { registerViewerFeature } from '../../app/viewerContributions'
import ToolLayer from './ToolLayer.vue'
import { eraseAt } from './eraser'
import { toolLayerTools } from './shapes'
import { viewerToolSession } from './toolSession'

registerViewerFeature({
  id: 'drawing',
  order: -10,
  setup(viewer) {
    viewerToolSession(viewer)
    return {}
  },
  erasedAt(annotations, at, isFrozen) {
    const plan = eraseAt(annotations, at, isFrozen, () => '')
    return [...plan.deleted, ...plan.updated.map((a) => a.id)]
  },
  layers: [
    {
      id: 'tools',
      order: 60,
      component: ToolLayer,
      // The comment tool works through the text layer (a selection or a press
      // on the page); the tool layer takes its presses only on a page without one.
      when: (p) =>
        !p.isXfa &&
        !!p.viewport &&
        (toolLayerTools as readonly string[]).includes(p.tool) &&
        !(p.tool === 'comment' && p.items),
      props: (p) => ({
        docId: p.docId,
        page: p.page,
        width: p.viewport!.width,
        height: p.viewport!.height,
        zoom: p.zoom,
        rotation: p.rotation,
        tool: p.tool,
        items: p.items,
        frame: p.frame,
        isFrozen: p.isFrozen,
        onEditText: p.viewer.editTextBoxSoon,
      }),
    },
  ],
})
