/**
 * Scans and recognition for the recognition tests: pages of text made by
 * LibreOffice, pictured by Ghostscript at 300 dpi and put into PDF pages as
 * pictures (img2pdf), Tesseract's word table of a picture shaped as the back
 * end shapes it, and poppler's word boxes of a PDF.
 */
import { readFileSync, writeFileSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import type { OcrPageResult } from '../features/ocr/ocrService'
import { run, tempFolder } from './pdfTools'

const escapeXml = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')

/** A PDF of the paragraphs set by LibreOffice in `fontSize` points, on a page of 16 by 7 cm. */
export function officePdf(paragraphs: string[], fontSize = 20): Uint8Array {
  const dir = tempFolder()
  const ns =
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" ' +
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" ' +
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"'
  const size = `fo:font-size="${fontSize}pt" style:font-size-asian="${fontSize}pt"`
  const body = paragraphs
    .map((p) => `<text:p text:style-name="P1">${escapeXml(p)}</text:p>`)
    .join('')
  writeFileSync(
    join(dir, 'text.fodt'),
    `<?xml version="1.0" encoding="UTF-8"?><office:document ${ns} office:version="1.2" ` +
      'office:mimetype="application/vnd.oasis.opendocument.text"><office:automatic-styles>' +
      '<style:page-layout style:name="L"><style:page-layout-properties fo:page-width="16cm" ' +
      'fo:page-height="7cm" fo:margin-top="0.5cm" fo:margin-bottom="0.5cm" fo:margin-left="0.7cm" ' +
      'fo:margin-right="0.7cm"/></style:page-layout>' +
      `<style:style style:name="P1" style:family="paragraph"><style:text-properties ${size}/>` +
      '</style:style></office:automatic-styles><office:master-styles>' +
      '<style:master-page style:name="Standard" style:page-layout-name="L"/></office:master-styles>' +
      `<office:body><office:text>${body}` +
      '</office:text></office:body></office:document>',
  )
  run('soffice', [
    `-env:UserInstallation=file://${dir}/profile`,
    '--headless',
    '--convert-to',
    'pdf',
    '--outdir',
    dir,
    join(dir, 'text.fodt'),
  ])
  return new Uint8Array(readFileSync(join(dir, 'text.pdf')))
}

/**
 * A scan of page 1 of `pdf`: its 300 dpi picture as the only content of a page
 * of the same size. With `turn` the picture is stored turned back by that many
 * degrees and the page's /Rotate turns it upright again, as a scanner that
 * fed the sheet sideways leaves it.
 */
export function scanOf(pdf: Uint8Array, turn = 0): Uint8Array {
  const dir = tempFolder()
  writeFileSync(join(dir, 'in.pdf'), pdf)
  run('gs', [
    '-q',
    '-dNOPAUSE',
    '-dBATCH',
    '-dSAFER',
    '-sDEVICE=pnggray',
    '-r300',
    '-dFirstPage=1',
    '-dLastPage=1',
    `-sOutputFile=${join(dir, 'page.png')}`,
    join(dir, 'in.pdf'),
  ])
  if (turn)
    run('convert', [join(dir, 'page.png'), '-rotate', String(360 - turn), join(dir, 'page.png')])
  run('img2pdf', ['--imgsize', '300dpi', '-o', join(dir, 'scan.pdf'), join(dir, 'page.png')])
  if (!turn) return new Uint8Array(readFileSync(join(dir, 'scan.pdf')))
  run('qpdf', [`--rotate=${turn}`, join(dir, 'scan.pdf'), join(dir, 'turned.pdf')])
  return new Uint8Array(readFileSync(join(dir, 'turned.pdf')))
}

/** Page `page` of `pdf` as shown (crop box, rotation), as a PNG at `dpi`. */
export function shownPicture(
  pdf: Uint8Array,
  page = 1,
  dpi = 300,
): { path: string; png: Uint8Array } {
  const dir = tempFolder()
  writeFileSync(join(dir, 'in.pdf'), pdf)
  run('pdftoppm', [
    '-png',
    '-cropbox',
    '-r',
    String(dpi),
    '-f',
    String(page),
    '-l',
    String(page),
    join(dir, 'in.pdf'),
    join(dir, 'p'),
  ])
  const file = join(
    dir,
    readdirSync(dir).find((f) => f.startsWith('p') && f.endsWith('.png'))!,
  )
  return { path: file, png: new Uint8Array(readFileSync(file)) }
}

/** The width and height of a PNG. */
export function pngSize(png: Uint8Array): { width: number; height: number } {
  const v = new DataView(png.buffer, png.byteOffset, png.byteLength)
  return { width: v.getUint32(16), height: v.getUint32(20) }
}

/**
 * Tesseract's word table of the picture (page segmentation 3), grouped into
 * paragraphs, lines and words as the back end answers `run_ocr`.
 */
export function tesseractResult(picture: string, languages = ['eng']): OcrPageResult {
  const tsv = run('tesseract', [picture, '-', '-l', languages.join('+'), '--psm', '3', 'tsv'])
  const { width, height } = pngSize(new Uint8Array(readFileSync(picture)))
  const result: OcrPageResult = {
    pageNumber: 0,
    confidence: 0,
    words: [],
    paragraphs: [],
    canvasWidth: width,
    canvasHeight: height,
  }
  let key = ''
  let lineKey = ''
  const confidences: number[] = []
  for (const row of tsv.split('\n').slice(1)) {
    const f = row.split('\t')
    if (f.length < 12 || f[0] !== '5') continue
    const text = f[11].trim()
    if (!text) continue
    const [left, top, w, h] = [6, 7, 8, 9].map((i) => Number(f[i]))
    const bbox = { x0: left, y0: top, x1: left + w, y1: top + h }
    const pKey = `${f[2]}/${f[3]}`
    if (pKey !== key) {
      key = pKey
      lineKey = ''
      result.paragraphs.push({ text: '', bbox: { ...bbox }, lines: [] })
    }
    const p = result.paragraphs[result.paragraphs.length - 1]
    if (f[4] !== lineKey) {
      lineKey = f[4]
      p.lines.push({ text: '', bbox: { ...bbox }, words: [] })
    }
    const line = p.lines[p.lines.length - 1]
    const word = { text, bbox }
    line.words.push(word)
    result.words.push(word)
    for (const b of [line.bbox, p.bbox]) {
      b.x0 = Math.min(b.x0, bbox.x0)
      b.y0 = Math.min(b.y0, bbox.y0)
      b.x1 = Math.max(b.x1, bbox.x1)
      b.y1 = Math.max(b.y1, bbox.y1)
    }
    line.text = line.words.map((x) => x.text).join(' ')
    confidences.push(Number(f[10]))
  }
  for (const p of result.paragraphs) p.text = p.lines.map((l) => l.text).join(' ')
  result.confidence = confidences.length
    ? confidences.reduce((a, b) => a + b, 0) / confidences.length
    : 0
  return result
}

export interface PopplerWord {
  text: string
  xMin: number
  yMin: number
  xMax: number
  yMax: number
}

/** poppler's words of page `page` with their boxes, in points of the page as shown. */
export function popplerWords(pdf: Uint8Array, page = 1): PopplerWord[] {
  const dir = tempFolder()
  writeFileSync(join(dir, 'in.pdf'), pdf)
  const html = run('pdftotext', [
    '-bbox',
    '-cropbox',
    '-f',
    String(page),
    '-l',
    String(page),
    join(dir, 'in.pdf'),
    '-',
  ])
  const words: PopplerWord[] = []
  const re =
    /<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)<\/word>/g
  for (const m of html.matchAll(re)) {
    const text = m[5]
      .replace(/&amp;/g, '&')
      .replace(/&lt;/g, '<')
      .replace(/&gt;/g, '>')
      .replace(/&quot;/g, '"')
      .replace(/&apos;/g, "'")
    words.push({ text, xMin: +m[1], yMin: +m[2], xMax: +m[3], yMax: +m[4] })
  }
  return words
}

/** Whether pdfgrep finds `text` in the document. */
export function pdfgrepFinds(pdf: Uint8Array, text: string): boolean {
  const dir = tempFolder()
  writeFileSync(join(dir, 'in.pdf'), pdf)
  try {
    run('pdfgrep', ['-c', '-F', text, join(dir, 'in.pdf')])
    return true
  } catch {
    return false
  }
}
