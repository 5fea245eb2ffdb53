/** The measuring tools in the viewer: the annotation layer names them alike. */
import { registerViewerFeature } from '../../app/viewerContributions'
import { isMeasureTool } from './measuring'

registerViewerFeature({
  id: 'measuring',
  toolClass: (tool) => (isMeasureTool(tool) ? 'tool-measure' : null),
})
