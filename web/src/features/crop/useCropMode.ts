/**
 * The viewer's side of crop mode: `enterCropMode` on the document's current
 * page (the page as shown: its drawn size when known, else the record's), and
 * leaving crop mode when the viewer goes (a tab switch starts afresh).
 */
import { onBeforeUnmount } from 'vue'
import type { DocumentRecord, PageRecord } from '../../document/records'
import type { PageViewport } from '../../viewer/viewCache'
import { xfaGuard } from '../../shell/messages'
import { cropPageSize } from './cropBox'
import type { CropMode, CropReport } from './cropMode'

/** The page as shown in page units: the drawn viewport over the zoom, else the record's size. */
export function shownPageSize(
  page: PageRecord | undefined,
  viewport: PageViewport | undefined,
  zoom: number,
): { W: number; H: number } {
  if (viewport && viewport.width > 0 && viewport.height > 0 && zoom > 0)
    return { W: viewport.width / zoom, H: viewport.height / zoom }
  return cropPageSize(page)
}

export function useCropMode(
  document: () => DocumentRecord,
  viewports: Map<number, PageViewport>,
  report: CropReport,
  /** The viewer's own crop mode. */
  mode: CropMode,
): () => void {
  onBeforeUnmount(() => mode.leave())
  return () => {
    const doc = document()
    if (xfaGuard(doc)) return
    const page = doc.pages.find((p) => p.pageNumber === doc.currentPage) ?? doc.pages[0]
    mode.enter({
      docId: doc.id,
      pageNumber: page?.pageNumber ?? 1,
      size: shownPageSize(page, page ? viewports.get(page.originalPageIndex) : undefined, doc.zoom),
      pageNumbers: () => document().pages.map((p) => p.pageNumber),
      report,
    })
  }
}
