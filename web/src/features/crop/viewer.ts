/**
 * Crop mode in the viewer: `enterCropMode` (the hub's "crop" action without
 * an argument) on the current page, and the crop box over that page, above
 * every other layer.
 */
import { registerViewerFeature } from '../../app/viewerContributions'
import CropOverlay from './CropOverlay.vue'
import { viewerCropMode } from './cropMode'
import { useCropMode } from './useCropMode'

registerViewerFeature({
  id: 'crop',
  setup(viewer) {
    const mode = viewerCropMode(viewer)
    const enterCropMode = useCropMode(
      viewer.document,
      viewer.viewports,
      (margins, pageNumbers) => viewer.emit('crop', margins, pageNumbers),
      mode,
      viewer.textItems,
    )
    return { mode, exposed: { enterCropMode } }
  },
  layers: [
    {
      id: 'box',
      order: 100,
      component: CropOverlay,
      when: (p, { mode }) =>
        mode.state.active &&
        mode.state.docId === p.docId &&
        mode.state.pageNumber === p.page.pageNumber,
      props: (p) => ({ zoom: p.zoom }),
    },
  ],
})
