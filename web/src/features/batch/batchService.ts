/**
 * One action done to many PDF files on disk, one file after another, each
 * result written as a new file into the output folder (never replacing
 * anything there). It reads only the files it is given (from the user's file
 * dialog or the chosen folder's listing) and writes only into that folder.
 * Stop ends the run after the file in hand; a long file (recognition of many
 * pages, an office conversion) is also left between its pages, reported as
 * stopped, and nothing of it is written. A source that pdf.js cannot read, and
 * a PDF result that does not read back with the source's page count, fail
 * the file; nothing of it is written.
 */
import { withPdfJs } from '../../document'
import { readFileBytes } from '../../files/fileService'
import { compareFileNames } from '../../files/fileNames'
import { i18n } from '../../i18n'
import { compressPdf, convertToPdfa, writeBatchOutput, type PdfaLevel } from '../../ipc/commands'
import { errorText } from '../../shell/messages'
import { applyBatesNumbers, formatBatesLabel, type BatesSettings } from '../bates/batesService'
import { OcrStopped } from '../ocr/ocrService'
import { addSearchableText } from '../ocr/searchable'
import { redactDocument } from '../redaction/redactDocument'
import { getDocumentText, ReadCancelled, type ReadProgress } from '../text/pageText'

/** A page reader's steps that end the reading between pages once `stop` says so. */
function pageSteps(stop: () => boolean): ReadProgress {
  const controller = new AbortController()
  return {
    signal: controller.signal,
    onPage: () => {
      if (stop()) controller.abort()
    },
  }
}

export const BATCH_ACTIONS = [
  'docx',
  'odt',
  'xlsx',
  'ods',
  'txt',
  'compress',
  'ocr',
  'redact',
  'bates',
  'pdfa',
] as const
export type BatchAction = (typeof BATCH_ACTIONS)[number]

export const BATCH_OUTPUT_EXTENSIONS: Record<BatchAction, string> = {
  docx: 'docx',
  odt: 'odt',
  xlsx: 'xlsx',
  ods: 'ods',
  txt: 'txt',
  compress: 'pdf',
  ocr: 'pdf',
  redact: 'pdf',
  bates: 'pdf',
  pdfa: 'pdf',
}

export interface BatchFile {
  path: string
  name: string
}

export interface RedactRequest {
  kinds: string[]
  terms: string[]
  wholeWords: boolean
}

export interface BatchOptions {
  compressionPreset?: 'screen' | 'ebook' | 'printer' | 'prepress' | ''
  ocrLanguages?: string[]
  redact?: RedactRequest
  bates?: BatesSettings
  pdfaConformance?: PdfaLevel | ''
  onProgress?: (p: BatchProgress) => void
  shouldStop?: () => boolean
  read?: (path: string) => Promise<Uint8Array>
  write?: (folder: string, name: string, bytes: Uint8Array) => Promise<string>
  convert?: typeof convertForBatch
}

export interface BatchProgress {
  done: number
  total: number
  current: string
}

export type BatchDetail =
  | { kind: 'redact'; found: number; pagesWithoutText: number[] }
  | { kind: 'ocr'; recognised: number; alreadyText: number }
  | { kind: 'bates'; first: string; last: string }
  /** Compression made the file larger: the original's bytes were written. */
  | { kind: 'compress'; keptOriginal: true; compressedSize: number }

export type BatchResult =
  | { name: string; outputPath: string; bytesIn: number; bytesOut: number; detail?: BatchDetail }
  | { name: string; error: string; stopped?: boolean }

export interface CarryOver {
  nextBates: number
}

export interface Converted {
  bytes: Uint8Array
  detail?: BatchDetail
  nextBates?: number
}

/** The result's name: the source's without its last extension, then the action's. */
export function batchOutputName(name: string, action: BatchAction): string {
  const stem = name.replace(/\.[^./\\]+$/, '')
  return `${stem || name}.${BATCH_OUTPUT_EXTENSIONS[action]}`
}

/** The files by name, in the interface language's order (`compareFileNames`). */
export function sortByFileName(
  files: readonly BatchFile[],
  language: string = i18n.global.locale.value,
): BatchFile[] {
  return [...files].sort((a, b) => compareFileNames(a.name, b.name, language))
}

export function needsAttention(result: BatchResult): boolean {
  return (
    'detail' in result &&
    result.detail?.kind === 'redact' &&
    result.detail.pagesWithoutText.length > 0
  )
}

export function summariseBatch(results: readonly BatchResult[]): { done: number; failed: number } {
  const failed = results.filter((r) => 'error' in r).length
  return { done: results.length - failed, failed }
}

/**
 * The text of a file's failure: a file that needs a password or is no readable
 * PDF is told so in the interface's words, whichever reader found it out (the
 * PDF libraries' own texts mean nothing to the user); any other failure keeps
 * its text.
 */
export function batchErrorText(err: unknown): string {
  const { t } = i18n.global
  const name = (err as Error | null)?.name
  const text = errorText(err)
  if (name === 'PasswordException' || PDF_LIB_ENCRYPTED.test(text)) return t('batch.needsPassword')
  if (
    name === 'InvalidPDFException' ||
    name === 'MissingPDFException' ||
    PDF_LIB_UNREADABLE.test(text)
  )
    return t('batch.notReadable')
  // The back end's reader: its library's own words are not shown.
  if (BACK_END_UNREADABLE.test(text)) return t('batch.notReadable')
  return text
}

// pdf-lib's errors reach us as plain Errors (its classes extend Error the ES5
// way, so `instanceof` never holds): known by their texts.
const PDF_LIB_ENCRYPTED = /^Input document to `PDFDocument\.load` is encrypted/
const BACK_END_UNREADABLE = /^(Could not read the PDF|The PDF could not be read)\b/
const PDF_LIB_UNREADABLE =
  /^(Failed to parse PDF|Missing catalog|No PDF header found|Parser stalled)/

/** The number of pages pdf.js reads in the bytes; throws pdf.js's failure. */
function pageCount(bytes: Uint8Array): Promise<number> {
  return withPdfJs(bytes, async (doc) => doc.numPages)
}

/**
 * Fails unless a PDF result reads back with the source's page count: a
 * converter that was handed something it could not read may still answer a
 * file (Ghostscript writes a blank page for a truncated one).
 */
async function checkResult(bytes: Uint8Array, pages: number): Promise<void> {
  const read = await pageCount(bytes).catch(() => null)
  if (read !== pages)
    throw new Error(i18n.global.t('batch.resultUnreadable', { count: pages }, pages))
}

/** Converts one file's bytes; throws on failure. */
export async function convertForBatch(
  bytes: Uint8Array,
  action: BatchAction,
  options: BatchOptions,
  carry: CarryOver,
): Promise<Uint8Array | Converted> {
  const stop = () => options.shouldStop?.() ?? false
  const steps = { shouldStop: stop }
  switch (action) {
    case 'docx':
      return (await (await import('../export/pdfToOffice')).exportPdfToWord(bytes, steps)).bytes
    case 'odt':
      return (
        await (await import('../export/pdfToOffice')).exportPdfToOpenDocumentText(bytes, steps)
      ).bytes
    case 'xlsx':
      return (await import('../export/pdfToOffice')).exportPdfToExcel(bytes, steps)
    case 'ods':
      return (await import('../export/pdfToOffice')).exportPdfToOpenDocumentSpreadsheet(
        bytes,
        steps,
      )
    case 'compress': {
      const data = (await compressPdf(bytes, { preset: options.compressionPreset || 'ebook' })).data
      // As the single file's compressor does: a larger result is not kept.
      if (data.length < bytes.length) return data
      return {
        bytes,
        detail: { kind: 'compress', keptOriginal: true, compressedSize: data.length },
      }
    }
    case 'ocr': {
      const languages = options.ocrLanguages?.length ? options.ocrLanguages : ['eng']
      const r = await addSearchableText(bytes, languages, undefined, stop)
      return {
        bytes: r.bytes,
        detail: { kind: 'ocr', recognised: r.recognised, alreadyText: r.alreadyText },
      }
    }
    case 'bates': {
      if (!options.bates) throw new Error('No Bates numbering was set up.')
      const settings = { ...options.bates, start: carry.nextBates }
      const r = await applyBatesNumbers(bytes, settings)
      return {
        bytes: r.bytes,
        nextBates: r.lastNumber + 1,
        detail: {
          kind: 'bates',
          first: formatBatesLabel(settings, carry.nextBates),
          last: formatBatesLabel(settings, r.lastNumber),
        },
      }
    }
    case 'pdfa':
      return convertToPdfa(bytes, options.pdfaConformance || '2b')
    case 'redact': {
      const request = options.redact
      const terms = request?.terms.filter((t) => t.trim() !== '') ?? []
      if (!request || (request.kinds.length === 0 && terms.length === 0))
        throw new Error('Nothing was chosen to redact.')
      const r = await redactDocument(
        bytes,
        { kinds: request.kinds, terms, wholeWords: request.wholeWords },
        pageSteps(stop),
      )
      return {
        bytes: r.bytes,
        detail: {
          kind: 'redact',
          found: r.found,
          pagesWithoutText: r.pagesWithoutText.map((i) => i + 1),
        },
      }
    }
    case 'txt':
      return new TextEncoder().encode(await getDocumentText(bytes, pageSteps(stop)))
  }
}

/** Runs the action over the files in order; never fails as a whole. */
export async function runBatch(
  files: readonly BatchFile[],
  action: BatchAction,
  folder: string,
  options: BatchOptions,
): Promise<BatchResult[]> {
  const read = options.read ?? readFileBytes
  const write = options.write ?? writeBatchOutput
  const convert = options.convert ?? convertForBatch
  const carry: CarryOver = { nextBates: options.bates?.start ?? 1 }
  const results: BatchResult[] = []
  for (let i = 0; i < files.length; i++) {
    const file = files[i]
    if (options.shouldStop?.()) break
    options.onProgress?.({ done: i, total: files.length, current: file.name })
    try {
      const bytes = await read(file.path)
      // Every action starts from a source that reads as a PDF, with its page count.
      const pages = await pageCount(bytes)
      const answer = await convert(bytes, action, options, carry)
      const out = answer instanceof Uint8Array ? { bytes: answer } : answer
      if (BATCH_OUTPUT_EXTENSIONS[action] === 'pdf') await checkResult(out.bytes, pages)
      const outputPath = await write(folder, batchOutputName(file.name, action), out.bytes)
      if (out.nextBates !== undefined) carry.nextBates = out.nextBates
      results.push({
        name: file.name,
        outputPath,
        bytesIn: bytes.length,
        bytesOut: out.bytes.length,
        ...(out.detail ? { detail: out.detail } : {}),
      })
    } catch (err) {
      // A file left between its pages: nothing of it was written.
      const stopped =
        err instanceof OcrStopped ||
        err instanceof ReadCancelled ||
        (err as Error)?.name === 'ExportStopped'
      results.push({ name: file.name, error: stopped ? 'stopped' : batchErrorText(err), stopped })
      if (stopped) break
    }
  }
  options.onProgress?.({ done: results.length, total: files.length, current: '' })
  return results
}
