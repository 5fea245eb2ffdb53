/**
 * Redaction without review, for batch processing: finds the request's hits,
 * marks each rectangle and burns the marked pages in one pass, taking the
 * hidden words out of the program's records and the document information as
 * applying in the window does.
 */
import { completeOutline, loadPDFDocument, loadPdfDocument, savePDF } from '../../document'
import type { MatchRequest, ReadProgress } from '../text/pageText'
import { applyRedactions, splitRedactionMarks, type MarkBox } from './applyRedactions'
import { findRedactionTargets } from './redactionTargets'
import { scrubInfo, scrubOutline, scrubRecords, wordsUnderMarks } from './scrub'

export interface RedactedDocument {
  /** The redacted document, or the input bytes when nothing was found. */
  bytes: Uint8Array
  found: number
  /** 0-based indexes of the pages without text, ascending. */
  pagesWithoutText: number[]
}

export async function redactDocument(
  bytes: Uint8Array,
  request: MatchRequest,
  progress?: ReadProgress,
): Promise<RedactedDocument> {
  const { hits, pagesWithoutText } = await findRedactionTargets(bytes, request, progress)
  if (hits.length === 0) return { bytes, found: 0, pagesWithoutText }
  const marks = new Map<number, MarkBox[]>()
  const fields = new Set<string>()
  for (const hit of hits) {
    if (hit.field !== undefined) {
      fields.add(hit.field)
      continue
    }
    const list = marks.get(hit.pageIndex + 1) ?? []
    list.push(...hit.rects)
    marks.set(hit.pageIndex + 1, list)
  }
  const words = await wordsUnderMarks(bytes, marks)
  const doc = await loadPDFDocument(bytes, 'redacted.pdf')
  const { others } = splitRedactionMarks(doc)
  const saved = await savePDF(
    bytes,
    doc.pages,
    scrubRecords(others, marks, words),
    scrubOutline(await completeOutline(doc.outline), words),
  )
  const rebuilt = await loadPdfDocument(await applyRedactions(saved, marks, [...fields]), {
    updateMetadata: false,
  })
  scrubInfo(rebuilt, words)
  return { bytes: await rebuilt.save(), found: hits.length, pagesWithoutText }
}
