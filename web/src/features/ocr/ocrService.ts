/**
 * Text recognition: the languages offered, the engine's availability and
 * installed languages, and the recognition of page pictures by the back end
 * (`run_ocr`). Pages are recognised strictly one after another.
 */
import * as commands from '../../ipc/commands'
import type { OcrReply } from '../../ipc/commands'

export interface OcrLanguage {
  code: string
  name: string
}

/** The engine's language codes offered, in display order. */
export const OCR_LANGUAGES: readonly OcrLanguage[] = [
  { code: 'eng', name: 'English' },
  { code: 'fra', name: 'French' },
  { code: 'deu', name: 'German' },
  { code: 'spa', name: 'Spanish' },
  { code: 'ita', name: 'Italian' },
  { code: 'por', name: 'Portuguese' },
  { code: 'nld', name: 'Dutch' },
  { code: 'pol', name: 'Polish' },
  { code: 'rus', name: 'Russian' },
  { code: 'jpn', name: 'Japanese' },
  { code: 'chi_sim', name: 'Chinese (Simplified)' },
  { code: 'chi_tra', name: 'Chinese (Traditional)' },
  { code: 'kor', name: 'Korean' },
  { code: 'ara', name: 'Arabic' },
  { code: 'hin', name: 'Hindi' },
]

/** A page picture handed to recognition. */
export interface OcrPagePicture {
  /** The PNG as a data URL. */
  dataUrl: string
  /** The page's displayed size at the rendering scale, in pixels (may be fractional). */
  width: number
  height: number
}

/** A box in picture pixels, origin at the top left, y downward. */
export interface OcrBox {
  x0: number
  y0: number
  x1: number
  y1: number
}

export interface OcrWord {
  text: string
  bbox: OcrBox
}

export interface OcrLine {
  text: string
  bbox: OcrBox
  words: OcrWord[]
}

export interface OcrParagraph {
  text: string
  bbox: OcrBox
  lines: OcrLine[]
}

/** One recognised page. */
export interface OcrPageResult {
  /** 1-based; 0 until the caller sets it. */
  pageNumber: number
  confidence: number
  words: OcrWord[]
  paragraphs: OcrParagraph[]
  /** The picture's size as it was sent to recognition. */
  canvasWidth: number
  canvasHeight: number
}

export interface OcrProgress {
  /** Where the run is: starting, at a page, or complete (for the catalogue's status texts). */
  phase: 'start' | 'page' | 'done'
  /** The page in hand (its number in the document); 0 outside a page. */
  pageNumber: number
  status: string
  progress: number
  currentPage: number
  totalPages: number
}

/** Whether the recognition engine is installed; false when asking fails. */
export async function isOcrAvailable(): Promise<boolean> {
  try {
    return (await commands.isOcrAvailable()) === true
  } catch {
    return false
  }
}

/** The engine's installed language codes as it answers them; empty when asking fails. */
export async function listAvailableOcrLanguages(): Promise<string[]> {
  try {
    const list = await commands.listOcrLanguages()
    return Array.isArray(list) ? list.filter((c): c is string => typeof c === 'string') : []
  } catch {
    return []
  }
}

/**
 * The languages of `wanted` that the engine answered as installed, in their
 * order. The engine is never given a code it did not list (a code is a file
 * name to it); an empty answer (the query failed) keeps the offered codes only.
 */
export function installedLanguages(
  wanted: readonly string[],
  installed: readonly string[],
): string[] {
  const offered = new Set(OCR_LANGUAGES.map((l) => l.code))
  const known = installed.length ? new Set(installed) : offered
  return wanted.filter((code) => known.has(code))
}

function box(b: { x0: number; y0: number; x1: number; y1: number }): OcrBox {
  return { x0: b.x0, y0: b.y0, x1: b.x1, y1: b.y1 }
}

/** Shapes the back end's answer into a page result (`pageNumber` 0). */
export function toOcrPageResult(r: OcrReply): OcrPageResult {
  const words: OcrWord[] = []
  const paragraphs: OcrParagraph[] = (r.paragraphs ?? []).map((p) => ({
    text: p.text,
    bbox: box(p),
    lines: (p.lines ?? []).map((l) => {
      const lineWords = (l.words ?? []).map((w) => ({ text: w.text, bbox: box(w) }))
      words.push(...lineWords)
      return { text: l.text, bbox: box(l), words: lineWords }
    }),
  }))
  return {
    pageNumber: 0,
    confidence: r.confidence,
    words,
    paragraphs,
    canvasWidth: r.image_width,
    canvasHeight: r.image_height,
  }
}

/** The PNG's bytes of a data URL (the Base64 after its first comma). */
export function dataUrlBytes(dataUrl: string): Uint8Array {
  const comma = dataUrl.indexOf(',')
  const text = comma >= 0 ? dataUrl.slice(comma + 1) : dataUrl
  const raw = atob(text)
  const out = new Uint8Array(raw.length)
  for (let i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i)
  return out
}

/** Recognises one page picture. Failures of the engine reach the caller. */
export async function ocrPageImage(
  picture: OcrPagePicture,
  languages: string[] = ['eng'],
): Promise<OcrPageResult> {
  const answer = await commands.runOcr(
    dataUrlBytes(picture.dataUrl),
    Math.round(picture.width),
    Math.round(picture.height),
    languages,
  )
  return toOcrPageResult(answer)
}

/** Raised when a run was stopped between pages. */
export class OcrStopped extends Error {
  constructor() {
    super('The recognition was stopped')
    this.name = 'OcrStopped'
  }
}

export interface OcrPagesOptions {
  languages?: string[]
  pageNumbers: number[]
  onProgress?: (p: OcrProgress) => void
  /** Asked before each page; true ends the run with `OcrStopped`, answering nothing. */
  shouldStop?: () => boolean
}

/**
 * Recognises the pages in the given order. `getPicture` answers a page's
 * picture or nothing (the page is then passed over). The progress reports
 * give the page's position in the run, not its number in the document.
 */
export async function ocrPages(
  getPicture: (pageNumber: number) => Promise<OcrPagePicture | null | undefined>,
  options: OcrPagesOptions,
): Promise<OcrPageResult[]> {
  const languages = options.languages ?? ['eng']
  const pages = options.pageNumbers
  const total = pages.length
  const report = options.onProgress ?? (() => {})
  const stop = options.shouldStop ?? (() => false)
  report({
    phase: 'start',
    pageNumber: 0,
    status: 'Starting OCR...',
    progress: 0,
    currentPage: 0,
    totalPages: total,
  })
  const results: OcrPageResult[] = []
  for (let i = 0; i < total; i++) {
    if (stop()) throw new OcrStopped()
    const n = pages[i]
    const picture = await getPicture(n)
    if (stop()) throw new OcrStopped()
    if (!picture) continue
    // Told once the page's picture is in hand: what runs now is its recognition.
    report({
      phase: 'page',
      pageNumber: n,
      status: `Processing page ${n}...`,
      progress: (i / total) * 100,
      currentPage: i + 1,
      totalPages: total,
    })
    const result = await ocrPageImage(picture, languages)
    result.pageNumber = n
    results.push(result)
  }
  if (stop()) throw new OcrStopped()
  report({
    phase: 'done',
    pageNumber: 0,
    status: 'OCR complete',
    progress: 100,
    currentPage: total,
    totalPages: total,
  })
  return results
}
