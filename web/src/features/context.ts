/**
 * What the document tools' flows need of the hub: the store, the catalogue
 * and the viewer's flushing of text being edited.
 */
import type { AppStore } from '../store/app'
import { withoutPdfExtension } from '../files/fileNames'

/** A catalogue text; `plural` (a count) chooses among the text's plural forms. */
export type Translate = (key: string, params?: Record<string, unknown>, plural?: number) => string

export interface ToolContext {
  store: AppStore
  t: Translate
  /** Makes the viewer store any text being edited. */
  flushTextEditing: () => void
}

/** The document's name without a final ".pdf" (any case), followed by `suffix`. */
export function copyName(name: string, suffix: string): string {
  return withoutPdfExtension(name) + suffix
}
