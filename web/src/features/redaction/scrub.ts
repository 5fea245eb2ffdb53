/**
 * What applying redactions removes besides the page content: the words under
 * the marks also stand wherever the program keeps text of its own (its
 * annotation records, the outline) and in the texts a document shows outside
 * its pages (the document information, page labels, link addresses, named
 * destinations). They are read from the page before it is burnt; records
 * lying over a mark go, and the words are taken out of the other records, the
 * outline titles and those texts.
 */
import { decodePDFRawStream, PDFName, PDFRawStream } from '../../document/pdfLib'
import type { PDFDocument } from 'pdf-lib'
import { ANNOTATIONS_MARKER, withPdfJs } from '../../document'
import { DESCRIPTIVE_INFO_KEYS, RECORDS_INFO_KEY } from '../../document/metadata'
import { documentTexts, type ShownText } from '../../document/documentTexts'
import type { AnnotationRecord, OutlineItem } from '../../document/records'
import { joinTextRuns, type PageTextRun, type RawItem } from '../text/pageText'
import { burntAreas, type MarksByPage, type ViewRect } from './applyRedactions'
import { matchRects, textsOf, type AnnotationText } from './redactionTargets'

const overlaps = (a: ViewRect, b: ViewRect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height

/**
 * The words (runs of non-space characters) the marks cover on the pages of
 * `bytes`: a word of the page's text is covered when the middle of its box
 * lies in a mark's black area; every word of a field or an annotation is when
 * its box meets one (applying removes it whole). Distinct, longest first.
 */
export async function wordsUnderMarks(bytes: Uint8Array, marks: MarksByPage): Promise<string[]> {
  const words = new Set<string>()
  await withPdfJs(bytes, async (doc) => {
    for (const [pageNumber, list] of marks) {
      if (list.length === 0 || pageNumber < 1 || pageNumber > doc.numPages) continue
      const areas = burntAreas(list)
      const page = await doc.getPage(pageNumber)
      try {
        const items = (await page.getTextContent()).items as RawItem[]
        const runs: PageTextRun[] = items
          .filter((i) => typeof i.str === 'string')
          .map((i) => ({
            str: i.str!,
            transform: i.transform ?? [1, 0, 0, 1, 0, 0],
            width: i.width || 0,
            height: i.height || 0,
            hasEOL: !!i.hasEOL,
          }))
        // What a field or an annotation under a mark shows or carries goes too.
        const annotations = (await page.getAnnotations().catch(() => [])) as AnnotationText[]
        for (const a of annotations) {
          if (a.subtype === 'Popup' || !Array.isArray(a.rect) || a.rect.length !== 4) continue
          const [x1, y1, x2, y2] = a.rect
          const box = {
            x: Math.min(x1, x2) - page.view[0],
            y: page.view[3] - Math.max(y1, y2),
            width: Math.abs(x2 - x1),
            height: Math.abs(y2 - y1),
          }
          if (!areas.some((area) => overlaps(area, box))) continue
          for (const t of textsOf(a)) for (const w of t.match(/\S+/g) ?? []) words.add(w)
        }
        const { text, runOf, charOf } = joinTextRuns(runs)
        for (const m of text.matchAll(/\S+/g)) {
          for (const r of matchRects(
            runs,
            runOf,
            charOf,
            m.index,
            m.index + m[0].length,
            page.view,
          )) {
            const cx = r.x + r.width / 2
            const cy = r.y + r.height / 2
            if (
              areas.some(
                (a) => cx >= a.x && cx <= a.x + a.width && cy >= a.y && cy <= a.y + a.height,
              )
            ) {
              words.add(m[0])
              break
            }
          }
        }
      } finally {
        page.cleanup()
      }
    }
  })
  return [...words].sort((a, b) => b.length - a.length)
}

/** A hidden word as a whole word of another text, letter case ignored. */
const wordExpression = (word: string) =>
  new RegExp(
    `(?<![\\p{L}\\p{N}])${word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}(?![\\p{L}\\p{N}])`,
    'giu',
  )

/** `text` without the hidden words (whole words, letter case ignored); white space left behind is tidied. */
export function withoutWords(text: string, words: readonly string[]): string {
  if (words.length === 0 || !text) return text
  let out = text
  for (const w of words) out = out.replace(wordExpression(w), '')
  return out === text ? text : out.replace(/[ \t]{2,}/g, ' ').trim()
}

/** Whether `text` holds any of the words as a whole word. */
export function holdsWords(text: string | undefined, words: readonly string[]): boolean {
  if (!text) return false
  return words.some((w) => wordExpression(w).test(text))
}

/**
 * The records kept beside the marks: on a page with marks, a record lying
 * over a mark goes; every record left loses the hidden words from its content,
 * comment and rich text.
 */
export function scrubRecords(
  others: ReadonlyMap<number, readonly AnnotationRecord[]>,
  marks: MarksByPage,
  words: readonly string[],
): Map<number, AnnotationRecord[]> {
  const out = new Map<number, AnnotationRecord[]>()
  for (const [pageNumber, records] of others) {
    const areas = burntAreas(marks.get(pageNumber) ?? [])
    const kept: AnnotationRecord[] = []
    for (const r of records) {
      const [box] = burntAreas([r])
      if (areas.some((a) => overlaps(a, box))) continue
      const scrubbed: AnnotationRecord = { ...r, content: withoutWords(r.content, words) }
      if (r.comment !== undefined) scrubbed.comment = withoutWords(r.comment, words)
      // A link whose address holds a word opens nothing any more.
      if (r.linkUrl && (holdsWords(r.linkUrl, words) || holdsWords(unescaped(r.linkUrl), words)))
        delete scrubbed.linkUrl
      if (r.richContent)
        scrubbed.richContent = r.richContent.map((run) => ({
          ...run,
          text: withoutWords(run.text, words),
        }))
      kept.push(scrubbed)
    }
    if (kept.length) out.set(pageNumber, kept)
  }
  return out
}

/** Outline titles holding a hidden word, in outline order. */
export function outlineTitlesHolding(
  outline: readonly OutlineItem[],
  words: readonly string[],
): string[] {
  const found: string[] = []
  const walk = (items: readonly OutlineItem[]) => {
    for (const item of items) {
      if (holdsWords(item.title, words)) found.push(item.title)
      walk(item.children)
    }
  }
  walk(outline)
  return found
}

/** The outline with the hidden words taken out of its titles. */
export function scrubOutline(
  outline: readonly OutlineItem[],
  words: readonly string[],
): OutlineItem[] {
  return outline.map((item) => ({
    ...item,
    title: withoutWords(item.title, words),
    children: scrubOutline(item.children, words),
  }))
}

/** The information entries a question names by their own label; others by their key. */
export const NAMED_INFO = DESCRIPTIVE_INFO_KEYS

/**
 * The texts of the XMP metadata's elements (not its markup, whose attributes
 * name tools and versions), when the catalog has a stream of it that reads.
 */
function xmpText(doc: PDFDocument): string | undefined {
  const stream = doc.catalog.lookup(PDFName.of('Metadata'))
  if (!(stream instanceof PDFRawStream)) return undefined
  try {
    const xml = new TextDecoder().decode(decodePDFRawStream(stream).decode())
    return xml
      .replace(/<[^>]*>/g, ' ')
      .replace(/&#x([0-9a-f]+);/gi, (_, h: string) => String.fromCodePoint(parseInt(h, 16)))
      .replace(/&#(\d+);/g, (_, d: string) => String.fromCodePoint(Number(d)))
      .replace(/&lt;/g, '<')
      .replace(/&gt;/g, '>')
      .replace(/&quot;/g, '"')
      .replace(/&apos;/g, "'")
      .replace(/&amp;/g, '&')
  } catch {
    return undefined
  }
}

/**
 * Whether the XMP metadata holds a hidden word: it repeats the information
 * entries (and may hold more, such as an author list the entries lack).
 */
export function xmpHolding(doc: PDFDocument, words: readonly string[]): boolean {
  return holdsWords(xmpText(doc), words)
}

/**
 * The texts outside the pages (information entries, page labels, link
 * addresses, named destinations: the one walk of `documentTexts`) holding a
 * hidden word. A link address is also read with its %-escapes decoded. The
 * program's records in the Keywords entry are not among them.
 */
export function shownTextsHolding(doc: PDFDocument, words: readonly string[]): ShownText[] {
  return documentTexts(doc).filter((place) => {
    if (place.kind === 'info' && (place.key === 'Keywords' || place.key === RECORDS_INFO_KEY))
      if (place.text.startsWith(`${ANNOTATIONS_MARKER}:`)) return false
    if (holdsWords(place.text, words)) return true
    return place.kind === 'linkAddress' && holdsWords(unescaped(place.text), words)
  })
}

function unescaped(address: string): string {
  try {
    return decodeURIComponent(address)
  } catch {
    return address
  }
}

/** The information entries holding a hidden word: [entry, its text]. Stored records are not among them. */
export function infoEntriesHolding(
  doc: PDFDocument,
  words: readonly string[],
): Array<[string, string]> {
  return shownTextsHolding(doc, words)
    .filter((place) => place.kind === 'info')
    .map((place) => [place.key, place.text])
}

/**
 * Takes the hidden words out of every text outside the pages that holds one:
 * an information entry or a page label loses the words, a link whose address
 * holds one loses its action and a destination named with one goes (its name
 * without the words could stand for another). Drops the XMP metadata, which
 * repeats the entries, when an entry or the XMP itself held a word.
 */
export function scrubInfo(doc: PDFDocument, words: readonly string[]): void {
  const places = shownTextsHolding(doc, words)
  // Last first: a destination taken out of its tree moves the ones after it.
  for (const place of [...places].reverse())
    place.replace(
      place.kind === 'info' || place.kind === 'pageLabel' ? withoutWords(place.text, words) : null,
    )
  if (places.some((p) => p.kind === 'info') || xmpHolding(doc, words))
    doc.catalog.delete(PDFName.of('Metadata'))
}
