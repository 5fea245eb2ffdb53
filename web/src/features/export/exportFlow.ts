/**
 * The export dialog's work for the hub. Every export describes the document
 * as shown: its current state (unsaved page moves, deletions, rotations,
 * annotations) is written first. Pictures of several pages go into one folder
 * chosen once, none replacing a file there; long exports show page progress
 * and stop on Cancel between pages. A word processor's conversion shows the
 * stages the back end tells, and Cancel stops it at once.
 */
import { reactive } from 'vue'
import { documentBytes, savePDF } from '../../document'
import { chooseFolder, saveFileAs } from '../../files/fileService'
import { getFileNameWithoutExtension } from '../../files/fileNames'
import { writeBatchOutput } from '../../ipc/commands'
import { errorText, showError, showInfo, xfaGuard } from '../../shell/messages'
import { annotationsByPage } from '../../store/app'
import type { ToolContext } from '../context'
import { saveFlattenedPDF } from '../pages/flatten'
import { getDocumentText, ReadCancelled } from '../text/pageText'
import { exportPageList, openForPictures, pictureName, type PictureFormat } from './pagePictures'
import type { ConverterStep } from './pdfToOffice'
import { lostWordsPercent } from './wordCheck'

export type ExportFormat = 'png' | 'jpg' | 'txt' | 'docx' | 'xlsx' | 'odt' | 'ods'
export type PageChoice = 'current' | 'all' | 'custom'

export interface ExportRequest {
  format: ExportFormat
  pageChoice: PageChoice
  customText: string
  dpi: number
}

class Stopped extends Error {}

export function createExportFlow(ctx: ToolContext) {
  const state = reactive({
    open: false,
    busy: false,
    done: 0,
    total: 0,
    stopping: false,
    /** The back end's converter is at work. */
    converting: false,
    /** The converter's stage as it last told it; none before it tells one. */
    converterStep: null as ConverterStep | null,
  })
  /** Aborted by Cancel: stops the back end's converter at once. */
  let stopper = new AbortController()

  function open(): void {
    const doc = ctx.store.activeDocument
    if (!doc || xfaGuard(doc)) return
    state.open = true
  }

  const step = (done: number, total: number) => {
    state.done = done
    state.total = total
  }
  const shouldStop = () => state.stopping

  async function run(request: ExportRequest): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc || state.busy) return
    state.busy = true
    state.stopping = false
    stopper = new AbortController()
    step(0, 0)
    try {
      await documentBytes(doc)
      if (!doc.data) return
      ctx.flushTextEditing()
      const base = getFileNameWithoutExtension(doc.name)
      const annotations = annotationsByPage(doc)
      const format = request.format
      if (format === 'png' || format === 'jpg') {
        const pages =
          request.pageChoice === 'current'
            ? [doc.currentPage]
            : request.pageChoice === 'all'
              ? Array.from({ length: doc.pageCount }, (_, i) => i + 1)
              : exportPageList(request.customText, doc.pageCount)
        if (pages.length) {
          const flattened = await saveFlattenedPDF(doc.data, doc.pages, annotations, {
            outline: doc.outline,
          })
          await pictures(flattened, pages, format, request.dpi, base)
        }
      } else if (format === 'txt') {
        const bytes = await savePDF(doc.data, doc.pages, annotations, doc.outline)
        await text(bytes, base)
      } else {
        const bytes = await savePDF(doc.data, doc.pages, annotations, doc.outline)
        await office(bytes, format, base)
      }
      state.open = false
    } catch (err) {
      if (
        err instanceof Stopped ||
        err instanceof ReadCancelled ||
        (err as Error)?.name === 'ExportStopped'
      ) {
        showInfo(ctx.t('exportModal.stopped'))
        state.open = false
        return
      }
      console.error('Error exporting:', err)
      showError(ctx.t('exportModal.exportFailed', { message: errorText(err) }))
    } finally {
      state.busy = false
      state.stopping = false
      step(0, 0)
    }
  }

  async function pictures(
    flattened: Uint8Array,
    pages: number[],
    format: PictureFormat,
    dpi: number,
    base: string,
  ): Promise<void> {
    const several = pages.length > 1
    let folder: string | null = null
    if (several) {
      folder = await chooseFolder(ctx.t('exportModal.chooseFolder'), ctx.store.activeDocument?.path)
      if (!folder) return
    }
    const doc = await openForPictures(flattened)
    const lowered: number[] = []
    let written = 0
    let usedDpi = dpi
    try {
      for (let i = 0; i < pages.length; i++) {
        if (shouldStop()) throw new Stopped()
        step(i, pages.length)
        const n = pages[i]
        const picture = await doc.picture(n, format, dpi)
        if (picture.dpi < dpi) {
          lowered.push(n)
          usedDpi = Math.min(usedDpi, picture.dpi)
        }
        const name = pictureName(base, n, format, several)
        if (folder) {
          await writeBatchOutput(folder, name, picture.bytes)
          written++
        } else if (await saveFileAs(picture.bytes, name, [format])) written++
      }
      step(pages.length, pages.length)
    } finally {
      await doc.close()
    }
    if (lowered.length)
      showInfo(ctx.t('exportModal.lowered', { pages: lowered.join(', '), dpi, used: usedDpi }))
    if (folder && written)
      showInfo(ctx.t('exportModal.written', { count: written, folder }, written))
  }

  async function text(bytes: Uint8Array, base: string): Promise<void> {
    const controller = new AbortController()
    const words = await getDocumentText(bytes, {
      signal: controller.signal,
      onPage: (done, total) => {
        step(done, total)
        if (shouldStop()) controller.abort()
      },
    })
    await saveFileAs(new TextEncoder().encode(words), `${base}.txt`, ['txt'])
  }

  async function office(bytes: Uint8Array, format: ExportFormat, base: string): Promise<void> {
    const m = await import('./pdfToOffice')
    const steps = {
      onPage: step,
      shouldStop,
      onConverter: (running: boolean) => {
        state.converting = running
        state.converterStep = null
      },
      onConverterStep: (converterStep: ConverterStep) => {
        state.converterStep = converterStep
      },
      signal: stopper.signal,
    }
    if (format === 'docx' || format === 'odt') {
      const answer =
        format === 'docx'
          ? await m.exportPdfToWord(bytes, steps)
          : await m.exportPdfToOpenDocumentText(bytes, steps)
      const lost = await lostWordsPercent(bytes, answer.bytes, format, { signal: stopper.signal })
      const path = await saveFileAs(answer.bytes, `${base}.${format}`, [format])
      if (!path) return
      // One finish message: the route that made the file, and what it lost.
      const route =
        answer.engine === 'converter'
          ? ctx.t('exportModal.writtenByConverter')
          : answer.converterFailed
            ? ctx.t('exportModal.builtinAfterFailure')
            : ctx.t(
                ctx.store.isFlatpak
                  ? 'exportModal.builtinFlatpakNote'
                  : format === 'docx'
                    ? 'exportModal.builtinWordNote'
                    : 'exportModal.builtinOpenDocumentNote',
              )
      showInfo(
        lost === null ? route : `${route}\n\n${ctx.t('exportModal.wordsLost', { percent: lost })}`,
      )
      return
    }
    const out =
      format === 'xlsx'
        ? await m.exportPdfToExcel(bytes, steps)
        : await m.exportPdfToOpenDocumentSpreadsheet(bytes, steps)
    await saveFileAs(out, `${base}.${format}`, [format])
  }

  return {
    state,
    open,
    run: (request: ExportRequest) => run(request),
    cancel: () => {
      if (!state.busy) return
      state.stopping = true
      stopper.abort()
    },
    close: () => {
      if (!state.busy) state.open = false
    },
  }
}
