/**
 * Where documents to open come from: the Open dialog, the recent files, the
 * files handed over by the command line or a second launch, dropped files.
 */
import * as fileService from '../../files/fileService'
import { getFileName, isPdfName, isPictureName } from '../../files/fileNames'
import * as commands from '../../ipc/commands'
import type { DocumentInParts } from '../../ipc/commands'
import { sharedPdfWorker } from '../../pdfjs'
import type { DragDropEvent } from '../../shell'
import { errorText, showError, showInfo } from '../../shell/messages'
import { hubExtensions } from '../extensions'
import { runPendingFeature } from '../pendingFeatures'
import { OpeningDeclined, UnopenableDocument } from '../repair'
import { lastPart, type FlowContext, type Picture } from './context'
import type { Opening } from './opening'

export function createOpeningSources(ctx: FlowContext, opening: Opening) {
  const { store, t, state, prepareViewer } = ctx
  const { openBytes, reportOpenFailure, holdForMissingFile } = opening
  let pendingAgain = false

  function openImagesToPdf(pictures: Picture[]): void {
    runPendingFeature('images-to-pdf', t, pictures)
  }

  async function openFromDialog(): Promise<void> {
    if (state.openBusy) return
    state.openBusy = true
    let name = ''
    try {
      const file = await hubExtensions.chooseFileToOpen?.()
      if (!file) return
      name = file.name
      if (file.kind === 'picture') {
        openImagesToPdf([{ name: file.name, data: file.data }])
        return
      }
      await openBytes(file.data, file.name, file.path)
    } catch (err) {
      if (err instanceof UnopenableDocument || err instanceof OpeningDeclined)
        reportOpenFailure(name, err)
      else showError(t('app.errors.openFile', { error: errorText(err) }))
    } finally {
      state.openBusy = false
    }
  }

  async function openRecent(path: string): Promise<void> {
    const name = lastPart(path) || 'Untitled.pdf'
    let data: Uint8Array | DocumentInParts
    try {
      data = await commands.readPdfFileForOpening(path)
    } catch (err) {
      console.error('Error opening recent file:', err)
      store.removeFromRecentFiles(path)
      holdForMissingFile(lastPart(path) || 'Unknown', path, true)
      return
    }
    try {
      await openBytes(data, name, path)
    } catch (err) {
      reportOpenFailure(name, err)
    }
  }

  /** Says which handed-over files were not opened because their names are not text. */
  async function reportUnnamable(): Promise<void> {
    const names = await commands.takeUnnamablePendingFiles().catch(() => [] as string[])
    if (names.length)
      showError(
        t('app.errors.nameNotText', { names: names.map((n) => `“${n}”`).join(', ') }, names.length),
      )
  }

  /**
   * Opens the files handed over by the command line or a second launch, one
   * at a time, until none is left; handed over while this runs, they are taken
   * too. Each file is opened (its prompts waiting their turn) or reported: a
   * file that cannot be read shows the missing-file notice with its path, one
   * that does not open says why; neither holds up the ones behind it.
   */
  async function openPendingFiles(): Promise<void> {
    if (state.pendingLoop) {
      pendingAgain = true
      return
    }
    state.pendingLoop = true
    try {
      do {
        pendingAgain = false
        for (;;) {
          let path: string | null
          try {
            path = await commands.getPendingFile()
          } catch (err) {
            console.error('Could not take the next pending file:', err)
            break
          }
          if (path === null) {
            await reportUnnamable()
            break
          }
          const name = lastPart(path) || 'Untitled.pdf'
          // The viewer's code and pdf.js's worker start while the file is read.
          prepareViewer()
          void sharedPdfWorker().catch(() => {})
          let data: Uint8Array | DocumentInParts
          try {
            data = await commands.readPdfFileForOpening(path)
          } catch (err) {
            console.error('Error reading pending file:', path, err)
            holdForMissingFile(name, path, false)
            continue
          }
          try {
            await openBytes(data, name, path)
          } catch (err) {
            reportOpenFailure(name, err)
          }
        }
      } while (pendingAgain)
    } finally {
      state.pendingLoop = false
    }
  }

  // Dropped files.

  function onDragDrop(event: DragDropEvent): void {
    if (event.type === 'enter') {
      state.dropActive = event.paths.some((p) => isPdfName(p) || isPictureName(p))
    } else if (event.type === 'leave') {
      state.dropActive = false
    } else if (event.type === 'drop') {
      state.dropActive = false
      const pdfs = event.paths.filter(isPdfName)
      const pictures = event.paths.filter((p) => !isPdfName(p) && isPictureName(p))
      const rest = event.paths.filter((p) => !isPdfName(p) && !isPictureName(p))
      if (rest.length > 0)
        showInfo(t('app.drop.notPdf', { names: rest.map(getFileName).join(', ') }))
      void openDroppedPdfs(pdfs)
      void openDroppedPictures(pictures)
    }
  }

  async function openDroppedPdfs(paths: string[]): Promise<void> {
    for (const path of paths) {
      try {
        await openBytes(await fileService.readFileBytes(path), getFileName(path), path)
      } catch (err) {
        reportOpenFailure(getFileName(path), err)
      }
    }
  }

  async function openDroppedPictures(paths: string[]): Promise<void> {
    const pictures: Picture[] = []
    for (const path of paths) {
      try {
        pictures.push({ name: getFileName(path), data: await fileService.readFileBytes(path) })
      } catch (err) {
        showError(t('app.errors.openFile', { error: `${getFileName(path)}: ${errorText(err)}` }))
      }
    }
    if (pictures.length > 0) openImagesToPdf(pictures)
  }

  return { openFromDialog, openRecent, openPendingFiles, onDragDrop }
}
