/** The page text module becomes the header's search. */
import { registerDocumentSearch } from '../../app/documentSearch'
import { searchPDF, shownResults } from './pageText'

export function registerTextSearch(): void {
  registerDocumentSearch(async (bytes, query, pages) =>
    shownResults(await searchPDF(bytes, query), pages),
  )
}
