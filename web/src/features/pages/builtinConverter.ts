/**
 * The built-in converter, loaded on first use: Word documents, workbooks and
 * CSV files become pictures of their rendering; text and Markdown become real
 * text in the document core's font decision (standard fonts when every
 * character allows, else DejaVu Sans with the CJK fallback). Every input is
 * measured against fixed limits before and while it is expanded.
 *
 * Its failure texts are plain English: the dialogs show them inside a
 * catalogue message of their own.
 */
import { Inflate } from 'pako'
import { PageWorkError } from './errors'
import { getExtension } from '../../files/fileNames'
import { grayscale, rgb, createPdf } from '../../document/pdfLib'
import type { Color, PDFFont, PDFPage } from 'pdf-lib'
import { embedFontsForRuns, normaliseDrawnText, textSegments, textWidth } from '../../document'
import type { FontChoice } from '../../document'

export const LIMITS = Object.freeze({
  fileBytes: 80 * 1024 * 1024,
  expandedBytes: 300 * 1024 * 1024,
  entries: 5000,
  characters: 5_000_000,
  sheets: 50,
  rows: 20_000,
  columns: 256,
  cellCharacters: 32_767,
  pages: 500,
  renderedSide: 16_384,
  inflateStep: 256 * 1024,
})

const group = (n: number) => n.toLocaleString()

const WHAT_IDS: Record<string, string> = {
  'file size': 'fileSize',
  characters: 'characters',
  pages: 'pages',
  sheets: 'sheets',
  columns: 'columns',
  rows: 'rows',
  'rendered size in pixels': 'renderedSize',
}

export function tooLarge(what: string, value: number, limit: number): PageWorkError {
  return new PageWorkError(
    'tooLarge',
    `This document is too large for the built-in converter (${what}: ${group(value)}, limit ${group(limit)}). Install LibreOffice or OnlyOffice to convert documents this size.`,
    { what: WHAT_IDS[what] ?? what, value, limit },
  )
}

const HANDLED = new Set(['docx', 'xlsx', 'csv', 'txt', 'md', 'markdown'])

export function canConvertBuiltin(name: string): boolean {
  return HANDLED.has(getExtension(name))
}

// The package guard.

/**
 * Refuses a ZIP package (docx, xlsx) that announces too many parts, uses
 * Zip64, or inflates past the budget; never trusts the declared sizes. A file
 * without an end-of-central-directory record passes (its reader judges it).
 */
export function guardPackage(bytes: Uint8Array): void {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  const len = bytes.length
  let eocd = -1
  for (let p = len - 22; p >= 0 && p >= len - 22 - 65535; p--)
    if (view.getUint32(p, true) === 0x06054b50) {
      eocd = p
      break
    }
  if (eocd < 0) return
  const entries = view.getUint16(eocd + 10, true)
  const directory = view.getUint32(eocd + 16, true)
  if (entries > LIMITS.entries)
    throw new PageWorkError(
      'parts',
      `This document contains ${entries} internal parts, which is far more than a real document uses.`,
      { count: entries },
    )
  const zip64 = () =>
    new PageWorkError(
      'zip64',
      'This document uses Zip64, which the built-in converter does not read.',
    )
  if (directory === 0xffffffff) throw zip64()
  let total = 0
  const tooBig = () =>
    new PageWorkError(
      'expands',
      `This document expands to more than ${LIMITS.expandedBytes / 1024 / 1024} MB when opened, which is too large to convert.`,
      { n: LIMITS.expandedBytes / 1024 / 1024 },
    )
  let p = directory
  for (let i = 0; i < entries; i++) {
    if (p + 46 > len || view.getUint32(p, true) !== 0x02014b50) break
    const method = view.getUint16(p + 10, true)
    const compressed = view.getUint32(p + 20, true)
    const size = view.getUint32(p + 24, true)
    const local = view.getUint32(p + 42, true)
    if (compressed === 0xffffffff || size === 0xffffffff || local === 0xffffffff) throw zip64()
    const next =
      p +
      46 +
      view.getUint16(p + 28, true) +
      view.getUint16(p + 30, true) +
      view.getUint16(p + 32, true)
    p = next
    if (local + 30 > len || view.getUint32(local, true) !== 0x04034b50) continue
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true)
    const data = bytes.subarray(Math.min(start, len), Math.min(start + compressed, len))
    if (method === 0) {
      total += data.length
      if (total > LIMITS.expandedBytes) throw tooBig()
      continue
    }
    const budget = LIMITS.expandedBytes - total
    let out = 0
    let over = false
    const inflater = new Inflate({ raw: true })
    inflater.onData = (chunk: Uint8Array) => {
      out += chunk.length
      if (out > budget) over = true
    }
    for (let at = 0; at < data.length && !over; at += LIMITS.inflateStep) {
      const last = at + LIMITS.inflateStep >= data.length
      inflater.push(data.subarray(at, at + LIMITS.inflateStep), last)
      if (inflater.err) break // a corrupt stream ends the count where it broke
    }
    total += out
    if (over || total > LIMITS.expandedBytes) throw tooBig()
  }
}

// CSV.

/** Rows of a CSV text; trailing rows with only empty fields are dropped. */
export function parseCsv(text: string): string[][] {
  const rows: string[][] = []
  let row: string[] = []
  let field = ''
  let quoted = false
  let pending = false
  for (let i = 0; i < text.length; i++) {
    const c = text[i]
    if (quoted) {
      if (c === '"') {
        if (text[i + 1] === '"') {
          field += '"'
          i++
        } else quoted = false
      } else field += c
      continue
    }
    if (c === '"') {
      quoted = true
      pending = true
    } else if (c === ',') {
      row.push(field)
      field = ''
      pending = true
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i++
      row.push(field)
      rows.push(row)
      row = []
      field = ''
      pending = false
    } else {
      field += c
      pending = true
    }
  }
  if (pending || row.length) {
    row.push(field)
    rows.push(row)
  }
  while (rows.length && rows[rows.length - 1].every((f) => f === '')) rows.pop()
  return rows
}

// Markdown.

export interface Run {
  text: string
  bold?: boolean
  italic?: boolean
  code?: boolean
}

export type Block =
  | { kind: 'blank' }
  | { kind: 'rule' }
  | { kind: 'heading'; level: number; runs: Run[] }
  | { kind: 'code'; lines: string[] }
  | { kind: 'paragraph'; runs: Run[]; indent: number; bullet?: string }

const FENCE = /^\s*```/
const HEADING = /^(#{1,6})\s+(.*)$/
const RULE = /^\s*([-*_])(\s*\1){2,}\s*$/
const LIST = /^([ \t]*)([-*+]|\d+[.)])\s+(.*)$/
const QUOTE = /^\s*>\s?(.*)$/

/** Inline Markdown: pictures and links as their text, then bold, italic and code marks. */
export function parseRuns(text: string): Run[] {
  const plain = text
    .replace(/!\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
  const runs: Run[] = []
  const pattern = /(\*\*\*|___)(.+?)\1|(\*\*|__)(.+?)\3|(\*|_)(.+?)\5|(`+)(.+?)\7/g
  let last = 0
  for (const m of plain.matchAll(pattern)) {
    if (m.index! > last) runs.push({ text: plain.slice(last, m.index) })
    if (m[2] !== undefined) runs.push({ text: m[2], bold: true, italic: true })
    else if (m[4] !== undefined) runs.push({ text: m[4], bold: true })
    else if (m[6] !== undefined) runs.push({ text: m[6], italic: true })
    else runs.push({ text: m[8], code: true })
    last = m.index! + m[0].length
  }
  if (last < plain.length) runs.push({ text: plain.slice(last) })
  return runs
}

export function markdownBlocks(text: string): Block[] {
  const lines = text.replace(/\r\n?/g, '\n').split('\n')
  const blocks: Block[] = []
  const startsBlock = (line: string) =>
    !line.trim() ||
    FENCE.test(line) ||
    HEADING.test(line) ||
    RULE.test(line) ||
    LIST.test(line) ||
    QUOTE.test(line)
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i]
    if (!line.trim()) {
      blocks.push({ kind: 'blank' })
      continue
    }
    if (FENCE.test(line)) {
      const code: string[] = []
      i++
      while (i < lines.length && !FENCE.test(lines[i])) code.push(lines[i++])
      blocks.push({ kind: 'code', lines: code })
      continue
    }
    let m = HEADING.exec(line)
    if (m) {
      blocks.push({ kind: 'heading', level: m[1].length, runs: parseRuns(m[2]) })
      continue
    }
    if (RULE.test(line)) {
      blocks.push({ kind: 'rule' })
      continue
    }
    m = LIST.exec(line)
    if (m) {
      const width = [...m[1]].reduce((w, c) => w + (c === '\t' ? 2 : 1), 0)
      const marker = /^\d/.test(m[2]) ? m[2] : '•'
      blocks.push({
        kind: 'paragraph',
        runs: parseRuns(m[3]),
        indent: 16 + 14 * Math.floor(width / 2),
        bullet: marker,
      })
      continue
    }
    m = QUOTE.exec(line)
    if (m) {
      blocks.push({
        kind: 'paragraph',
        runs: parseRuns(m[1]).map((r) => ({ ...r, italic: true })),
        indent: 14,
      })
      continue
    }
    const parts = [line.trim()]
    while (i + 1 < lines.length && !startsBlock(lines[i + 1])) parts.push(lines[++i].trim())
    blocks.push({ kind: 'paragraph', runs: parseRuns(parts.join(' ')), indent: 0 })
  }
  return blocks
}

// Text layout.

const PAGE: [number, number] = [612, 792]
const MARGIN = 56
const WIDTH = 500
const TOP = 736
const HEADING_SIZES = [22, 18, 15, 13, 12, 11]
// (Made at first use: pdf-lib loads with the first document.)
const BODY = (): Color => grayscale(0.1)
const CODE = (): Color => rgb(0.2, 0.2, 0.25)

function choiceOf(run: Run): FontChoice {
  if (run.code) return { generic: 'monospace' }
  return { generic: 'sans-serif', bold: !!run.bold, italic: !!run.italic }
}

/** Lays the blocks out on Letter pages. */
export async function layoutText(blocks: readonly Block[]): Promise<Uint8Array> {
  const doc = await createPdf()
  const items = blocks.flatMap((b) =>
    b.kind === 'code'
      ? b.lines.map((text) => ({ text, choice: { generic: 'monospace' as const } }))
      : b.kind === 'heading'
        ? b.runs.map((r) => ({ text: r.text, choice: { ...choiceOf(r), bold: true } }))
        : b.kind === 'paragraph'
          ? [
              ...b.runs.map((r) => ({ text: r.text, choice: choiceOf(r) })),
              { text: b.bullet ?? '' },
            ]
          : [],
  )
  const fontFor = await embedFontsForRuns(doc, items)
  let page: PDFPage = doc.addPage(PAGE)
  let y = TOP
  const room = (d: number) => {
    if (y - d < MARGIN) {
      if (doc.getPageCount() >= LIMITS.pages)
        throw tooLarge('pages', LIMITS.pages + 1, LIMITS.pages)
      page = doc.addPage(PAGE)
      y = TOP
    }
  }
  const draw = (
    text: string,
    x: number,
    baseline: number,
    font: PDFFont,
    size: number,
    color = BODY(),
  ) => {
    let at = x
    for (const seg of textSegments(font, normaliseDrawnText(text))) {
      page.drawText(seg.text, { x: at, y: baseline, font: seg.font, size, color })
      at += seg.font.widthOfTextAtSize(seg.text, size)
    }
  }
  const paragraph = (runs: Run[], indent: number, size: number, bold: boolean, bullet?: string) => {
    const left = MARGIN + indent
    const width = WIDTH - indent
    const lineHeight = 1.35 * size
    type Word = { text: string; font: PDFFont; code: boolean; width: number; space: boolean }
    const words: Word[] = []
    for (const run of runs) {
      const font = fontFor(bold ? { ...choiceOf(run), bold: true } : choiceOf(run))
      for (const piece of normaliseDrawnText(run.text).split(/(\s+)/))
        if (piece)
          words.push({
            text: /^\s+$/.test(piece) ? ' ' : piece,
            font,
            code: !!run.code,
            width: textWidth(font, /^\s+$/.test(piece) ? ' ' : piece, size),
            space: /^\s+$/.test(piece),
          })
    }
    const lines: Word[][] = []
    let line: Word[] = []
    let used = 0
    for (const word of words) {
      if (word.space && line.length === 0) continue
      if (!word.space && used + word.width > width && line.length > 0) {
        while (line.length && line[line.length - 1].space) line.pop()
        lines.push(line)
        line = []
        used = 0
      }
      line.push(word)
      used += word.width
    }
    if (line.length) lines.push(line)
    if (lines.length === 0) lines.push([])
    lines.forEach((words, n) => {
      room(lineHeight)
      const baseline = y - size
      if (n === 0 && bullet) {
        const font = fontFor({ generic: 'sans-serif' })
        const w = textWidth(font, bullet, size) + textWidth(font, ' ', size)
        draw(bullet, left - w, baseline, font, size)
      }
      let x = left
      for (const word of words) {
        if (!word.space) draw(word.text, x, baseline, word.font, size, word.code ? CODE() : BODY())
        x += word.width
      }
      y -= lineHeight
    })
  }
  for (const block of blocks) {
    switch (block.kind) {
      case 'blank':
        y -= 7
        break
      case 'rule':
        room(14)
        page.drawLine({
          start: { x: MARGIN, y: y - 4 },
          end: { x: MARGIN + WIDTH, y: y - 4 },
          thickness: 0.7,
          color: grayscale(0.6),
        })
        y -= 14
        break
      case 'heading':
        y -= 6
        paragraph(block.runs, 0, HEADING_SIZES[block.level - 1], true)
        y -= 3
        break
      case 'code': {
        y -= 4
        const font = fontFor({ generic: 'monospace' })
        for (const text of block.lines) {
          room(9.5 * 1.4)
          draw(text.replace(/\t/g, '    '), 64, y - 9.5, font, 9.5, CODE())
          y -= 9.5 * 1.4
        }
        y -= 4
        break
      }
      case 'paragraph':
        paragraph(block.runs, block.indent, 11, false, block.bullet)
        break
    }
  }
  return doc.save()
}

function decodeText(bytes: Uint8Array): string {
  return new TextDecoder('utf-8', { fatal: false, ignoreBOM: false }).decode(bytes)
}

// Sheets and Word documents: rendered by the web view.

async function renderSheets(
  sheets: Array<{ name: string; rows: string[][] }>,
): Promise<Uint8Array> {
  const { renderSheetsToPdf } = await import('./sheetRendering')
  return renderSheetsToPdf(sheets)
}

async function convertWorkbook(bytes: Uint8Array): Promise<Uint8Array> {
  guardPackage(bytes)
  const { default: ExcelJS } = await import('exceljs')
  const workbook = new ExcelJS.Workbook()
  await workbook.xlsx.load(bytes as unknown as ArrayBuffer)
  const sheets: Array<{ name: string; rows: string[][] }> = []
  for (const sheet of workbook.worksheets) {
    if (sheets.length >= LIMITS.sheets)
      throw tooLarge('sheets', workbook.worksheets.length, LIMITS.sheets)
    const width = sheet.actualColumnCount > 0 ? sheet.columnCount : 0
    if (width > LIMITS.columns) throw tooLarge('columns', width, LIMITS.columns)
    if (sheet.actualRowCount > LIMITS.rows)
      throw tooLarge('rows', sheet.actualRowCount, LIMITS.rows)
    const rows: string[][] = []
    for (let r = 1; r <= sheet.rowCount; r++) {
      if (rows.length >= LIMITS.rows) throw tooLarge('rows', LIMITS.rows + 1, LIMITS.rows)
      const row = sheet.getRow(r)
      const cells: string[] = []
      for (let c = 1; c <= width; c++) {
        const text = row.getCell(c).text ?? ''
        cells.push(String(text).slice(0, LIMITS.cellCharacters))
      }
      rows.push(cells)
    }
    if (rows.length) sheets.push({ name: sheet.name, rows })
  }
  if (sheets.length === 0) throw new PageWorkError('sheetEmpty', 'The spreadsheet contains no data')
  return renderSheets(sheets)
}

async function convertCsv(bytes: Uint8Array): Promise<Uint8Array> {
  const rows = parseCsv(decodeText(bytes))
  if (rows.length === 0) throw new PageWorkError('csvEmpty', 'The CSV file contains no data')
  if (rows.length > LIMITS.rows) throw tooLarge('rows', rows.length, LIMITS.rows)
  const columns = Math.max(...rows.map((r) => r.length))
  if (columns > LIMITS.columns) throw tooLarge('columns', columns, LIMITS.columns)
  return renderSheets([{ name: '', rows }])
}

async function convertWord(bytes: Uint8Array): Promise<Uint8Array> {
  guardPackage(bytes)
  const { renderWordToPdf } = await import('./wordRendering')
  return renderWordToPdf(bytes)
}

export async function convertBuiltinToPdf(bytes: Uint8Array, name: string): Promise<Uint8Array> {
  if (bytes.length > LIMITS.fileBytes) throw tooLarge('file size', bytes.length, LIMITS.fileBytes)
  const ext = getExtension(name)
  switch (ext) {
    case 'docx':
      return convertWord(bytes)
    case 'xlsx':
      return convertWorkbook(bytes)
    case 'csv':
      return convertCsv(bytes)
    case 'txt':
    case 'md':
    case 'markdown': {
      const text = decodeText(bytes)
      if (text.length > LIMITS.characters)
        throw tooLarge('characters', text.length, LIMITS.characters)
      const blocks: Block[] =
        ext === 'txt'
          ? [{ kind: 'code', lines: text.replace(/\r\n?/g, '\n').split('\n') }]
          : markdownBlocks(text)
      return layoutText(blocks)
    }
    default:
      throw new PageWorkError(
        'unsupported',
        `The built-in converter does not support .${ext} files`,
        { ext },
      )
  }
}
