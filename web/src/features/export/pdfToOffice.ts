/**
 * A PDF as an office document, loaded on first use. Word-processing documents
 * go to the back end's converter (an installed word processor keeps the
 * layout); when none is installed the text is rebuilt here from the pages' positioned
 * text (lines, columns, paragraphs, headings, centring, bold, italic, sizes),
 * and a converter that is there but fails fails the export with its reason.
 * Spreadsheets are always built here: a sheet per page, text rows as rows,
 * positions clustered into columns. `onPage` hears each page read, and
 * `shouldStop` ends a long document between pages.
 */
import { withPdfJs, type PdfJsPage } from '../../pdfjs'
import { resolveFontFace } from '../../document/fontFaces'
import {
  cancelExternalWork,
  convertPdfToDocument,
  listenWorkProgress,
  newWorkId,
  WORK_CANCELLED,
} from '../../ipc/commands'
import { IPC_UNAVAILABLE } from '../../ipc'
import {
  buildDocx,
  buildOds,
  buildOdt,
  type OfficeParagraph,
  type OfficeRun,
  type OfficeTextModel,
  type SheetPlan,
} from './officePackages'

export { buildDocx, buildOdt }

/**
 * A stage of the back end's converter. Through LibreOffice to Word: "import"
 * (LibreOffice reads the PDF), "pages" (page `done` of `total` laid out),
 * "export" (LibreOffice writes the document); any other converter: "convert".
 * Only "pages" is counted (0 of 0 for the others).
 */
export interface ConverterStep {
  stage: string
  done: number
  total: number
}

export interface PageSteps {
  onPage?: (done: number, total: number) => void
  shouldStop?: () => boolean
  /** Hears when the back end's converter starts (true) and ends (false). */
  onConverter?: (running: boolean) => void
  /** Hears each stage of the back end's converter as it tells them. */
  onConverterStep?: (step: ConverterStep) => void
  /** Stops the export when aborted; the back end's converter is then stopped at once. */
  signal?: AbortSignal
}

export class ExportStopped extends Error {
  constructor() {
    super('The export was stopped')
    this.name = 'ExportStopped'
  }
}

export interface LayoutPiece {
  str: string
  x: number
  y: number
  width: number
  size: number
  bold: boolean
  italic: boolean
  generic: 'serif' | 'sans-serif' | 'monospace'
}

interface TextItemLike {
  str: string
  transform: number[]
  width?: number
  height?: number
  fontName?: string
}

async function eachPage(
  bytes: Uint8Array,
  steps: PageSteps,
  read: (page: PdfJsPage, n: number) => Promise<void>,
): Promise<void> {
  await withPdfJs(bytes, async (pdf) => {
    for (let n = 1; n <= pdf.numPages; n++) {
      if (steps.shouldStop?.()) throw new ExportStopped()
      const page = await pdf.getPage(n)
      try {
        await read(page, n)
      } finally {
        page.cleanup()
      }
      steps.onPage?.(n, pdf.numPages)
    }
  })
}

const halfPoint = (n: number) => Math.round(n * 2) / 2

/** The positioned upright text of every page, with the page's width. */
export async function extractTextLayout(
  bytes: Uint8Array,
  steps: PageSteps = {},
): Promise<Array<{ pieces: LayoutPiece[]; width: number }>> {
  const pages: Array<{ pieces: LayoutPiece[]; width: number }> = []
  await eachPage(bytes, steps, async (page) => {
    const viewport = page.getViewport({ scale: 1, rotation: 0 })
    const content = await page.getTextContent()
    await page.getOperatorList().catch(() => null)
    const styles = content.styles as Record<string, { fontFamily?: string }>
    const faces = new Map<string, ReturnType<typeof resolveFontFace>>()
    const left = (page.view?.[0] as number) ?? 0
    const pieces: LayoutPiece[] = []
    for (const raw of content.items as unknown[]) {
      const item = raw as TextItemLike
      if (typeof item.str !== 'string' || item.str === '') continue
      const [a, b, c, d, e, f] = item.transform
      if (!(a > 0) || Math.abs(b) > 0.01 * a) continue
      const fontKey = item.fontName ?? ''
      let face = faces.get(fontKey)
      if (!face) {
        let name: string | null = null
        let bold: boolean | null = null
        let italic: boolean | null = null
        try {
          const objs = (
            page as unknown as { commonObjs: { has(k: string): boolean; get(k: string): any } }
          ).commonObjs
          if (fontKey && objs.has(fontKey)) {
            const font = objs.get(fontKey)
            name = font?.name ?? null
            bold = !!(font?.bold || font?.black)
            italic = !!font?.italic
          }
        } catch {
          // Styled from the hint alone.
        }
        face = resolveFontFace(name, styles[fontKey]?.fontFamily ?? null, bold, italic)
        faces.set(fontKey, face)
      }
      pieces.push({
        str: item.str,
        x: e - left,
        y: f,
        width: item.width ?? 0,
        size: item.height || Math.sqrt(c * c + d * d) || 10,
        bold: face.bold,
        italic: face.italic,
        generic: face.generic as LayoutPiece['generic'],
      })
    }
    pages.push({ pieces, width: viewport.width })
  })
  return pages
}

/** The size carrying most characters (to the half point); 11 without text. */
export function bodyFontSize(pieces: LayoutPiece[]): number {
  const counts = new Map<number, number>()
  for (const p of pieces) {
    const s = halfPoint(p.size)
    counts.set(s, (counts.get(s) ?? 0) + p.str.length)
  }
  let best = 11
  let most = -1
  for (const [s, n] of counts)
    if (n > most) {
      best = s
      most = n
    }
  return best
}

export function dominantGenericFamily(pieces: LayoutPiece[]): OfficeTextModel['bodyGeneric'] {
  const counts = { serif: 0, 'sans-serif': 0, monospace: 0 }
  for (const p of pieces) counts[p.generic] += p.str.length
  let best: OfficeTextModel['bodyGeneric'] = 'serif'
  for (const g of ['sans-serif', 'monospace'] as const) if (counts[g] > counts[best]) best = g
  return best
}

export interface LayoutLine {
  y: number
  left: number
  right: number
  size: number
  cells: OfficeRun[][]
  allBold: boolean
}

function appendRun(
  cell: OfficeRun[],
  text: string,
  p: { bold: boolean; italic: boolean; size: number },
) {
  const last = cell[cell.length - 1]
  if (
    last &&
    last.bold === p.bold &&
    last.italic === p.italic &&
    Math.abs(last.size - p.size) < 0.6
  )
    last.text += text
  else cell.push({ text, bold: p.bold, italic: p.italic, size: halfPoint(p.size) })
}

function finishCell(cell: OfficeRun[]): OfficeRun[] {
  if (cell.length) {
    cell[0].text = cell[0].text.replace(/^\s+/, '')
    cell[cell.length - 1].text = cell[cell.length - 1].text.replace(/\s+$/, '')
  }
  return cell.filter((r) => r.text !== '')
}

export function buildTextLines(pieces: LayoutPiece[]): LayoutLine[] {
  const sorted = pieces.filter((p) => p.str.trim() !== '').sort((a, b) => b.y - a.y || a.x - b.x)
  const groups: LayoutPiece[][] = []
  for (const p of sorted) {
    const line = groups[groups.length - 1]
    if (line && Math.abs(p.y - line[0].y) <= Math.max(2, 0.4 * p.size)) line.push(p)
    else groups.push([p])
  }
  const lines: LayoutLine[] = []
  for (const group of groups) {
    group.sort((a, b) => a.x - b.x)
    const cells: OfficeRun[][] = [[]]
    let end: number | null = null
    for (const p of group) {
      const cell = cells[cells.length - 1]
      const gap = end === null ? 0 : p.x - end
      if (cell.length && gap > Math.max(12, 1.8 * p.size)) cells.push([])
      else if (cell.length && gap > 0.12 * p.size) {
        const last = cell[cell.length - 1]
        if (!/\s$/.test(last.text) && !/^\s/.test(p.str)) last.text += ' '
      }
      appendRun(cells[cells.length - 1], p.str, p)
      end = p.x + p.width
    }
    const kept = cells.map(finishCell).filter((c) => c.length)
    if (!kept.length) continue
    lines.push({
      y: group[0].y,
      left: group[0].x,
      right: Math.max(...group.map((p) => p.x + p.width)),
      size: Math.max(...group.map((p) => p.size)),
      cells: kept,
      allBold: group.every((p) => p.bold),
    })
  }
  return lines
}

const lineText = (l: LayoutLine) => l.cells.map((c) => c.map((r) => r.text).join('')).join('\t')

export function groupParagraphs(lines: LayoutLine[]): LayoutLine[][] {
  const R = lines.reduce((m, l) => Math.max(m, l.right), 0)
  const out: LayoutLine[][] = []
  for (const r of lines) {
    const para = out[out.length - 1]
    const p = para?.[para.length - 1]
    const joins =
      p &&
      r.cells.length === 1 &&
      p.cells.length === 1 &&
      Math.abs(r.size - p.size) < 1 &&
      r.allBold === p.allBold &&
      (Math.abs(r.left - p.left) <= 1.2 * r.size ||
        (para.length === 1 && r.left < p.left && p.left - r.left < 4 * r.size)) &&
      p.y - r.y > 0 &&
      p.y - r.y < 1.75 * r.size &&
      (!/[.!?:;]["'’”)]*$/.test(lineText(p)) || R - p.right <= 4 * r.size)
    if (joins) para.push(r)
    else out.push([r])
  }
  return out
}

export function finishParagraph(
  lines: LayoutLine[],
  bodySize: number,
  pageWidth: number,
): OfficeParagraph {
  const row = lines.length === 1 && lines[0].cells.length > 1
  let cells: OfficeRun[][]
  if (row) cells = lines[0].cells
  else {
    const cell: OfficeRun[] = []
    lines.forEach((l, i) => {
      const runs = l.cells.flat()
      if (i > 0) {
        const sofar = cell.map((r) => r.text).join('')
        const next = runs.map((r) => r.text).join('')
        if (/[a-zà-ÿ]-$/i.test(sofar) && /^[a-zà-ÿ]/.test(next)) {
          const last = cell[cell.length - 1]
          last.text = last.text.slice(0, -1)
        } else cell[cell.length - 1].text += ' '
      }
      for (const r of runs) appendRun(cell, r.text, r)
    })
    cells = [cell.filter((r) => r.text !== '')]
  }
  const size = Math.max(...lines.map((l) => l.size))
  const text = cells.map((c) => c.map((r) => r.text).join('')).join('\t')
  let kind: OfficeParagraph['kind'] = 'body'
  if (!row && text.length < 200) {
    if (size >= 1.6 * bodySize) kind = 'h1'
    else if (size >= 1.25 * bodySize) kind = 'h2'
    else if (lines.length === 1 && lines[0].allBold && text.length < 90 && !/[.,;]$/.test(text))
      kind = 'h3'
  }
  const l = lines[0]
  const centred =
    lines.length === 1 &&
    !row &&
    Math.abs((l.left + l.right) / 2 - pageWidth / 2) <= 0.04 * pageWidth &&
    l.left > 0.15 * pageWidth &&
    pageWidth - l.right > 0.15 * pageWidth
  return { kind, align: centred ? 'center' : 'left', cells, pageBreakBefore: false }
}

export async function buildTextModel(
  bytes: Uint8Array,
  steps: PageSteps = {},
): Promise<OfficeTextModel> {
  const pages = await extractTextLayout(bytes, steps)
  const all = pages.flatMap((p) => p.pieces)
  const bodySize = bodyFontSize(all)
  const paragraphs: OfficeParagraph[] = []
  pages.forEach((page, i) => {
    const paras = groupParagraphs(buildTextLines(page.pieces)).map((lines) =>
      finishParagraph(lines, bodySize, page.width),
    )
    if (i > 0 && paras.length) paras[0].pageBreakBefore = true
    paragraphs.push(...paras)
  })
  return { paragraphs, bodySize, bodyGeneric: dominantGenericFamily(all) }
}

export type Engine = 'converter' | 'builtin'

/**
 * The back end's answer when no converter is installed (any other failure is
 * the converter's own); without a back end there is none either.
 */
const NO_CONVERTER = /^No PDF converter available\b/

/**
 * A word processor's file and the route that made it. `converterFailed`: a
 * converter was there but failed (an error, or it passed its time), so the
 * built-in route made the file.
 */
export interface WordExport {
  bytes: Uint8Array
  engine: Engine
  converterFailed?: boolean
}

async function wordProcessing(
  bytes: Uint8Array,
  target: 'docx' | 'odt',
  steps: PageSteps,
): Promise<WordExport> {
  // The converter's work is named, so that it tells its stages and the
  // signal can stop it (killing what it started).
  const work = newWorkId()
  const stop = () => void cancelExternalWork(work).catch(() => false)
  let unlisten: (() => void) | null = null
  let converterFailed = false
  try {
    steps.onConverter?.(true)
    const onStep = steps.onConverterStep
    if (onStep)
      unlisten = await listenWorkProgress(work, (p) =>
        onStep({ stage: p.stage, done: p.done, total: p.total }),
      ).catch(() => null)
    if (steps.signal?.aborted) throw new ExportStopped()
    steps.signal?.addEventListener('abort', stop)
    const converted = await convertPdfToDocument(bytes, target, work)
    if (steps.signal?.aborted) throw new ExportStopped()
    return { bytes: converted, engine: 'converter' }
  } catch (err) {
    if (err instanceof ExportStopped) throw err
    // Without a converter, or when it failed for any reason (its time
    // passed included), the document is rebuilt here; one that was stopped
    // is neither.
    const reason = err instanceof Error ? err.message : String(err)
    if (reason === WORK_CANCELLED || steps.signal?.aborted) throw new ExportStopped()
    converterFailed = reason !== IPC_UNAVAILABLE && !NO_CONVERTER.test(reason)
    console.warn(
      `External PDF->${target === 'docx' ? 'Word' : 'ODT'} converter ${converterFailed ? 'failed' : 'unavailable'}, using built-in text export:`,
      err,
    )
  } finally {
    steps.signal?.removeEventListener('abort', stop)
    unlisten?.()
    steps.onConverter?.(false)
  }
  const model = await buildTextModel(bytes, steps)
  return {
    bytes: target === 'docx' ? buildDocx(model) : buildOdt(model),
    engine: 'builtin',
    ...(converterFailed ? { converterFailed } : {}),
  }
}

export const exportPdfToWord = (bytes: Uint8Array, steps: PageSteps = {}) =>
  wordProcessing(bytes, 'docx', steps)
export const exportPdfToOpenDocumentText = (bytes: Uint8Array, steps: PageSteps = {}) =>
  wordProcessing(bytes, 'odt', steps)

export interface RowCell {
  x: number
  text: string
}

/** The text rows of a page, left to right cells (spreadsheets; text in any direction). */
export function pageRows(items: TextItemLike[]): RowCell[][] {
  const pieces = items
    .filter((i) => typeof i.str === 'string' && i.str.trim() !== '')
    .map((i) => ({
      x: i.transform[4],
      y: i.transform[5],
      str: i.str,
      width: i.width ?? 0,
      height: i.height || Math.abs(i.transform[3]) || 10,
    }))
    .sort((a, b) => b.y - a.y || a.x - b.x)
  const rows: (typeof pieces)[] = []
  for (const p of pieces) {
    const row = rows[rows.length - 1]
    if (row && Math.abs(p.y - row[0].y) <= Math.max(2, 0.4 * p.height)) row.push(p)
    else rows.push([p])
  }
  return rows
    .map((row) => {
      row.sort((a, b) => a.x - b.x)
      const cells: RowCell[] = []
      let cell: RowCell | null = null
      let end = 0
      for (const p of row) {
        if (cell && p.x <= end + 10) {
          if (p.x - end > 1 && !cell.text.endsWith(' ')) cell.text += ' '
          cell.text += p.str
        } else {
          if (cell) cells.push(cell)
          cell = { x: p.x, text: p.str }
        }
        end = p.x + p.width
      }
      if (cell) cells.push(cell)
      return cells.map((c) => ({ ...c, text: c.text.trim() })).filter((c) => c.text)
    })
    .filter((r) => r.length)
}

export function buildSheet(rows: RowCell[][], pageNumber: number): SheetPlan {
  const name = `Page ${pageNumber}`
  if (!rows.length) return { name, rows: [], columnCount: 0 }
  const xs = [...new Set(rows.flat().map((c) => c.x))].sort((a, b) => a - b)
  const anchors: number[] = []
  for (const x of xs) if (!anchors.length || x > anchors[anchors.length - 1] + 15) anchors.push(x)
  const plan = rows.map((row) => {
    const out = anchors.map(() => '')
    for (const c of row) {
      let best = 0
      for (let i = 1; i < anchors.length; i++)
        if (Math.abs(anchors[i] - c.x) < Math.abs(anchors[best] - c.x)) best = i
      out[best] = out[best] ? `${out[best]} ${c.text}` : c.text
    }
    return out
  })
  return { name, rows: plan, columnCount: anchors.length }
}

export async function buildSheets(bytes: Uint8Array, steps: PageSteps = {}): Promise<SheetPlan[]> {
  const sheets: SheetPlan[] = []
  await eachPage(bytes, steps, async (page, n) => {
    const content = await page.getTextContent()
    sheets.push(buildSheet(pageRows(content.items as unknown as TextItemLike[]), n))
  })
  return sheets
}

export async function exportPdfToOpenDocumentSpreadsheet(
  bytes: Uint8Array,
  steps: PageSteps = {},
): Promise<Uint8Array> {
  return buildOds(await buildSheets(bytes, steps))
}

export async function exportPdfToExcel(
  bytes: Uint8Array,
  steps: PageSteps = {},
): Promise<Uint8Array> {
  const sheets = await buildSheets(bytes, steps)
  const ExcelJS = (await import('exceljs')).default
  const book = new ExcelJS.Workbook()
  for (const s of sheets) {
    const ws = book.addWorksheet(s.name)
    if (!s.rows.length) continue
    s.rows.forEach((row, i) => {
      const r = ws.getRow(i + 1)
      row.forEach((text, j) => {
        if (text) r.getCell(j + 1).value = text
      })
      r.commit()
    })
    for (let j = 0; j < s.columnCount; j++) {
      let width = 8
      for (const row of s.rows) if (row[j]) width = Math.max(width, Math.min(row[j].length + 2, 60))
      ws.getColumn(j + 1).width = width
    }
  }
  return new Uint8Array(await book.xlsx.writeBuffer())
}
