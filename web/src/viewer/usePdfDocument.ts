/**
 * The pdf.js document a viewer shows, opened for one content at a time (keyed
 * by what it was opened from, `contentKeyOf`: the bytes, or bytes still
 * arriving), lent to the page sidebar once the page in view is drawn, and
 * closed with the viewer.
 */
import {
  closePdfJs,
  hidePdfJs,
  noteOpenedPdfJs,
  showPdfJs,
  takeKeptPdfJs,
  type PDFDocumentProxy,
} from '../pdfjs'
import { contentKeyOf, openContent } from '../document/arriving'
import type { DocumentRecord } from '../document/records'

export function usePdfDocument(record: () => DocumentRecord, destroyed: () => boolean) {
  let pdf: PDFDocumentProxy | null = null
  let pdfBytes: object | null = null
  let opening: Promise<PDFDocumentProxy> | null = null
  let openingBytes: object | null = null

  /** The document of the record's content now, opened once. */
  async function ensure(): Promise<PDFDocumentProxy> {
    const bytes = contentKeyOf(record())
    if (pdf && pdfBytes === bytes) return pdf
    if (opening && openingBytes === bytes) return opening
    if (pdf) {
      const old = pdf
      pdf = null
      pdfBytes = null
      hidePdfJs(old)
      void closePdfJs(old)
    }
    // The document core has usually just read these bytes: take its pdf.js
    // document (pages read already) instead of parsing a second copy.
    const kept = takeKeptPdfJs(bytes)
    const task = kept ? Promise.resolve(kept) : openContent(record(), bytes)
    opening = task
    openingBytes = bytes
    let result: PDFDocumentProxy
    try {
      result = await task
    } finally {
      if (opening === task) {
        opening = null
        openingBytes = null
      }
    }
    if (destroyed()) {
      void closePdfJs(result)
      throw new Error('The viewer was closed')
    }
    if (contentKeyOf(record()) !== bytes) {
      // Newer bytes arrived while this opening ran: keep only the latest.
      void closePdfJs(result)
      return ensure()
    }
    pdf = result
    pdfBytes = bytes
    noteOpenedPdfJs(bytes, result)
    return result
  }

  /**
   * Lends the open document to the page sidebar, which draws its thumbnails
   * from it; once the page in view is drawn, so that they do not hold it up.
   */
  function lend(): void {
    if (pdf && pdfBytes) showPdfJs(pdfBytes, pdf)
  }

  /** Closes the document (the viewer is going). */
  function close(): void {
    if (pdf) {
      hidePdfJs(pdf)
      void closePdfJs(pdf)
    }
    pdf = null
  }

  return {
    ensure,
    lend,
    close,
    /** The document open now, if any. */
    current: () => pdf,
    /** The opening under way, if any. */
    opening: () => opening,
  }
}
