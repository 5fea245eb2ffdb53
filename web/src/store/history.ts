/**
 * Undo history rules that do not need the store: the limits of a document's
 * undo stack and the text that names a step.
 */
import type { DocumentHistory, StepLabel, UndoStep } from './types'

export const MAX_UNDO_STEPS = 50
/** Bytes of document content the steps of one document may keep alive. */
export const MAX_UNDO_BYTES = 256 * 1024 * 1024

export function emptyHistory(): DocumentHistory {
  return { undoStack: [], redoStack: [] }
}

/** Records a step: empties the redo stack and enforces the limits. */
export function pushStep(history: DocumentHistory, step: UndoStep): void {
  history.undoStack.push(step)
  history.redoStack.length = 0
  if (history.undoStack.length > MAX_UNDO_STEPS) history.undoStack.shift()
  let total = history.undoStack.reduce((sum, s) => sum + (s.bytes ?? 0), 0)
  while (history.undoStack.length > 1 && total > MAX_UNDO_BYTES) {
    total -= history.undoStack.shift()!.bytes ?? 0
  }
}

export interface Translator {
  t: (key: string, params?: Record<string, unknown>) => string
  te: (key: string) => boolean
}

/** The name of an annotation type in step labels. */
export function annotationTypeName(type: string | undefined, i18n: Translator): string {
  if (!type) return ''
  if (i18n.te('history.type_' + type)) return i18n.t('history.type_' + type)
  if (i18n.te('toolbar.' + type)) return i18n.t('toolbar.' + type)
  return i18n.t('history.type_item')
}

/** The text that names a step, "Step" when it has no label the catalogue knows. */
export function labelText(label: StepLabel | null | undefined, i18n: Translator): string {
  if (!label || !i18n.te(label.key)) return i18n.t('history.unnamed')
  return i18n.t(label.key, { ...label.params, type: annotationTypeName(label.annotation, i18n) })
}
