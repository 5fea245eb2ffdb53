/** Pasting text in the viewer: a text box on the current page, in view, selected. */
import { registerViewerFeature, type ViewerContext } from '../../app/viewerContributions'
import { pastedTextRecord } from './pasteText'

/** Places a text as a new text box on the current page, selected. */
function pasteText(viewer: ViewerContext, text: string): void {
  if (!text) return
  const { store } = viewer
  const d = viewer.document()
  const page = d.pages.find((p) => p.pageNumber === d.currentPage) ?? d.pages[0]
  if (!page) return
  const el = viewer.container()
  const vp = viewer.viewport(page.originalPageIndex)
  const pageEl = el?.querySelector<HTMLElement>(`.pdf-page-wrapper[data-page="${page.pageNumber}"]`)
  const pageTop =
    el && pageEl
      ? pageEl.getBoundingClientRect().top - el.getBoundingClientRect().top + el.scrollTop
      : null
  const record = pastedTextRecord(
    text,
    page.pageNumber,
    { fontSize: store.toolSettings.fontSize, fontFamily: store.toolSettings.fontFamily },
    {
      scrollTop: el ? el.scrollTop : null,
      clientHeight: el ? el.clientHeight : null,
      pageHeight: vp ? vp.height : null,
      pageTop,
      zoom: d.zoom,
    },
  )
  if (!store.addAnnotation(d.id, record)) return
  store.setTool('select')
  viewer.selection.select(record.id)
}

registerViewerFeature({
  id: 'clipboard',
  setup: (viewer) => ({
    exposed: { pasteTextFromClipboard: (text: string) => pasteText(viewer, text) },
  }),
})
