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

/** What the viewer's `replaceTextRun` takes. */
export interface TextRunReplacement {
  pageNumber: number
  originalPageIndex?: number
  rect: { x: number; y: number; width: number; height: number }
  baseline?: number
  /** The program's text box holding the line: its text is changed instead. */
  annotationId?: string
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
          text: line.replaced,
          fontSize: line.fontSize,
          fontName: line.fontName,
        })
        if (!done) break
        await done
        changed++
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
    showInfo(t('findReplace.done', { count: changed }, changed))
  }

  function register(): () => void {
    return provideFeature('find-replace', open)
  }

  return { state, open, close, replaceFoundText, register }
}
