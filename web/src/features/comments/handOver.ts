/**
 * The viewer's side of the hand-over: a release in a page's text layer and a
 * change of tool go to the comment and link tools; the text menu's "Comment"
 * opens the note editor for its selection.
 */
import { watch } from 'vue'
import type { DocumentRecord } from '../../document/records'
import type { AppStore } from '../../store/app'
import type { TextMenu } from '../../viewer/text/selection'
import {
  commentFromMenu,
  releaseInTextLayer,
  shownPageOf,
  toolChanged,
  type HandOverContext,
} from './comments'

export function useSelectionHandOver(
  store: AppStore,
  doc: () => DocumentRecord,
  rendered: ReadonlyMap<number, { width: number; height: number }>,
) {
  const ctx: HandOverContext = {
    docId: () => doc().id,
    zoom: () => doc().zoom,
    shownPage: (pageNumber) => {
      const page = doc().pages.find((p) => p.pageNumber === pageNumber)
      if (!page) return null
      return shownPageOf(page.rotation, rendered.get(page.originalPageIndex), doc().zoom)
    },
    setTool: (tool) => store.setTool(tool),
  }

  watch(
    () => store.currentTool as string,
    (tool, previous) => toolChanged(ctx, tool, previous),
  )

  return {
    onTextRelease: (event: MouseEvent) => releaseInTextLayer(ctx, store.currentTool, event),
    /** The menu's "Comment"; the menu closes either way. */
    commentFromMenu(menu: TextMenu | null, close: () => void): void {
      if (menu) commentFromMenu(ctx, menu)
      close()
    },
  }
}
