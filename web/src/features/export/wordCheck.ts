/**
 * After a word processor's file is written: how many of the document's words
 * it kept. A converter that cuts words at line ends ("two decad now") or
 * leaves text out still writes a file; the person is told what was lost.
 */
import { eachPageText, pageLines, ReadCancelled, type ReadProgress } from '../text/pageText'

/** Above this share of lost words the finish message says so. */
export const WORD_LOSS_TOLD = 0.03
/** Fewer words than this are too few to judge. */
const WORDS_JUDGED = 20

const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" }

function decode(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#\d+|amp|lt|gt|quot|apos);/gi, (_, e: string) =>
    e[0] === '#'
      ? String.fromCodePoint(e[1] === 'x' || e[1] === 'X' ? parseInt(e.slice(2), 16) : +e.slice(1))
      : ENTITIES[e.toLowerCase()],
  )
}

/**
 * The text of a Word (word/document.xml) or OpenDocument (content.xml) file:
 * paragraphs, tabs and breaks apart by a space, the rest of the markup left out.
 */
export async function wordProcessorText(
  bytes: Uint8Array,
  format: 'docx' | 'odt',
): Promise<string> {
  const { default: JSZip } = await import('jszip')
  const zip = await JSZip.loadAsync(bytes)
  const part = zip.file(format === 'docx' ? 'word/document.xml' : 'content.xml')
  if (!part) return ''
  const xml = await part.async('string')
  if (format === 'docx') {
    const out: string[] = []
    const pieces = /<w:t(?:\s[^>]*)?>([^<]*)<\/w:t>|<w:(?:tab|br|cr)\b[^>]*\/>|<\/w:p>/g
    for (const m of xml.matchAll(pieces)) out.push(m[1] !== undefined ? decode(m[1]) : ' ')
    return out.join('')
  }
  return decode(
    xml
      .replace(/<text:s(?:\s+text:c="(\d+)")?\s*\/>/g, (_, c) => ' '.repeat(Math.max(1, +(c ?? 1))))
      .replace(/<text:(?:tab|line-break)\s*\/>|<\/text:(?:p|h)>/g, ' ')
      .replace(/<[^>]*>/g, ''),
  )
}

/** Lower-case words; a word hyphenated at a line end (or where a space follows) is one word. */
const wordsOf = (text: string) =>
  text
    .normalize('NFKC')
    .replace(/\u00ad/g, '')
    .replace(/(\p{L})-\s+(\p{Ll})/gu, '$1$2')
    .toLowerCase()
    .match(/[\p{L}\p{N}]+/gu) ?? []

/**
 * The share (0 to 1) of the source's words that the result does not hold,
 * each word counted as often as it comes; null when the source has too few
 * words to judge.
 */
export function wordLoss(source: string, result: string): number | null {
  const wanted = wordsOf(source)
  if (wanted.length < WORDS_JUDGED) return null
  const have = new Map<string, number>()
  for (const w of wordsOf(result)) have.set(w, (have.get(w) ?? 0) + 1)
  let kept = 0
  for (const w of wanted) {
    const n = have.get(w) ?? 0
    if (n > 0) {
      kept++
      have.set(w, n - 1)
    }
  }
  return 1 - kept / wanted.length
}

/** The PDF's words, page after page. */
export async function pdfText(bytes: Uint8Array, progress?: ReadProgress): Promise<string> {
  const pages: string[] = []
  await eachPageText(bytes, (_, items) => void pages.push(pageLines(items)), progress)
  return pages.join('\n')
}

/**
 * The whole per cent of the PDF's words the exported file lost, when that is
 * above WORD_LOSS_TOLD; else null (also when the file cannot be read back).
 */
export async function lostWordsPercent(
  pdf: Uint8Array,
  exported: Uint8Array,
  format: 'docx' | 'odt',
  progress?: ReadProgress,
): Promise<number | null> {
  try {
    const loss = wordLoss(await pdfText(pdf, progress), await wordProcessorText(exported, format))
    return loss !== null && loss > WORD_LOSS_TOLD ? Math.round(loss * 100) : null
  } catch (err) {
    if (err instanceof ReadCancelled) throw err
    console.warn('Could not compare the exported words:', err)
    return null
  }
}
