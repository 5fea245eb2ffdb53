/**
 * The pictures of a viewer's pages: the load (from the view cache, or in
 * full: the page in view first), the pages' sizes read in the background,
 * the render queue (two at a time, the pages in view first), each page's
 * picture, text runs, links and form widgets read in turn, the pictures of
 * the zoom before shown until the new ones are there, the pictures pruned
 * away from the view, and rotated pages drawn again alone.
 *
 * Per-page state is keyed by the page's index in the bytes. The pictures and
 * sizes are reactive per entry: a page that gets its picture re-renders
 * alone, not the list of every page. The other maps are replaced as a whole.
 */
import { nextTick, ref, shallowReactive, shallowRef, toRaw, watch, type Ref } from 'vue'
import type { PDFPageProxy } from '../pdfjs'
import { bytesPending, contentKeyOf } from '../document/arriving'
import {
  ownSizeOf,
  readProvisionalPages,
  settledRotation,
  settlePage,
  type OwnPageSize,
} from '../document/pageSizes'
import { noteDiagnostic, timedDiagnosticStep } from '../document/diagnostics'
import type { DocumentRecord, PageRecord } from '../document/records'
import { keptPositions, renderQueue } from './layout'
import {
  linksOf,
  releasePicture,
  renderPagePicture,
  repaintPicture,
  type PageLink,
  type PagePicture,
} from './render'
import { takeDrawnAhead } from './drawnAhead'
import {
  readCachedView,
  storeCachedView,
  textItemsOf,
  type PageViewport,
  type TextItem,
} from './viewCache'
import { usePageRenderInputs } from './usePageRenderInputs'
import type { usePdfDocument } from './usePdfDocument'
import { afterNextPaint } from './paint'
import {
  documentOpening,
  giveUpForOpening,
  openingsDone,
  setPagesInViewWaiting,
} from './pagesInView'
import { inputWidgetIds, widgetFieldsOf, type FormFields } from './forms/useFormFields'
import type { useXfaForm } from './forms/useXfaForm'
import type { RefitCause } from './fit'

const RENDER_DELAY_MS = 80
const MAX_ACTIVE_RENDERS = 2

export interface PagePicturesHost {
  document(): DocumentRecord
  container: Ref<HTMLElement | null>
  forms: FormFields
  xfa: ReturnType<typeof useXfaForm>
  pdfDocument: ReturnType<typeof usePdfDocument>
  destroyed(): boolean
  /** The positions in the page list of the pages in view. */
  visiblePositions(): number[]
  refit(cause: RefitCause): void
  /** The rows past the page in view may be made (see openingRows.ts). */
  releaseRows(): void
  takeFocus(): void
  /** Whether the document is still open as the viewer goes (another tab shown). */
  stillOpen(): boolean
  settlePosition(): void
  observePages(): void
}

export function usePagePictures(host: PagePicturesHost) {
  const pages = () => host.document().pages
  // Per-page state, keyed by the page's index in the bytes. The pictures and
  // sizes are reactive per entry: a page that gets its picture re-renders
  // alone, not the list of every page. The other maps are replaced as a whole.
  const renderedPages = shallowReactive(new Map<number, PagePicture>())
  /**
   * The pictures of the zoom before, each shown scaled to its page's new size
   * until the page is drawn at the new zoom (no blank page, no spinner, while a
   * zoom step is drawn); only for a change of zoom, never of content.
   */
  const olderPictures = shallowReactive(new Map<number, PagePicture>())
  function dropOlderPictures(indices: Iterable<number> = olderPictures.keys()): void {
    for (const i of [...indices]) {
      releasePicture(olderPictures.get(i))
      olderPictures.delete(i)
    }
  }
  const pageViewports = shallowReactive(new Map<number, PageViewport>())
  const textLayers = shallowRef(new Map<number, TextItem[]>())
  const documentLinks = shallowRef(new Map<number, PageLink[]>())

  /** The layout of each page of an XFA form, by the page's index in the bytes. */
  const xfaPages = shallowRef(new Map<number, unknown>())
  const loading = ref(true)

  /** The page has what it shows: its picture, or its XFA layout. */
  function isDrawn(index: number): boolean {
    return renderedPages.has(index) || xfaPages.value.has(index)
  }

  /** Drops pictures and gives their pixels back at once. */
  function dropPictures(indices: Iterable<number>): void {
    for (const i of [...indices]) {
      releasePicture(renderedPages.get(i))
      renderedPages.delete(i)
    }
  }

  function replaceAll<K, V>(target: Map<K, V>, source: Map<K, V>): void {
    target.clear()
    for (const [k, v] of source) target.set(k, v)
  }

  function withEntry<K, V>(map: Map<K, V>, key: K, value: V): Map<K, V> {
    const next = new Map(map)
    next.set(key, value)
    return next
  }

  function without<K, V>(map: Map<K, V>, keys: K[]): Map<K, V> {
    const next = new Map(map)
    for (const k of keys) next.delete(k)
    return next
  }

  // Loading the view: from the cache, or in full.

  /** Counts loads; a render that started under an older load keeps nothing. */
  let loadGeneration = 0
  let lastFullLoadZoom: number | null = null
  let lastFullLoadContent: unknown = null
  const rememberedRotations = new Map<number, number>()

  function rememberRotations(): void {
    rememberedRotations.clear()
    for (const p of pages()) rememberedRotations.set(p.originalPageIndex, p.rotation)
  }

  function viewportOf(
    page: {
      getViewport(o: { scale: number; rotation: number }): {
        width: number
        height: number
        viewBox: number[]
      }
    },
    zoom: number,
    rotation: number,
  ): PageViewport {
    const vp = page.getViewport({ scale: zoom, rotation })
    return { width: vp.width, height: vp.height, offsetX: vp.viewBox[0], offsetY: vp.viewBox[1] }
  }

  async function loadDocumentView(): Promise<void> {
    const d = host.document()
    if (!bytesPending(d) && !d.data) {
      console.log('PDFViewer: No document data')
      return
    }
    const generation = ++loadGeneration
    renderQueueList = []

    const cached = d.isXfa ? null : readCachedView(d.id, d.zoom, contentKeyOf(d))
    if (cached) {
      console.log('PDFViewer: Restoring from cache for document', d.id)
      textLayers.value = new Map(cached.textLayers)
      documentLinks.value = new Map(cached.documentLinks as Map<number, PageLink[]>)
      replaceAll(pageViewports, cached.pageViewports)
      host.forms.restore(cached.formFields, cached.formFieldValues)
      loading.value = false
      host.releaseRows()
      rememberRotations()
      host.pdfDocument
        .ensure()
        .then(() => {
          host.pdfDocument.lend()
          readOtherPageSizes(0)
        })
        .catch((err) => console.warn('PDFViewer: could not open the document', err))
      await nextTick()
      host.settlePosition()
      host.observePages()
      return
    }

    loading.value = true
    host.forms.loading()
    const zoom = d.zoom
    const el = host.container.value
    // New bytes at the same zoom (an edit) keep the scroll position.
    const offsets =
      lastFullLoadZoom === zoom && el ? { top: el.scrollTop, left: el.scrollLeft } : null
    const zoomOnly =
      lastFullLoadZoom !== null &&
      lastFullLoadZoom !== zoom &&
      lastFullLoadContent === contentKeyOf(d)
    lastFullLoadZoom = zoom
    lastFullLoadContent = contentKeyOf(d)
    if (zoomOnly) {
      // A page drawn again since the last step shows that picture scaled; one
      // not drawn yet (a second wheel notch comes before the first's pictures)
      // keeps the older one, so no page is left blank.
      dropOlderPictures([...renderedPages.keys()].filter((i) => olderPictures.has(i)))
      for (const [i, picture] of renderedPages) olderPictures.set(i, picture)
      renderedPages.clear()
    } else {
      dropOlderPictures()
      dropPictures(renderedPages.keys())
    }
    pageViewports.clear()
    xfaPages.value = new Map()
    textLayers.value = new Map()
    documentLinks.value = new Map()
    try {
      const opened = await host.pdfDocument.ensure()
      if (generation !== loadGeneration) return
      if (d.isXfa) host.xfa.attach(opened)
      rememberRotations()
      // The page in view first (page 1 on opening): nothing waits for the
      // other pages, whose sizes are read as they come near the view.
      const first = pages().find((p) => p.pageNumber === d.currentPage) ?? pages()[0]
      if (first) {
        firstPageSteps = first.originalPageIndex
        await timedDiagnosticStep('view/first-page', () => renderPageImage(first.originalPageIndex))
        firstPageSteps = null
      }
      if (generation !== loadGeneration) return
      // What page 1 does not need waits until it is on screen.
      await afterNextPaint()
      host.releaseRows()
      if (generation !== loadGeneration) return
      readOtherPageSizes(first?.originalPageIndex ?? 0)
      host.takeFocus()
      if (offsets) {
        await nextTick()
        if (host.container.value) {
          host.container.value.scrollTop = offsets.top
          host.container.value.scrollLeft = offsets.left
        }
      }
    } catch (err) {
      if (!host.destroyed()) console.error('PDFViewer: Error loading PDF:', err)
    } finally {
      host.releaseRows()
      if (generation === loadGeneration) {
        loading.value = false
        host.forms.loaded()
        // The thumbnails and the other pages' renders start once page 1 is on screen.
        await afterNextPaint()
        if (generation === loadGeneration && !host.destroyed()) {
          host.pdfDocument.lend()
          await nextTick()
          host.settlePosition()
          host.observePages()
        }
      }
    }
  }

  /**
   * Reads, in the background, the sizes of the pages that still show page 1's
   * (a long document just opened), the pages nearest `from` first.
   */
  function readOtherPageSizes(from: number): void {
    const pdfDoc = host.pdfDocument.current()
    if (!pdfDoc || !pages().some((p) => p.provisional)) return
    const generation = loadGeneration
    readProvisionalPages(host.document(), pdfDoc, {
      from,
      stop: () =>
        host.destroyed() || generation !== loadGeneration || host.pdfDocument.current() !== pdfDoc,
      settle: settleQuietly,
    }).catch((err: unknown) => {
      if (!host.destroyed()) console.warn('PDFViewer: could not read the sizes of the pages', err)
    })
  }

  /**
   * Settles a page record; one whose own size and rotation are those it already
   * shows is settled on the plain record, so that the page list (a thousand
   * rows) is not laid out again for nothing.
   */
  function settleQuietly(record: PageRecord, own: OwnPageSize): void {
    const raw = toRaw(record)
    const same =
      raw.width === own.width &&
      raw.height === own.height &&
      settledRotation(raw, own.rotation) === raw.rotation
    settlePage(same ? raw : record, own)
  }

  // Rendering pages.

  const { ownAnnotationsOf, ...renderInputs } = usePageRenderInputs(() => host.document())
  /** Pages whose render is under way: one render per page at a time. */
  const rendering = new Set<number>()
  /** The state each kept picture was drawn for (see wantedState). */
  const renderedState = new Map<number, string>()

  /**
   * What a page's picture must show: a picture drawn for another state (a
   * rotation, zoom or load that changed while it was drawn) is not kept.
   */
  function wantedState(index: number): string | null {
    const record = pages().find((p) => p.originalPageIndex === index)
    if (!record) return null
    return `${loadGeneration}:${host.document().zoom}:${record.rotation}:${pixelRatio()}`
  }

  function pixelRatio(): number {
    return typeof window !== 'undefined' && window.devicePixelRatio > 0
      ? window.devicePixelRatio
      : 1
  }

  async function renderPageImage(index: number): Promise<void> {
    if (rendering.has(index)) return
    rendering.add(index)
    try {
      // Drawn again while the state it was drawn for has changed under it.
      for (let tries = 0; tries < 4 && !host.destroyed(); tries++)
        if (await renderPage(index)) break
    } finally {
      rendering.delete(index)
      reportWaiting()
    }
  }

  /** The page of a load's first render, whose steps are noted (see `firstPageStep`). */
  let firstPageSteps: number | null = null

  /** Notes a step of the first page's render ("page read", "drawn", "placed", …). */
  function firstPageStep(index: number, step: string): void {
    if (firstPageSteps === index) noteDiagnostic('view/first-page/step', step)
  }

  function releasePage(page: PDFPageProxy | undefined): void {
    try {
      page?.cleanup()
    } catch {
      // The document is gone, and the page with it.
    }
  }

  /** Draws one page; false when what it drew was outdated before it was done. */
  async function renderPage(index: number): Promise<boolean> {
    let pdfDoc = host.pdfDocument.current()
    const opening = host.pdfDocument.opening()
    if (!pdfDoc && opening) pdfDoc = await opening.catch(() => null)
    // A page that still shows page 1's size gets its own before it is drawn.
    const unread = pages().filter((p) => p.originalPageIndex === index && p.provisional)
    if (pdfDoc && unread.length) {
      const own = ownSizeOf(await pdfDoc.getPage(index + 1))
      for (const record of unread) settleQuietly(record, own)
    }
    const state = wantedState(index)
    const generation = loadGeneration
    const zoom = host.document().zoom
    if (!pdfDoc || state === null) return true
    if (isDrawn(index) && renderedState.get(index) === state) return true
    if (host.document().isXfa) return layOutXfaPage(pdfDoc, index, state)
    const record = pages().find((p) => p.originalPageIndex === index)!
    const superseded = () => generation !== loadGeneration || host.destroyed()
    let picture: PagePicture | undefined
    let page: PDFPageProxy | undefined
    // A page other than a load's first gives its drawing up to a document being
    // opened, and is drawn again once that is done (pagesInView.ts).
    const first = firstPageSteps === index
    if (!first && documentOpening()) {
      await openingsDone()
      return superseded()
    }
    const givingUp = new AbortController()
    const stopGivingUp = first ? () => {} : giveUpForOpening(() => givingUp.abort())
    try {
      noteDiagnostic('render/page', String(index + 1))
      page = await pdfDoc.getPage(index + 1)
      firstPageStep(index, 'page read')
      const rotation = ((record.rotation % 360) + 360) % 360
      // Which annotations the layer draws itself (read on a worker of their
      // own) and the page's annotations (read in pdf.js's worker) are read side
      // by side.
      const [ownIds, annotations] = await Promise.all([
        ownAnnotationsOf(pdfDoc),
        page.getAnnotations(),
      ])
      if (givingUp.signal.aborted) throw new Error('The drawing was given up')
      const own = ownIds.get(index) ?? []
      firstPageStep(index, 'annotations read')
      // Fillable fields are shown as live inputs, not in the picture.
      const hidden = [...own, ...inputWidgetIds(annotations)]
      const drawn = page
      // A load's first page may have been drawn while the document was checked.
      const early = first
        ? await takeDrawnAhead(pdfDoc, index, {
            zoom,
            rotation,
            pixelRatio: pixelRatio(),
            hidden,
          })
        : null
      if (early) firstPageStep(index, 'drawn ahead')
      picture =
        early ??
        (await timedDiagnosticStep(`render/canvas ${index + 1}`, () =>
          renderPagePicture(drawn, zoom, rotation, {
            pixelRatio: pixelRatio(),
            immediate: firstPageSteps === index,
            signal: givingUp.signal,
            hidden: hidden.length ? { storage: pdfDoc.annotationStorage, ids: hidden } : undefined,
          }),
        ))
      if (superseded() || wantedState(index) !== state) {
        releasePicture(picture)
        return superseded()
      }
      // A page scrolled away while it was drawn gives its picture back at once
      // (pruning ran when it left the view, before the picture was there); it is
      // drawn again when it comes back.
      if (!keptNow(index)) {
        releasePicture(picture)
        return true
      }
      releasePicture(renderedPages.get(index))
      renderedPages.set(index, picture)
      dropOlderPictures([index])
      renderedState.set(index, state)
      pageViewports.set(index, viewportOf(page, zoom, rotation))
      firstPageStep(index, 'drawn')
      reportWaiting()
      // A load's first page is painted before its text and links are read.
      if (firstPageSteps === index) await afterNextPaint()
      if (superseded()) return true
      const vp = page.getViewport({ scale: zoom, rotation })
      // A page scrolled away while its text was read keeps none: its text and
      // links come again with its picture.
      const kept = () => renderedPages.get(index) === picture
      const content = kept() ? await page.getTextContent() : null
      if (superseded()) return true
      if (content && kept()) {
        textLayers.value = withEntry(textLayers.value, index, textItemsOf(content.items))
        firstPageStep(index, 'text read')
        documentLinks.value = withEntry(documentLinks.value, index, linksOf(annotations, vp, zoom))
      }
      const widgets = (annotations as Array<{ subtype?: string }>).some(
        (a) => a.subtype === 'Widget',
      )
      const fields = widgets ? await widgetFieldsOf(pdfDoc, () => host.document().data) : undefined
      if (superseded()) return true
      host.forms.readPage(index, annotations, vp, zoom, fields)
    } catch (err) {
      if (picture && renderedPages.get(index) !== picture) releasePicture(picture)
      if (!superseded() && !givingUp.signal.aborted)
        console.error(`PDFViewer: Error rendering page ${index}:`, err)
    } finally {
      stopGivingUp()
      // What pdf.js keeps for drawing the page (its operator list, its pictures)
      // is given back whatever became of the render; the picture is ours.
      releasePage(page)
    }
    if (givingUp.signal.aborted && !isDrawn(index)) {
      await openingsDone()
      return superseded()
    }
    return true
  }

  /** Lays out one page of an XFA form (no picture, text or links are read for it). */
  async function layOutXfaPage(
    pdfDoc: NonNullable<ReturnType<typeof host.pdfDocument.current>>,
    index: number,
    state: string,
  ): Promise<boolean> {
    const generation = loadGeneration
    const zoom = host.document().zoom
    try {
      const page = await pdfDoc.getPage(index + 1)
      const layout = await page.getXfa()
      if (generation !== loadGeneration || host.destroyed()) return true
      if (layout) {
        const vp = page.getViewport({ scale: zoom })
        pageViewports.set(index, { width: vp.width, height: vp.height, offsetX: 0, offsetY: 0 })
        xfaPages.value = withEntry(xfaPages.value, index, layout)
      }
      renderedState.set(index, state)
    } catch (err) {
      if (!host.destroyed()) console.error(`PDFViewer: Error laying out page ${index}:`, err)
    }
    return true
  }

  let renderQueueList: number[] = []
  let activeRenders = 0
  let renderTimer: ReturnType<typeof setTimeout> | null = null

  function scheduleRenders(): void {
    renderQueueList = renderQueue(host.visiblePositions(), pages().length, (p) => {
      const index = pages()[p].originalPageIndex
      return isDrawn(index) || rendering.has(index)
    })
    if (renderQueueList.length === 0) return
    if (renderTimer) clearTimeout(renderTimer)
    renderTimer = setTimeout(() => {
      renderTimer = null
      runQueue()
    }, RENDER_DELAY_MS)
  }

  function runQueue(): void {
    while (activeRenders < MAX_ACTIVE_RENDERS && renderQueueList.length > 0) {
      const record = pages()[renderQueueList.shift()!]
      if (!record || isDrawn(record.originalPageIndex) || rendering.has(record.originalPageIndex))
        continue
      activeRenders++
      void renderPageImage(record.originalPageIndex).finally(() => {
        activeRenders--
        if (renderQueueList.length > 0) runQueue()
      })
    }
  }

  /** Tells the work beside the viewer whether a page in view still waits for its picture. */
  function reportWaiting(): void {
    setPagesInViewWaiting(
      !host.destroyed() &&
        host.visiblePositions().some((p) => !isDrawn(pages()[p].originalPageIndex)),
    )
  }

  /** Whether the page is among those whose pictures are kept around the view. */
  function keptNow(index: number): boolean {
    const keep = keptPositions(host.visiblePositions(), pages().length)
    return !keep || keep.has(pages().findIndex((p) => p.originalPageIndex === index))
  }

  function prunePictures(): void {
    if (renderedPages.size === 0) return
    const keep = keptPositions(host.visiblePositions(), pages().length)
    if (!keep) return
    const keepIndices = new Set([...keep].map((p) => pages()[p].originalPageIndex))
    const drop = [...renderedPages.keys()].filter((i) => !keepIndices.has(i))
    if (drop.length === 0) return
    dropPictures(drop)
    dropOlderPictures([...olderPictures.keys()].filter((i) => !keepIndices.has(i)))
    textLayers.value = without(textLayers.value, drop)
    documentLinks.value = without(documentLinks.value, drop)
  }

  // A changed page list (an undo, an insertion) is watched and drawn again.
  watch(
    () =>
      pages()
        .map((p) => p.originalPageIndex)
        .join(','),
    async () => {
      host.refit('pages')
      // Rows of pages that came (an undo, an insertion) are watched too, and
      // the pages in view are counted by their new numbers.
      await nextTick()
      if (host.destroyed()) return
      host.observePages()
      // The pictures left are shown again once the changed list is laid out.
      await afterNextPaint()
      if (!host.destroyed()) for (const picture of renderedPages.values()) repaintPicture(picture)
    },
  )

  // Rotated pages are rendered again at once, alone.
  watch(
    () =>
      pages()
        .map((p) => `${p.originalPageIndex}:${p.rotation}`)
        .join(','),
    () => {
      const changed = pages().filter(
        (p) => (rememberedRotations.get(p.originalPageIndex) ?? 0) !== p.rotation,
      )
      if (changed.length === 0) return
      const indices = changed.map((p) => p.originalPageIndex)
      // Only pages with a picture are drawn again at once: a page whose own
      // rotation was just read is drawn as it comes near the view.
      const shown = indices.filter((i) => renderedPages.has(i))
      dropPictures(indices)
      for (const i of indices) pageViewports.delete(i)
      textLayers.value = without(textLayers.value, indices)
      documentLinks.value = without(documentLinks.value, indices)
      for (const p of changed) rememberedRotations.set(p.originalPageIndex, p.rotation)
      const current = pages().find((p) => p.pageNumber === host.document().currentPage)
      if (current && changed.includes(current)) host.refit('rotation')
      if (host.pdfDocument.current()) for (const index of shown) void renderPageImage(index)
      scheduleRenders()
    },
  )

  watch(
    [() => contentKeyOf(host.document()), () => host.document().zoom],
    () => void loadDocumentView(),
  )

  /** Keeps the view for a return to the document, and gives every picture back (the viewer goes). */
  function dispose(): void {
    setPagesInViewWaiting(false)
    if (renderTimer) clearTimeout(renderTimer)
    const d = host.document()
    // Pictures are not kept for a document left: they are drawn again on return
    // (the page in view first), so the memory of pages held stays bounded.
    if (host.stillOpen() && !d.isXfa && pageViewports.size > 0) {
      storeCachedView(d.id, d.zoom, contentKeyOf(d), {
        renderedPages: new Map(),
        textLayers: textLayers.value,
        documentLinks: documentLinks.value,
        pageViewports: toRaw(pageViewports),
        formFields: host.forms.formFields.value,
        formFieldValues: { ...host.forms.values },
      })
      console.log('PDFViewer: Saved to cache for document', d.id)
    }
    dropPictures(renderedPages.keys())
    dropOlderPictures()
    renderInputs.forget()
  }

  return {
    renderedPages,
    olderPictures,
    pageViewports,
    textLayers,
    documentLinks,
    xfaPages,
    loading,
    loadDocumentView,
    scheduleRenders,
    prunePictures,
    reportWaiting,
    dispose,
  }
}
