/**
 * The viewer's side of the hand-over: a release in a page's text layer and a
 * change of tool go to the comment, link and text-mark tools; the text menu's "Comment"
 * opens the note editor for its selection.
 */
import { watch } from 'vue'
import type { DocumentRecord } from '../../document/records'
import type { AppStore } from '../../store/app'
import type { TextMenu } from '../../viewer/text/selection'
import { textLines } from '../../viewer/text/textGeometry'
import type { PageViewport, TextItem } from '../../viewer/viewCache'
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
  rendered: ReadonlyMap<number, PageViewport>,
  /** The text runs of a page, by its index in the bytes. */
  textItems: (originalPageIndex: number) => TextItem[] | undefined = () => undefined,
  /** The viewer's note editor and pending link. */
  slots: Pick<HandOverContext, 'note' | 'link'>,
) {
  const pageOf = (pageNumber: number) => doc().pages.find((p) => p.pageNumber === pageNumber)
  const ctx: HandOverContext = {
    docId: () => doc().id,
    zoom: () => doc().zoom,
    shownPage: (pageNumber) => {
      const page = pageOf(pageNumber)
      if (!page) return null
      return shownPageOf(page.rotation, rendered.get(page.originalPageIndex), doc().zoom)
    },
    setTool: (tool) => store.setTool(tool),
    note: slots.note,
    link: slots.link,
    marks: {
      lines(pageNumber) {
        const page = pageOf(pageNumber)
        const vp = page && rendered.get(page.originalPageIndex)
        const items = page && textItems(page.originalPageIndex)
        const shown = ctx.shownPage(pageNumber)
        if (!vp || !items || !shown) return []
        const frame = { ...shown.size, offsetX: vp.offsetX ?? 0, offsetY: vp.offsetY ?? 0 }
        return textLines(items, frame)
      },
      records: (pageNumber) => pageOf(pageNumber)?.annotations ?? [],
      settings: () => ({ color: store.toolSettings.color, opacity: store.toolSettings.opacity }),
      add: (records) => store.addAnnotations(doc().id, records),
    },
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
