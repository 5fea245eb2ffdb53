/**
 * The recognition dialog's work for the hub. A run belongs to the document it
 * started on: its pictures come from that document's bytes and page records
 * as they stood at the start, its result goes to that document by id (a tab
 * switched meanwhile is not touched), and closing the document stops it.
 * Cancel stops after the page in hand and writes nothing.
 */
import { reactive } from 'vue'
import { documentBytes, loadPDFDocument, openPdfJs, closePdfJs, savePDF } from '../../document'
import type { DocumentRecord } from '../../document/records'
import { errorText, showError, xfaGuard } from '../../shell/messages'
import { annotationsByPage } from '../../store/app'
import type { ToolContext } from '../context'
import { ocrResultsToAnnotations, type OcrPageSize } from './editable'
import {
  OcrStopped,
  installedLanguages,
  isOcrAvailable,
  listAvailableOcrLanguages,
  ocrPages,
  type OcrPageResult,
  type OcrProgress,
} from './ocrService'
import { recordPageForOCR } from './pagePicture'
import { addOCRTextLayer } from './textLayer'

export type OcrMode = 'searchable' | 'editable'
export type Availability = 'pending' | 'available' | 'unavailable'

export interface OcrStartRequest {
  languages: string[]
  customPages: number[]
  mode: OcrMode
}

export function createOcrFlow(ctx: ToolContext) {
  const state = reactive({
    open: false,
    availability: 'pending' as Availability,
    installed: [] as string[],
    processing: false,
    status: '',
    progress: 0,
    current: 0,
    total: 0,
    results: null as OcrPageResult[] | null,
    mode: 'searchable' as OcrMode,
    stopping: false,
  })
  let probe = 0

  function reset(): void {
    state.processing = false
    state.status = ''
    state.progress = 0
    state.current = 0
    state.total = 0
    state.results = null
    state.stopping = false
  }

  async function open(): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc || xfaGuard(doc)) return
    if (state.processing) {
      state.open = true
      return
    }
    reset()
    state.open = true
    state.availability = 'pending'
    const asked = ++probe
    const available = await isOcrAvailable()
    const installed = available ? await listAvailableOcrLanguages() : []
    if (asked !== probe) return
    state.installed = installed
    state.availability = available ? 'available' : 'unavailable'
  }

  function statusText(p: OcrProgress): string {
    if (p.phase === 'start') return ctx.t('ocrModal.starting')
    if (p.phase === 'done') return ctx.t('ocrModal.writing')
    return ctx.t('ocrModal.processingPage', { page: p.pageNumber })
  }

  function stillOpen(id: string): DocumentRecord | undefined {
    return ctx.store.documents.find((d) => d.id === id)
  }

  async function start(request: OcrStartRequest): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc || state.processing) return
    const id = doc.id
    const languages = installedLanguages(request.languages, state.installed)
    if (!languages.length || !request.customPages.length) return
    reset()
    state.processing = true
    state.mode = request.mode
    state.total = request.customPages.length
    try {
      await documentBytes(doc)
      if (!doc.data) {
        reset()
        return
      }
      const snapshot = ctx.store.snapshotDocument(id)
      ctx.flushTextEditing()
      const data = doc.data
      const pages = doc.pages.map((p) => ({ ...p }))
      const saved =
        request.mode === 'searchable'
          ? savePDF(data, doc.pages, annotationsByPage(doc), doc.outline)
          : null
      saved?.catch(() => {})
      const positions = new Map(request.customPages.map((n, i) => [n, i]))
      const pdf = await openPdfJs(data)
      let results: OcrPageResult[]
      try {
        results = await ocrPages(
          async (n) => {
            state.status = ctx.t('app.ocr.gettingPage', { page: n })
            state.progress = ((positions.get(n) ?? 0) / request.customPages.length) * 100
            state.current = (positions.get(n) ?? 0) + 1
            const picture = await recordPageForOCR(pdf, pages, n)
            if (!picture) showError(ctx.t('app.ocr.pageDataError', { page: n }))
            return picture
          },
          {
            languages,
            pageNumbers: request.customPages,
            onProgress: (p) => {
              state.status = statusText(p)
              state.progress = p.progress
              state.current = p.currentPage
              state.total = p.totalPages
            },
            shouldStop: () => state.stopping || !stillOpen(id),
          },
        )
      } finally {
        await closePdfJs(pdf)
      }
      const target = stillOpen(id)
      if (!target) throw new OcrStopped()
      if (request.mode === 'searchable') {
        if (results.some((r) => r.words.length)) {
          const bytes = await addOCRTextLayer(await (saved as Promise<Uint8Array>), results)
          if (state.stopping || !stillOpen(id)) throw new OcrStopped()
          const record = await loadPDFDocument(bytes, target.name, target.path)
          ctx.store.updateDocument(id, {
            data: record.data,
            pageCount: record.pageCount,
            pages: record.pages,
            outline: record.outline,
            currentPage: Math.max(1, Math.min(target.currentPage, record.pageCount)),
            isModified: true,
          })
          ctx.store.recordContentChange(id, snapshot, { key: 'history.ocr' })
        }
      } else {
        const sizes = new Map<number, OcrPageSize>(
          pages.map((p) => [
            p.pageNumber,
            { pageNumber: p.pageNumber, width: p.width, height: p.height, rotation: p.rotation },
          ]),
        )
        const annotations = ocrResultsToAnnotations(results, sizes)
        if (annotations.length) ctx.store.addAnnotations(id, annotations)
      }
      state.processing = false
      state.results = results
    } catch (err) {
      if (err instanceof OcrStopped) {
        reset()
        if (!stillOpen(id)) state.open = false
        return
      }
      console.error('OCR error:', err)
      const text = errorText(err) || String(err)
      reset()
      showError(
        text.startsWith('Could not download') || text.startsWith('Failed to initialize')
          ? text
          : ctx.t('app.ocr.failed', { error: text }),
      )
    }
  }

  return {
    state,
    open: () => void open(),
    start: (request: OcrStartRequest) => start(request),
    /** Stops a run after the page in hand; nothing is written. */
    cancel: () => {
      if (state.processing) state.stopping = true
    },
    close: () => {
      if (state.processing) return
      reset()
      state.open = false
    },
  }
}
