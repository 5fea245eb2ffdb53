/** The page text module becomes the header's search, keeping each document's text it has read. */
import { toRaw } from 'vue'
import { registerDocumentSearch } from '../../app/documentSearch'
import { useAppStore } from '../../store/app'
import type { SearchResult } from '../../store/types'
import { shownPageOf, shownResults } from './pageText'
import { documentText, keepDocumentTexts, searchPDF, type SearchProgress } from './searchIndex'

export function registerTextSearch(): void {
  registerDocumentSearch(async (bytes, query, pages, progress = {}) => {
    const { documentId, onUpdate, signal } = progress
    const reading: SearchProgress = { signal }
    // Read once: the store's page list is reactive, and long (50,000 records).
    const shown = shownPageOf(toRaw(pages))
    if (onUpdate)
      reading.onUpdate = (hits: SearchResult[], done, total) =>
        onUpdate(shownResults(hits, shown), done, total)
    if (documentId === undefined) return shownResults(await searchPDF(bytes, query, reading), shown)
    // What is kept of documents no longer open goes.
    keepDocumentTexts(new Set(useAppStore().documents.map((d) => d.id)))
    return shownResults(await documentText(documentId, bytes).search(query, reading), shown)
  })
}
