/**
 * The viewer's side of crop mode: `enterCropMode` on the document's current
 * page (the page as shown: its drawn size when known, else the record's), and
 * leaving crop mode when the viewer goes (a tab switch starts afresh). The
 * proposed box starts outside the page's text where the text has been read.
 */
import { onBeforeUnmount } from 'vue'
import type { DocumentRecord, PageRecord } from '../../document/records'
import type { PageViewport, TextItem } from '../../viewer/viewCache'
import { frameOfViewport, pageBoxToDisplay, type Box } from '../../viewer/pageFrame'
import { textBounds } from '../../viewer/text/textGeometry'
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

/** The box the page's text covers on the page as shown, in page units; null when none is known. */
export function shownTextBounds(
  page: PageRecord | undefined,
  viewport: PageViewport | undefined,
  items: TextItem[] | undefined,
  zoom: number,
): Box | null {
  if (!page || !viewport || !items?.length) return null
  const frame = frameOfViewport(viewport, page.rotation, zoom)
  const bounds = textBounds(items, frame)
  return bounds && pageBoxToDisplay(bounds, page.rotation, frame)
}

export function useCropMode(
  document: () => DocumentRecord,
  viewports: ReadonlyMap<number, PageViewport>,
  report: CropReport,
  /** The viewer's own crop mode. */
  mode: CropMode,
  /** The text runs of a page read so far, by its index in the bytes. */
  textItems: (originalPageIndex: number) => TextItem[] | undefined = () => undefined,
): () => void {
  onBeforeUnmount(() => mode.leave())
  return () => {
    const doc = document()
    if (xfaGuard(doc)) return
    const page = doc.pages.find((p) => p.pageNumber === doc.currentPage) ?? doc.pages[0]
    const viewport = page ? viewports.get(page.originalPageIndex) : undefined
    mode.enter({
      docId: doc.id,
      pageNumber: page?.pageNumber ?? 1,
      size: shownPageSize(page, viewport, doc.zoom),
      text: shownTextBounds(
        page,
        viewport,
        page ? textItems(page.originalPageIndex) : undefined,
        doc.zoom,
      ),
      pageNumbers: () => document().pages.map((p) => p.pageNumber),
      report,
    })
  }
}
