/**
 * Where the features plug into the window hub's document flows: the Open
 * dialog and opening a large file in parts, the notice after sanitising, the
 * viewer's text editing and XFA forms, the unapplied-redactions check, the
 * office save. Each is optional; without it the flow does what a window
 * without that feature needs (no dialog to show, no notice, no text being
 * edited, no redaction mark, no office document).
 */
import type { DocumentRecord } from '../document/records'
import type { DocumentInParts, Sanitized } from '../ipc/commands'
import type { PdfJsDocument } from '../pdfjs'

/** The Open dialog's file, sorted: a document (its bytes, or a large file in parts) or a picture. */
export type ChosenToOpen =
  | { kind: 'document'; data: Uint8Array | DocumentInParts; name: string; path: string }
  | { kind: 'picture'; data: Uint8Array; name: string; path: string }

/** What the hub gives an opening in parts. */
export interface InPartsHooks {
  /** The error for a file that is no PDF. */
  notPdf: () => Error
  /** Shows the record (adds it to the open documents). */
  show: (record: DocumentRecord) => void
  /** Says that the record's bytes could not be read, and closes it (not for a record closed meanwhile). */
  readFailed: (record: DocumentRecord, err: unknown) => void
  /** Draws page 1 of the document once parsed, beside the checks (see the flows' `drawFirstPage`). */
  drawFirstPage?: (doc: PdfJsDocument) => Promise<void> | void
}

type Translate = (key: string, values?: Record<string, unknown>) => string

export interface ViewerOperations {
  /** Deletes the selected marks or annotation; false when nothing is selected. */
  deleteSelection?(): boolean
  /** Commits the text annotation being edited into the store. */
  flushTextEditing?(): void
  /** Sets one run of page text again with a cover and a text mark (find and replace). */
  replaceTextRun?(run: {
    pageNumber: number
    originalPageIndex?: number
    rect: { x: number; y: number; width: number; height: number }
    text: string
    fontSize: number
    fontName: string
  }): Promise<void>
  /** The filled XFA form's bytes, or nothing when the viewer has none. */
  saveFilledXfa?(
    documentId: string,
  ): Promise<Uint8Array | null | undefined> | Uint8Array | null | undefined
  /**
   * A printable PDF of the XFA form's laid-out pages at these indexes in the
   * bytes (all when none), or null; `cancelled` is asked between pages.
   */
  printableXfa?(
    documentId: string,
    pageIndexes?: number[],
    cancelled?: () => boolean,
    progress?: (done: number, total: number) => void,
  ): Promise<Uint8Array | null>
}

export interface HubExtensions {
  /** Shows the Open dialog; the chosen file, sorted, or null when cancelled. */
  chooseFileToOpen?(): Promise<ChosenToOpen | null>
  /**
   * Opens a large file by ranges. Answers its whole bytes when the hub must
   * open them as any other bytes, or null when the record was shown (or the
   * opening ended) here.
   */
  openInParts?(
    parts: DocumentInParts,
    name: string,
    path: string | null,
    hooks: InPartsHooks,
  ): Promise<Uint8Array | null>
  /** What a sanitised copy still holds, in a sentence for the user; null when nothing. */
  sanitizeNotice?(result: Pick<Sanitized, 'remaining' | 'unchecked'>, t: Translate): string | null
  /** True to go on saving; may offer to apply the document's redaction marks first. */
  checkRedactionsBeforeSave?(doc: DocumentRecord, purpose?: 'save' | 'print'): Promise<boolean>
  /**
   * Brings the crash-recovery copies in line with the documents as they are
   * now: a saved document's copy goes, a changed one's is written again.
   */
  syncRecoveryNow?(): Promise<void>
  /** Saves an office document's bytes to its office. */
  saveToOffice?(doc: DocumentRecord, bytes: Uint8Array): Promise<void>
  /** Saves a shared document through the office, reloading it from the saved bytes when asked. */
  saveSharedDocument?(doc: DocumentRecord, bytes: Uint8Array, reload: boolean): Promise<void>
  /** The office role of this computer ("editor" without an office session). */
  officeRole?(): string
  /** Shows an office notice by its catalogue key. */
  sayOffice?(key: string): void
  /**
   * Holds one markup item (an annotation, a field) of a live office document
   * for this user, or releases the held one (null); false when refused.
   */
  holdOfficeItem?(documentId: string, item: string | null): Promise<boolean>
  /** Writes a shared document's bytes again without the office taking it as an edit. */
  rewriteSharedQuietly?(documentId: string, write: () => void): Promise<void> | void
  /** Opens a link's address, asking the user first (the viewer's links and XFA forms). */
  openLink?(url: string): void
}

export const hubExtensions: HubExtensions = {}

// The viewer's contribution points (its tools, page layers, overlays, menu
// entries and keys) are in viewerContributions.ts.
export { registerViewerTool, viewerTools } from './viewerContributions'
