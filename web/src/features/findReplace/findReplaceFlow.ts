/**
 * Find and Replace in the window: opening the dialog (Ctrl+H, the Search
 * menu) for the active document, and setting the chosen lines again through
 * the viewer, all of them one undo step. The flow works on the document it
 * was opened for and stops if that document is closed or no longer shown.
 */
import { reactive } from 'vue'
import { showInfo, xfaGuard } from '../../shell/messages'
import { provideFeature } from '../../app/pendingFeatures'
import type { ToolContext } from '../context'
import type { LineReplacement } from './findReplace'
import { coverProblem } from '../../document/coveredText'
import { documentBytes } from '../../document/arriving'
import type { PageCovers } from '../../ipc/commands'
import { measureTextWidth } from '../paragraphs/paragraphEditing'
import { fitReplacedLine } from './lineFit'
import { LINE_ADVANCE } from '../../document/textLayout'

/** What the viewer's `replaceTextRun` takes. */
export interface TextRunReplacement {
  pageNumber: number
  originalPageIndex?: number
  rect: { x: number; y: number; width: number; height: number }
  baseline?: number
  /** The program's text box holding the line: its text is changed instead. */
  annotationId?: string
  /** The page rotation the line reads upright on, when not 0. */
  turn?: 90 | 180 | 270
  text: string
  fontSize: number
  fontName: string
}

/** Answers nothing when no viewer is there to set the text. */
export type ReplaceTextRun = (run: TextRunReplacement) => Promise<void> | undefined

export function createFindReplaceFlow(
  ctx: ToolContext,
  replaceTextRun: () => ReplaceTextRun | undefined,
) {
  const { store, t } = ctx
  const state = reactive({ open: false, documentId: null as string | null })

  function open(): void {
    const doc = store.activeDocument
    if (!doc || xfaGuard(doc)) return
    state.documentId = doc.id
    state.open = true
  }

  function close(): void {
    state.open = false
    state.documentId = null
  }

  /** Sets each line again (cover and text mark); one undo step for all; says how many changed. */
  async function replaceFoundText(lines: LineReplacement[]): Promise<void> {
    const id = state.documentId
    close()
    const replace = replaceTextRun()
    if (!id || !store.doc(id) || !replace) return
    ctx.flushTextEditing()
    const before = store.snapshotDocument(id)
    const history = store.getDocumentHistory(id)
    const depth = history.undoStack.length
    let changed = 0
    let grew = 0
    const covers = new Map<number, PageCovers>()
    for (const line of lines) {
      // The viewer sets text on the document it shows.
      if (store.activeDocument?.id !== id) break
      const page = store.doc(id)!.pages.find((p) => p.originalPageIndex === line.pageIndex)
      if (!page) continue
      try {
        const done = replace({
          pageNumber: page.pageNumber,
          originalPageIndex: line.pageIndex,
          rect: line.rect,
          baseline: line.baseline,
          ...(line.annotationId ? { annotationId: line.annotationId } : {}),
          ...(line.turn ? { turn: line.turn } : {}),
          text: line.replaced,
          fontSize: line.fontSize,
          fontName: line.fontName,
          ...(line.vertical ? downThePage(line) : {}),
        })
        const earlier = new Set(page.annotations.map((a) => a.id))
        if (!done) break
        await done
        changed++
        grew += keepInColumn(id, page.pageNumber, earlier, line)
        if (!line.annotationId) {
          const entry = covers.get(line.pageIndex) ?? { pageIndex: line.pageIndex, rects: [] }
          entry.rects.push([line.rect.x, line.rect.y, line.rect.width, line.rect.height])
          covers.set(line.pageIndex, entry)
        }
      } catch (err) {
        console.error('Could not replace text:', err)
      }
    }
    if (changed > 0 && before && store.doc(id)) {
      // The lines' own steps become one.
      history.undoStack.splice(depth)
      const after = store.snapshotDocument(id)!
      store.pushHistory(id, {
        type: 'content',
        label: { key: 'history.findReplace', params: { count: changed } },
        undo: () => store.applySnapshot(id, before),
        redo: () => store.applySnapshot(id, after),
      })
    }
    const doc = store.doc(id)
    const problem = doc && (await coverProblem(() => documentBytes(doc), [...covers.values()]))
    let done = t('findReplace.done', { count: changed }, changed)
    if (grew) done += `\n\n${t('findReplace.grew', { count: grew }, grew)}`
    showInfo(problem ? `${done}\n\n${t(problem)}` : done)
  }

  /**
   * A column set again down the page: one character a line, each line as far
   * below the one before as the column's glyphs were (their size), its first
   * line's top at the column's.
   */
  function downThePage(
    line: LineReplacement,
  ): Pick<TextRunReplacement, 'text' | 'fontSize' | 'baseline'> {
    const size = line.fontSize / LINE_ADVANCE
    return { text: [...line.replaced].join('\n'), fontSize: size, baseline: line.rect.y + size }
  }

  /**
   * The text box the viewer just set over a line (on the page numbered
   * `pageNumber`, none of `earlier`) kept within the line's width or its
   * column (`lineFit`); the lines it grew by.
   */
  function keepInColumn(
    id: string,
    pageNumber: number,
    earlier: ReadonlySet<string>,
    line: LineReplacement,
  ): number {
    if (line.annotationId) return 0
    // A box the viewer left open for typing is written first: written later,
    // it would grow again as typed text does.
    ctx.flushTextEditing()
    const page = store.doc(id)?.pages.find((p) => p.pageNumber === pageNumber)
    const box = page?.annotations.find((a) => a.type === 'text' && !earlier.has(a.id))
    if (!page || !box) return 0
    // The page's width unturned: the frame the line's rectangle is in.
    const width = page.rotation % 180 ? page.height : page.width
    const fitted = fitReplacedLine(box, line, width, measureTextWidth)
    if (fitted.box !== box) store.updateAnnotation(id, fitted.box)
    return fitted.grew
  }

  function register(): () => void {
    return provideFeature('find-replace', open)
  }

  return { state, open, close, replaceFoundText, register }
}
