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
        })
        if (!done) break
        await done
        changed++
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
    const done = t('findReplace.done', { count: changed }, changed)
    showInfo(problem ? `${done}\n\n${t(problem)}` : done)
  }

  function register(): () => void {
    return provideFeature('find-replace', open)
  }

  return { state, open, close, replaceFoundText, register }
}
