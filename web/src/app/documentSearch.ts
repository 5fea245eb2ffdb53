/**
 * The text search the header runs on the active document's bytes. The page
 * text module registers it; until one is registered the header shows no
 * search field.
 */
import { shallowRef } from 'vue'
import type { SearchResult } from '../store/types'

export type DocumentSearch = (bytes: Uint8Array, query: string) => Promise<SearchResult[]>

const provider = shallowRef<DocumentSearch | null>(null)

export function registerDocumentSearch(search: DocumentSearch | null): void {
  provider.value = search
}

export function documentSearch(): DocumentSearch | null {
  return provider.value
}
