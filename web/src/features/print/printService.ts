/**
 * Printing's plain parts: the page choice of the print dialog, and the
 * printable copy of chosen pages (annotations and form values drawn in).
 */
import { saveFlattenedPDF } from '../pages/flatten'
import type { DocumentRecord, PageRecord } from '../../document/records'
import { annotationsByPage } from '../../store/app'

export const MAX_COPIES = 999

/** The copies asked for as a whole number from 1 to 999 (1 for what does not read). */
export function copiesToPrint(value: unknown): number {
  const n = Math.floor(Number(value))
  return Number.isFinite(n) && n >= 1 ? Math.min(MAX_COPIES, n) : 1
}

/** The catalogue key of the "no printers" hint for the system named by `navigator.platform`. */
export function noPrinterHintKey(platform: string): string {
  if (/^Win/i.test(platform)) return 'printModal.noPrinterHintWindows'
  if (/^Mac/i.test(platform)) return 'printModal.noPrinterHintMac'
  return 'printModal.noPrinterHintLinux'
}

/** The pages a text such as "1-3, 5" chooses of n, ascending, without repeats. */
export function parsePageSelection(text: string, n: number): number[] {
  const chosen = new Set<number>()
  const whole = (s: string | undefined) => {
    const m = /^\s*(\d+)/.exec(s ?? '')
    return m ? Number(m[1]) : NaN
  }
  for (const raw of text.split(',')) {
    const part = raw.trim()
    if (!part) continue
    if (part.includes('-')) {
      const [a, b] = part.split('-')
      const first = whole(a)
      const last = whole(b)
      if (Number.isNaN(first) || Number.isNaN(last)) continue
      for (let p = Math.max(1, first); p <= Math.min(n, last); p++) chosen.add(p)
    } else {
      const p = whole(part)
      if (p >= 1 && p <= n) chosen.add(p)
    }
  }
  return [...chosen].sort((x, y) => x - y)
}

/** The preview line's catalogue key and values for the chosen pages. */
export function pagePreview(
  pages: number[],
  pageCount: number,
): { key: string; params?: Record<string, unknown> } {
  if (pages.length === 0) return { key: 'printModal.noPagesSelected' }
  if (pages.length === pageCount)
    return { key: 'printModal.allPagesPreview', params: { count: pageCount } }
  if (pages.length === 1) return { key: 'printModal.singlePagePreview', params: { page: pages[0] } }
  if (pages.length <= 5)
    return { key: 'printModal.pagesListPreview', params: { pages: pages.join(', ') } }
  return { key: 'printModal.pagesCountSelected', params: { count: pages.length } }
}

/** The page records at the 1-based positions (all of them for 1 … n or none). */
export function pagesAt(doc: DocumentRecord, numbers: number[]): PageRecord[] {
  const all = doc.pages
  if (
    numbers.length === 0 ||
    (numbers.length === all.length && numbers.every((n, i) => n === i + 1))
  )
    return [...all]
  return numbers.map((n) => all[n - 1]).filter((p): p is PageRecord => !!p)
}

/**
 * How the printable copy of some pages is made: the pages in the given order
 * with their annotations and form values drawn in, as vector content or, with
 * `asImage` (the print-as-images preference), as page pictures. Redaction
 * marks still there were not applied (applying takes them away): they print
 * as outlines, so that no page looks redacted over words still in the copy.
 */
export type PrintableCopyMaker = (
  doc: DocumentRecord,
  pages: PageRecord[],
  asImage: boolean,
) => Promise<Uint8Array>

export const flattenedCopy: PrintableCopyMaker = (doc, pages, asImage) =>
  saveFlattenedPDF(doc.data, pages, annotationsByPage(doc), {
    asImage,
    outlineRedactionMarks: true,
  })
