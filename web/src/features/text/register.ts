/**
 * The page text module becomes the header's search, keeping each document's
 * text it has read; hits found in the file's text (fileText.ts) are placed
 * from pdf.js's text of their page when the user steps to them.
 */
import { toRaw, watch } from 'vue'
import { registerDocumentSearch } from '../../app/documentSearch'
import { isIpcAvailable } from '../../ipc'
import { useAppStore } from '../../store/app'
import type { SearchResult } from '../../store/types'
import { backEndFileText, readsFileText, withPlacedPage } from './fileText'
import { shownPageOf, shownResults } from './pageText'
import {
  documentText,
  keepDocumentTexts,
  keptDocumentText,
  searchPDF,
  type SearchProgress,
} from './searchIndex'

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
    const store = useAppStore()
    placeSteppedHits()
    // What is kept of documents no longer open goes.
    keepDocumentTexts(new Set(store.documents.map((d) => d.id)))
    const doc = store.documents.find((d) => d.id === documentId)
    if (doc && readsFileText(toRaw(doc), isIpcAvailable()))
      reading.fileText = backEndFileText(doc.pageCount)
    return shownResults(await documentText(documentId, bytes).search(query, reading), shown)
  }, textKept)
}

/** Every page's text of these bytes is kept: a search reads nothing. */
function textKept(documentId: string, bytes: Uint8Array): boolean {
  const kept = keptDocumentText(documentId)
  return !!kept && kept.bytes === bytes && kept.total >= 0 && kept.keptPages >= kept.total
}

/**
 * When the current hit is one found in the file's text, its page's hits are
 * placed from pdf.js's text of that page (withPlacedPage), and the step goes
 * on past a page where pdf.js finds none.
 */
let placingHits = false
function placeSteppedHits(): void {
  // Started with the first search (the store is ready by then), once.
  if (placingHits) return
  placingHits = true
  const store = useAppStore()
  let before: readonly SearchResult[] | null = null
  let beforeIndex = -1
  let placing = ''
  watch(
    () => [store.searchResults, store.currentSearchIndex] as const,
    ([results, index]) => {
      const n = results.length
      const back = results === before && n > 1 && index === (beforeIndex - 1 + n) % n
      before = results
      beforeIndex = index
      const hit = results[index]
      const doc = store.activeDocument
      if (!hit?.unplaced || !doc || hit.originalPageIndex === undefined) return
      const pageIndex = hit.originalPageIndex
      const query = store.searchQuery
      const key = `${doc.id} ${pageIndex} ${query}`
      if (placing === key) return
      placing = key
      void Promise.resolve()
        .then(() => documentText(doc.id, toRaw(doc).data).place(pageIndex, query))
        .then((placed) => {
          if (store.searchQuery !== query || store.activeDocument?.id !== doc.id) return
          const now = store.searchResults
          if (!now.some((r) => r.unplaced && r.originalPageIndex === pageIndex)) return
          const next = withPlacedPage(
            now,
            store.currentSearchIndex,
            pageIndex,
            shownResults(placed, shownPageOf(toRaw(doc).pages)),
            back ? -1 : 1,
          )
          const page = now[store.currentSearchIndex]?.pageNumber
          store.setSearchResults(next.results)
          store.setCurrentSearchIndex(next.current)
          const to = next.results[next.current]
          if (to && to.pageNumber !== page) store.setCurrentPage(doc.id, to.pageNumber)
        })
        .catch((err) => console.error('Search error:', err))
        .finally(() => {
          if (placing === key) placing = ''
        })
    },
  )
}
