/**
 * The records the web interface shares: an open document with its pages,
 * annotations and form fields, its tab, and the lists kept across runs.
 * Plain types, no behaviour.
 */

/**
 * One editable annotation of the program. The store and the undo history use
 * `id`, `type` and `pageNumber`; every other field belongs to the tools and the
 * document services and is passed on unchanged.
 */
export interface AnnotationRecord {
  id: string
  type: string
  pageNumber: number
  [field: string]: unknown
}

/** One fillable widget of the document's own form, as the viewer reads it. */
export interface FormFieldRecord {
  id: string
  type: string
  name: string
  value?: string | boolean
  radioGroup?: string
  exportValues?: string[]
  [field: string]: unknown
}

/** One bookmark; the document services define the rest of its form. */
export interface OutlineItem {
  id: string
  title: string
  pageNumber: number
  children: OutlineItem[]
  expanded: boolean
}

export interface PageRecord {
  /** Position in the document, from 1; renumbered by every page operation. */
  pageNumber: number
  /** Index of this page in the document's bytes, from 0. */
  originalPageIndex: number
  /** Size in PDF points at zoom 1, the page's own rotation applied. */
  width: number
  height: number
  /** 0, 90, 180 or 270, clockwise. */
  rotation: number
  annotations: AnnotationRecord[]
  formFields: FormFieldRecord[]
  /** Names of the file's fields that the form designer took over. */
  designerFields?: string[]
}

/** The office identity of a document of an office library. */
export interface SharedLink {
  docId: string
  version: number
  office: string
  folder: string
  checkedOut: boolean
}

export type FitMode = 'width' | 'page'

export interface DocumentRecord {
  id: string
  name: string
  /** The file the document was read from or last saved to; null when it has none. */
  path: string | null
  /** The current PDF file; replaced as a whole by content changes, never changed in place. */
  data: Uint8Array
  pageCount: number
  currentPage: number
  zoom: number
  fitMode?: FitMode
  rotation: number
  isModified: boolean
  pages: PageRecord[]
  outline: OutlineItem[]
  isXfa: boolean
  xfaComputesValues?: boolean
  shared?: SharedLink
}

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
  text?: string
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

/** References (not copies) to a document's content before or after a change. */
export interface DocumentSnapshot {
  data: Uint8Array
  pages: PageRecord[]
  pageCount: number
  outline: OutlineItem[]
  currentPage: number
}

export interface HeldRefusal {
  name: string
  tick: number
  checkedOut?: boolean
}
