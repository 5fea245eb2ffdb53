/**
 * The text search the header runs on the active document's bytes. The page
 * text module registers it; until one is registered the header shows no
 * search field.
 */
import { shallowRef } from 'vue'
import type { PageRecord } from '../document/records'
import type { SearchResult } from '../store/types'

/** How a running search reports, where it starts and what stops it. */
export interface DocumentSearchProgress {
  /** The document searched: what is read of its bytes may be kept under it. */
  documentId?: string
  /** The hits so far (as the answer names them), and how many of how many pages are read. */
  onUpdate?: (hits: SearchResult[], done: number, total: number) => void
  signal?: AbortSignal
}

/**
 * Searches the bytes; the results name the pages the user sees (`pages` ties
 * each shown page to its page of the bytes) and leave out pages not shown.
 * A stopped search rejects.
 */
export type DocumentSearch = (
  bytes: Uint8Array,
  query: string,
  pages: readonly Pick<PageRecord, 'pageNumber' | 'originalPageIndex'>[],
  progress?: DocumentSearchProgress,
) => Promise<SearchResult[]>

/** Whether the whole text of document `documentId`'s bytes is read and kept. */
export type DocumentTextRead = (documentId: string, bytes: Uint8Array) => boolean

const provider = shallowRef<DocumentSearch | null>(null)
let textRead: DocumentTextRead = () => false

export function registerDocumentSearch(
  search: DocumentSearch | null,
  read: DocumentTextRead = () => false,
): void {
  provider.value = search
  textRead = read
}

/** Whether a search of the document would read nothing more (so it may start at once). */
export function documentTextRead(documentId: string, bytes: Uint8Array): boolean {
  return textRead(documentId, bytes)
}

export function documentSearch(): DocumentSearch | null {
  return provider.value
}
