/**
 * Printing for the hub. On Linux the desktop's print dialog (through the back
 * end's portal commands) chooses the printer and the pages; elsewhere the
 * program's own dialog does. One job at a time: a second request while one
 * runs is ignored. Building a long copy shows its progress with Cancel,
 * which drops the copy and releases the prepared job. Redaction marks not
 * applied yet are offered for applying first, as before a save.
 */
import { reactive } from 'vue'
import {
  cancelPrintPortal,
  finishPrintPortal,
  preparePrintPortal,
  printPdf,
  printPdfPortal,
} from '../../ipc/commands'
import { errorText, showError } from '../../shell/messages'
import { hubExtensions, type ViewerOperations } from '../../app/extensions'
import type { PageRecord } from '../../document/records'
import type { ToolContext } from '../context'
import { flattenedCopy, pagesAt, type PrintableCopyMaker } from './printService'

export function isLinuxPlatform(): boolean {
  return /Linux/.test(navigator.platform) && !/Android/.test(navigator.userAgent)
}

class PrintCancelled extends Error {}

/** How long a copy may take before its progress shows. */
const PROGRESS_AFTER_MS = 400

export function createPrintFlow(
  ctx: ToolContext,
  makeCopy: PrintableCopyMaker = flattenedCopy,
  onLinux: () => boolean = isLinuxPlatform,
  viewer: () => ViewerOperations | null = () => null,
) {
  // `page` and `pages`: the page being pictured and how many, while an XFA
  // form's pages are pictured one by one (0 otherwise).
  const state = reactive({ open: false, busy: false, progress: false, page: 0, pages: 0 })
  let cancelled = false

  function fail(err: unknown): void {
    console.error('Printing failed:', err)
    showError(ctx.t('app.errors.print', { error: errorText(err) }))
  }

  /** The printable copy of the pages; an XFA form the viewer cannot picture is refused, never printed blank. */
  async function copyOf(pages: PageRecord[]): Promise<Uint8Array> {
    const doc = ctx.store.activeDocument
    if (!doc?.data) throw new Error('No document to print')
    ctx.flushTextEditing()
    cancelled = false
    state.page = doc.isXfa && pages.length ? 1 : 0
    state.pages = doc.isXfa ? pages.length : 0
    const timer = setTimeout(() => (state.progress = true), PROGRESS_AFTER_MS)
    try {
      // An XFA form prints the viewer's laid-out pages, pictured one by one.
      const bytes = doc.isXfa
        ? await viewer()?.printableXfa?.(
            doc.id,
            pages.map((p) => p.originalPageIndex),
            () => cancelled,
            (done, total) => {
              state.page = Math.min(done + 1, total)
              state.pages = total
            },
          )
        : await makeCopy(doc, pages, ctx.store.printAsImage)
      if (cancelled) throw new PrintCancelled()
      if (!bytes) throw new Error(ctx.t('xfa.printFailed'))
      return bytes
    } catch (err) {
      throw cancelled ? new PrintCancelled() : err
    } finally {
      clearTimeout(timer)
      state.progress = false
      state.page = state.pages = 0
    }
  }

  async function throughPortal(): Promise<void> {
    const doc = ctx.store.activeDocument!
    let prepared = false
    try {
      const answer = await preparePrintPortal(doc.pages.length)
      if (answer.cancelled) return
      if (answer.fallback) {
        await printPdfPortal(await copyOf([...doc.pages]))
        return
      }
      prepared = true
      const chosen = answer.pages.length
        ? answer.pages.map((n) => doc.pages[n - 1]).filter((p): p is PageRecord => !!p)
        : [...doc.pages]
      if (chosen.length === 0) {
        await cancelPrintPortal()
        return
      }
      await finishPrintPortal(await copyOf(chosen))
    } catch (err) {
      if (prepared) await cancelPrintPortal().catch(() => {})
      if (!(err instanceof PrintCancelled)) fail(err)
    }
  }

  async function printDocument(): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc?.data || state.busy) return
    // An XFA form without a viewer to lay it out is refused before any
    // dialog, rather than printed blank.
    if (doc.isXfa && !viewer()?.printableXfa) {
      fail(new Error(ctx.t('xfa.printFailed')))
      return
    }
    state.busy = true
    try {
      // Marks not applied only cover the content: offered as before a save.
      const check = hubExtensions.checkRedactionsBeforeSave
      if (check && !(await check(doc, 'print'))) return
      if (!onLinux()) {
        state.open = true
        return
      }
      await throughPortal()
    } finally {
      state.busy = false
    }
  }

  async function printOnPrinter(
    printer: string | null,
    copies: number,
    numbers: number[],
  ): Promise<void> {
    state.open = false
    const doc = ctx.store.activeDocument
    if (!doc?.data || state.busy) return
    state.busy = true
    try {
      await printPdf(await copyOf(pagesAt(doc, numbers)), printer, copies)
    } catch (err) {
      if (!(err instanceof PrintCancelled)) fail(err)
    } finally {
      state.busy = false
    }
  }

  function cancel(): void {
    cancelled = true
    state.progress = false
  }

  return {
    state,
    printDocument: () => void printDocument(),
    printOnPrinter,
    cancel,
    close: () => (state.open = false),
  }
}
