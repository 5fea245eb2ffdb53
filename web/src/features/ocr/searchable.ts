/**
 * A whole document made searchable from its bytes alone (batch processing):
 * pages that have no text are pictured, recognised and given the invisible
 * text layer; pages with text are left as they are.
 */
import { withPdfJs } from '../../document'
import { OcrStopped, ocrPageImage, type OcrPageResult } from './ocrService'
import { renderPageForOCR } from './pagePicture'
import { addOCRTextLayer } from './textLayer'

export interface SearchableResult {
  bytes: Uint8Array
  /** Pages sent to recognition. */
  recognised: number
  /** Pages passed over because they have text. */
  alreadyText: number
}

/**
 * `onProgress` hears the 0-based page about to be examined and the page
 * count; `shouldStop`, asked before each page, ends the run with
 * `OcrStopped` and nothing written.
 */
export async function addSearchableText(
  bytes: Uint8Array,
  languages: string[],
  onProgress?: (index: number, count: number) => void,
  shouldStop?: () => boolean,
): Promise<SearchableResult> {
  const results: OcrPageResult[] = []
  let alreadyText = 0
  await withPdfJs(bytes, async (pdf) => {
    for (let l = 1; l <= pdf.numPages; l++) {
      if (shouldStop?.()) throw new OcrStopped()
      onProgress?.(l - 1, pdf.numPages)
      const page = await pdf.getPage(l)
      try {
        const content = await page.getTextContent()
        const hasText = content.items.some((item) => 'str' in item && item.str.trim() !== '')
        if (hasText) {
          alreadyText++
          continue
        }
        const picture = await renderPageForOCR(page, ((page.rotate % 360) + 360) % 360)
        const result = await ocrPageImage(picture, languages)
        result.pageNumber = l
        results.push(result)
      } finally {
        page.cleanup()
      }
    }
  })
  if (shouldStop?.()) throw new OcrStopped()
  return {
    bytes: results.length ? await addOCRTextLayer(bytes, results) : bytes,
    recognised: results.length,
    alreadyText,
  }
}
