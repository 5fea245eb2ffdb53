/**
 * The records of the store beside the document core's: tabs, the lists kept
 * across runs, tool settings, search results and the undo history.
 * Plain types, no behaviour.
 */

// The records of an open document (DocumentRecord, PageRecord,
// AnnotationRecord, FormFieldRecord) are the document core's, in
// document/records.ts.
import type { DocumentRecord, OutlineItem, PageRecord } from '../document/records'

export type FitMode = NonNullable<DocumentRecord['fitMode']>

export interface TabRecord {
  id: string
  documentId: string
  title: string
  isActive: boolean
}

export interface RecentFile {
  path: string
  name: string
  openedAt: Date
}

export interface ClipboardItem {
  id: string
  type: 'text' | 'annotation'
  content: string
  preview: string
  createdAt: Date
  [field: string]: unknown
}

export interface SavedStamp {
  text: string
  color: string
}

export interface SavedSignature {
  id: string
  name: string
  imageData: string
  createdAt: Date
}

export interface ToolSettings {
  color: string
  textColor: string
  strokeWidth: number
  opacity: number
  fontSize: number
  fontFamily: string
  fillStyle: string
  [key: string]: unknown
}

export interface EnhanceSettings {
  background: number
  darken: number
}

export type PageAppearance = 'normal' | 'invert' | 'high-contrast'
export type ThemePreference = 'system' | 'light' | 'dark'
export type SidebarTab = 'pages' | 'outline' | 'clipboard'
export type PageViewMode = 'grid' | 'list'

/** One hit of the text search. */
export interface SearchResult {
  pageNumber: number
  /** The page's index in the bytes searched, when the search gives it. */
  originalPageIndex?: number
  text?: string
  /**
   * Found in the text the file holds (read outside the page) and not placed
   * yet: no box until the page's own text is read and places it.
   */
  unplaced?: boolean
  x?: number
  y?: number
  width?: number
  height?: number
}

/** How the interface names an undo step. */
export interface StepLabel {
  key: string
  params?: Record<string, unknown>
  /** The annotation type the step concerns. */
  annotation?: string
}

/**
 * One step of a document's undo history. `undo` and `redo` answer false when
 * the store refused the change (an item held by another computer): the step
 * then stays where it was.
 */
export interface UndoStep {
  type: 'content' | 'annotation' | 'page'
  label?: StepLabel
  /** Content steps: byte length before plus after the change. */
  bytes?: number
  undo: () => boolean | void
  redo: () => boolean | void
}

export interface DocumentHistory {
  undoStack: UndoStep[]
  redoStack: UndoStep[]
}

/**
 * A document's content before or after a change: the bytes by reference (they
 * are replaced as a whole, never changed), the page records as copies.
 */
export interface DocumentSnapshot {
  data: Uint8Array
  pages: PageRecord[]
  /** The live page list the copy was taken from: whether a change replaced it. */
  taken: readonly PageRecord[]
  pageCount: number
  outline: OutlineItem[]
  currentPage: number
}

export interface HeldRefusal {
  name: string
  tick: number
  checkedOut?: boolean
}
