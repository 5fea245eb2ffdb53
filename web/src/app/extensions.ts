/**
 * Where the features that come after the window hub plug into its document
 * flows: the viewer's text editing and XFA forms, the unapplied-redactions
 * check, the office save, and the images-to-PDF dialog. Each is optional;
 * without it the flow does what a document without that feature needs (there
 * is no text being edited, no redaction mark, no office document).
 */
import { reactive } from 'vue'
import type { DocumentRecord } from '../document/records'

export interface ViewerOperations {
  /** Commits the text annotation being edited into the store. */
  flushTextEditing?(): void
  /** The filled XFA form's bytes, or nothing when the viewer has none. */
  saveFilledXfa?(
    documentId: string,
  ): Promise<Uint8Array | null | undefined> | Uint8Array | null | undefined
}

export interface HubExtensions {
  /** True to go on saving; may offer to apply the document's redaction marks first. */
  checkRedactionsBeforeSave?(doc: DocumentRecord): Promise<boolean>
  /** Saves an office document's bytes to its office. */
  saveToOffice?(doc: DocumentRecord, bytes: Uint8Array): Promise<void>
  /** Saves a shared document through the office, reloading it from the saved bytes when asked. */
  saveSharedDocument?(doc: DocumentRecord, bytes: Uint8Array, reload: boolean): Promise<void>
  /** The office role of this computer ("editor" without an office session). */
  officeRole?(): string
  /** Shows an office notice by its catalogue key. */
  sayOffice?(key: string): void
}

export const hubExtensions: HubExtensions = {}

/**
 * The tools the viewer carries out on the page. The menu bar and the toolbar
 * show the others disabled, with the reason, until the feature that brings
 * them adds its names here (`registerViewerTool`). Reactive: a tool added
 * while the window is shown (the viewer's own hand, when a document opens)
 * is offered at once.
 */
export const viewerTools: ReadonlySet<string> = reactive(new Set<string>(['select']))

/** Offers `name` in the window from now on. */
export function registerViewerTool(name: string): void {
  ;(viewerTools as Set<string>).add(name)
}
