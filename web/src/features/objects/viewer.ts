/**
 * Editing the page's own objects in the viewer: the mark-editing session, the
 * "edit-object" tool with its keys (tried before the viewer's others), its
 * outlines over each page and its bar.
 */
import { useI18n } from 'vue-i18n'
import { registerViewerFeature } from '../../app/viewerContributions'
import { canDeleteMark } from './markGeometry'
import MarksLayer from './MarksLayer.vue'
import ObjectBarHost from './ObjectBarHost.vue'
import { useMarkClient } from './useMarkClient'
import { OBJECT_TOOL, useObjectTool } from './useObjectTool'

registerViewerFeature({
  id: 'objects',
  order: 20,
  tools: [OBJECT_TOOL],
  setup(viewer) {
    const { t } = useI18n()
    const markClient = useMarkClient(viewer.store, viewer.document)
    const objectTool = useObjectTool({
      client: markClient,
      document: viewer.document,
      tool: () => viewer.store.currentTool,
      viewport: viewer.viewport,
      t: (key) => t(key),
    })
    return {
      objectTool,
      keys: (event: KeyboardEvent) => objectTool.onKey(event),
      // Edit › Delete: the object tool's marks first, else the viewer's selected annotation.
      deleteSelection: () => {
        if (!objectTool.active.value || !objectTool.selectedMarks.value.some(canDeleteMark))
          return false
        void objectTool.deleteSelected()
        return true
      },
      /** The mark-editing client (reads, edits, copies and picture replacements of page objects). */
      exposed: { markClient },
    }
  },
  layers: [
    {
      id: 'marks',
      order: 46,
      component: MarksLayer,
      when: (p) => !p.isXfa && !!p.viewport,
      props: (p) => ({
        pageIndex: p.page.originalPageIndex,
        width: p.viewport!.width,
        height: p.viewport!.height,
      }),
    },
  ],
  overlays: [
    {
      id: 'bar',
      order: 30,
      component: ObjectBarHost,
      when: ({ objectTool }) => objectTool.active.value,
      props: ({ objectTool }) => ({ tool: objectTool }),
    },
  ],
})
