/**
 * The text search the header runs on the active document's bytes. The page
 * text module registers it; until one is registered the header shows no
 * search field.
 */
import { shallowRef } from 'vue'
import type { PageRecord } from '../document/records'
import type { SearchResult } from '../store/types'

/**
 * Searches the bytes; the results name the pages the user sees (`pages` ties
 * each shown page to its page of the bytes) and leave out pages not shown.
 */
export type DocumentSearch = (
  bytes: Uint8Array,
  query: string,
  pages: readonly Pick<PageRecord, 'pageNumber' | 'originalPageIndex'>[],
) => Promise<SearchResult[]>

const provider = shallowRef<DocumentSearch | null>(null)

export function registerDocumentSearch(search: DocumentSearch | null): void {
  provider.value = search
}

export function documentSearch(): DocumentSearch | null {
  return provider.value
}
