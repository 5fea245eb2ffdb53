/**
 * What a page's picture is drawn with besides the page itself: the text form
 * values on the records that the bytes do not hold yet (drawn at once from
 * pdf.js's annotation storage), and the program's own annotations, which the
 * picture leaves out because the annotation layer draws them from their
 * records. Both are kept per pdf.js document.
 */
import { computed } from 'vue'
import type { PDFDocumentProxy, PDFPageProxy } from '../pdfjs'
import { documentBytes } from '../document/arriving'
import type { DocumentRecord, PageRecord } from '../document/records'
import { ownAnnotationIdsOf } from '../document/standardAnnotations'
import {
  putTypedValues,
  typedTextValues,
  typedValuesKey,
  type TypedValues,
} from './typedFormValues'

export function usePageRenderInputs(record: () => DocumentRecord) {
  const pages = (): PageRecord[] => record().pages
  const typedValues = computed(() => typedTextValues(pages()))
  /** Changes exactly when the typed values do: a picture drawn for others is drawn again. */
  const typedKey = computed(() => typedValuesKey(typedValues.value))

  let typedHeld: { doc: PDFDocumentProxy; held: TypedValues } | null = null

  /** Puts the typed values of one page into its document's storage; true when it holds some. */
  async function putPageValues(pdfDoc: PDFDocumentProxy, page: PDFPageProxy): Promise<boolean> {
    if (typedHeld?.doc !== pdfDoc) typedHeld = { doc: pdfDoc, held: { ids: new Set() } }
    const values = typedValues.value
    if (values.size === 0 && typedHeld.held.ids.size === 0) return false
    return putTypedValues(
      await page.getAnnotations(),
      values,
      pdfDoc.annotationStorage,
      typedHeld.held,
    )
  }

  // The program's own annotations of the pdf.js document shown, by page
  // index; read once per document.
  let ownAnnotations: { doc: PDFDocumentProxy; ids: Promise<Map<number, string[]>> } | null = null

  function ownAnnotationsOf(pdfDoc: PDFDocumentProxy): Promise<Map<number, string[]>> {
    if (ownAnnotations?.doc !== pdfDoc) {
      const records = new Map(
        pages().map((p) => [p.originalPageIndex, p.annotations.map((a) => a.id)] as const),
      )
      // Without records there is nothing to look for (nor bytes still arriving to wait for).
      const none = ![...records.values()].some((list) => list.length > 0)
      const ids = none
        ? Promise.resolve(new Map<number, string[]>())
        : documentBytes(record())
            .then((bytes) => ownAnnotationIdsOf(bytes, records))
            .catch((err: unknown) => {
              console.warn(
                'PDFViewer: could not read the annotations the program draws itself',
                err,
              )
              return new Map<number, string[]>()
            })
      ownAnnotations = { doc: pdfDoc, ids }
    }
    return ownAnnotations.ids
  }

  /** Lets go of what was read for the document shown (the viewer is going). */
  function forget(): void {
    ownAnnotations = null
  }

  return { typedKey, putPageValues, ownAnnotationsOf, forget }
}
