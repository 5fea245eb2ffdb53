/**
 * What a page's picture leaves out besides the page itself: the program's own
 * annotations, which the annotation layer draws from their records. Read once
 * per pdf.js document.
 */
import type { PDFDocumentProxy } from '../pdfjs'
import { documentBytes } from '../document/arriving'
import type { DocumentRecord, PageRecord } from '../document/records'
import { ownAnnotationIdsOf } from '../document/standardAnnotations'

export function usePageRenderInputs(record: () => DocumentRecord) {
  const pages = (): PageRecord[] => record().pages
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

  return { ownAnnotationsOf, forget }
}
