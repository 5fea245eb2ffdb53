/** The viewer's note editor, shown while a note is open in it. */
import { registerViewerFeature } from '../../app/viewerContributions'
import NoteEditorHost from './NoteEditorHost.vue'

registerViewerFeature({
  id: 'notes',
  overlays: [{ id: 'editor', order: 10, component: NoteEditorHost }],
})
