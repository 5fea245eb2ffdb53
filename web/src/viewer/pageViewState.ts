/** What every page element of a viewer shows alike; each page reads only what it needs. */
import { computed, reactive, type Ref } from 'vue'
import type { DocumentRecord } from '../document/records'
import type { AppStore } from '../store/app'

export function pageViewState(
  store: AppStore,
  doc: () => DocumentRecord,
  editing: {
    selectedId: Ref<string | null>
    markerPrefix: string
    editor: { editingId: Ref<string | null> }
  },
) {
  return reactive({
    currentPage: computed(() => doc().currentPage),
    pageCount: computed(() => doc().pageCount),
    zoom: computed(() => doc().zoom),
    appearance: computed(() =>
      store.pageAppearance === 'invert'
        ? 'appearance-invert'
        : store.pageAppearance === 'high-contrast'
          ? 'appearance-high-contrast'
          : '',
    ),
    tool: computed(() => store.currentTool as string),
    toolColor: computed(() => store.toolSettings.color),
    isXfa: computed(() => !!doc().isXfa),
    searchResults: computed(() => store.searchResults),
    currentSearchIndex: computed(() => store.currentSearchIndex),
    docId: computed(() => doc().id),
    selectedAnnotationId: computed(() => editing.selectedId.value),
    markerPrefix: editing.markerPrefix,
    editingId: computed(() => editing.editor.editingId.value),
  })
}
