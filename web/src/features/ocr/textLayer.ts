/**
 * The invisible text layer of recognised pages: every word drawn in text
 * rendering mode 3 with a glyphless font of one advance for every character
 * and a ToUnicode map, so that words of every script are kept and come back
 * when the page's text is read, while the page looks exactly as before.
 *
 * The words' boxes are in picture pixels of the page as shown (its visible
 * box, turned by its rotation); they are placed through that box and that
 * rotation into the page's own space. Each word fills its box: its size is the
 * height of its line (the line's box from top to bottom), its glyphs are
 * stretched along the line to the word's width.
 */
import { PDFArray, PDFString } from '../../document/pdfLib'
import type { PDFDocument, PDFPage, PDFRef } from 'pdf-lib'
import { loadPdfDocument, pageViewBox, type ViewBox } from '../../document'
import {
  GLYPHLESS_ADVANCE,
  GLYPHLESS_ASCENT,
  GLYPHLESS_DESCENT,
  glyphlessFontProgram,
} from './glyphlessFont'
import type { OcrBox, OcrPageResult } from './ocrService'

/** The characters written, each with its CID (1, 2, … in order of first use). */
class CharacterCodes {
  readonly cids = new Map<number, number>()
  encode(text: string): string {
    let hex = ''
    for (const ch of text) {
      const cp = ch.codePointAt(0) as number
      let cid = this.cids.get(cp)
      if (cid === undefined) {
        cid = this.cids.size + 1
        this.cids.set(cp, cid)
      }
      hex += cid.toString(16).padStart(4, '0')
    }
    return hex
  }
}

function utf16Hex(cp: number): string {
  return String.fromCodePoint(cp)
    .split('')
    .map((c) => c.charCodeAt(0).toString(16).padStart(4, '0'))
    .join('')
}

/** The ToUnicode map of the codes used. */
export function toUnicodeCMap(cids: Map<number, number>): string {
  const entries = [...cids].map(
    ([cp, cid]) => `<${cid.toString(16).padStart(4, '0')}> <${utf16Hex(cp)}>`,
  )
  const blocks: string[] = []
  for (let i = 0; i < entries.length; i += 100) {
    const part = entries.slice(i, i + 100)
    blocks.push(`${part.length} beginbfchar\n${part.join('\n')}\nendbfchar`)
  }
  return [
    '/CIDInit /ProcSet findresource begin',
    '12 dict begin',
    'begincmap',
    '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
    '/CMapName /Adobe-Identity-UCS def',
    '/CMapType 2 def',
    '1 begincodespacerange',
    '<0000> <FFFF>',
    'endcodespacerange',
    ...blocks,
    'endcmap',
    'CMapName currentdict /CMap defineresource pop',
    'end',
    'end',
  ].join('\n')
}

/** Writes the font's objects under `fontRef`, once the codes used are known. */
function writeFont(doc: PDFDocument, fontRef: PDFRef, codes: CharacterCodes): void {
  const ctx = doc.context
  const program = glyphlessFontProgram()
  const file = ctx.register(ctx.flateStream(program, { Length1: program.length }))
  const descriptor = ctx.register(
    ctx.obj({
      Type: 'FontDescriptor',
      FontName: 'GlyphLessFont',
      Flags: 5,
      FontBBox: [0, GLYPHLESS_DESCENT, GLYPHLESS_ADVANCE, GLYPHLESS_ASCENT],
      ItalicAngle: 0,
      Ascent: GLYPHLESS_ASCENT,
      Descent: GLYPHLESS_DESCENT,
      CapHeight: GLYPHLESS_ASCENT,
      StemV: 80,
      FontFile2: file,
    }),
  )
  // Every CID but 0 is drawn with glyph 1.
  const map = new Uint8Array((codes.cids.size + 1) * 2)
  for (let cid = 1; cid <= codes.cids.size; cid++) map[cid * 2 + 1] = 1
  const cidToGid = ctx.register(ctx.flateStream(map))
  const cidFont = ctx.register(
    ctx.obj({
      Type: 'Font',
      Subtype: 'CIDFontType2',
      BaseFont: 'GlyphLessFont',
      CIDSystemInfo: ctx.obj({
        Registry: PDFString.of('Adobe'),
        Ordering: PDFString.of('Identity'),
        Supplement: 0,
      }),
      FontDescriptor: descriptor,
      DW: GLYPHLESS_ADVANCE,
      CIDToGIDMap: cidToGid,
    }),
  )
  const toUnicode = ctx.register(ctx.flateStream(toUnicodeCMap(codes.cids)))
  ctx.assign(
    fontRef,
    ctx.obj({
      Type: 'Font',
      Subtype: 'Type0',
      BaseFont: 'GlyphLessFont',
      Encoding: 'Identity-H',
      DescendantFonts: [cidFont],
      ToUnicode: toUnicode,
    }),
  )
}

/** The page's rotation in 0..359. */
function rotationOf(page: PDFPage): number {
  return (((page.getRotation().angle % 360) + 360) % 360) as number
}

/**
 * Maps a point of the shown page (points from its top-left corner, y down) to
 * the page's own space, and answers the directions along and up the shown
 * page's lines there.
 */
export function shownToPage(view: ViewBox, u: number) {
  const { left: L, bottom: B, right: R, top: T } = view
  switch (u) {
    case 90:
      return { at: (dx: number, dy: number) => [L + dy, B + dx], along: [0, 1], up: [-1, 0] }
    case 180:
      return { at: (dx: number, dy: number) => [R - dx, B + dy], along: [-1, 0], up: [0, -1] }
    case 270:
      return { at: (dx: number, dy: number) => [R - dy, T - dx], along: [0, -1], up: [1, 0] }
    default:
      return { at: (dx: number, dy: number) => [L + dx, T - dy], along: [1, 0], up: [0, 1] }
  }
}

const num = (v: number) => (Math.abs(v) < 1e-9 ? '0' : Number(v.toFixed(4)).toString())

/** The page's words with the box of the line that holds each (its own box when in no line). */
function placedWords(result: OcrPageResult): Array<{ text: string; box: OcrBox; line: OcrBox }> {
  const out: Array<{ text: string; box: OcrBox; line: OcrBox }> = []
  const inLines = new Set<object>()
  for (const p of result.paragraphs)
    for (const l of p.lines)
      for (const w of l.words) {
        inLines.add(w)
        out.push({ text: w.text, box: w.bbox, line: l.bbox })
      }
  for (const w of result.words)
    if (!inLines.has(w)) out.push({ text: w.text, box: w.bbox, line: w.bbox })
  return out
}

/** The content operators of one page's layer; empty when nothing is drawn. */
function pageLayer(
  page: PDFPage,
  result: OcrPageResult,
  font: string,
  codes: CharacterCodes,
): string {
  const view = pageViewBox(page)
  const W = view.right - view.left
  const H = view.top - view.bottom
  const u = rotationOf(page)
  const turned = u === 90 || u === 270
  const sx = (turned ? H : W) / result.canvasWidth
  const sy = (turned ? W : H) / result.canvasHeight
  const frame = shownToPage(view, u)
  const ops: string[] = []
  for (const word of placedWords(result)) {
    const text = word.text.trim()
    if (!text) continue
    const glyphs = [...text].length
    const x = word.box.x0 * sx
    const width = (word.box.x1 - word.box.x0) * sx
    const size = (word.line.y1 - word.line.y0) * sy
    if (!(width > 0) || !(size > 0)) continue
    const baseline = word.line.y1 * sy + (GLYPHLESS_DESCENT / 1000) * size
    const stretch = (100 * width) / ((glyphs * GLYPHLESS_ADVANCE * size) / 1000)
    const [X, Y] = frame.at(x, baseline)
    const [a, b] = frame.along
    const [c, d] = frame.up
    // A space after the word keeps the words apart when the text is read.
    ops.push(
      `/${font} ${num(size)} Tf ${num(stretch)} Tz ${num(a)} ${num(b)} ${num(c)} ${num(d)} ${num(X)} ${num(Y)} Tm <${codes.encode(text + ' ')}> Tj`,
    )
  }
  return ops.length ? `BT\n3 Tr\n${ops.join('\n')}\n0 Tr\nET\n` : ''
}

/**
 * Adds the invisible text of `results` (pages of `bytes`, 1-based) and
 * answers the new document's bytes. Pages out of range, without words or
 * without a picture size are passed over.
 */
export async function addOCRTextLayer(
  bytes: Uint8Array,
  results: OcrPageResult[],
): Promise<Uint8Array> {
  const doc = await loadPdfDocument(bytes)
  const pages = doc.getPages()
  const fontRef = doc.context.nextRef()
  const codes = new CharacterCodes()
  let written = 0
  for (const result of results) {
    const page = pages[result.pageNumber - 1]
    if (!page || result.pageNumber < 1) continue
    if (!result.words.length) {
      console.warn(`No OCR words found for page ${result.pageNumber}`)
      continue
    }
    if (!result.canvasWidth || !result.canvasHeight) {
      console.warn(`Missing canvas dimensions for page ${result.pageNumber}, skipping`)
      continue
    }
    const name = page.node.newFontDictionary('OcrText', fontRef).asString().slice(1)
    const layer = pageLayer(page, result, name, codes)
    if (!layer) continue
    const ctx = doc.context
    // The page's own content in q … Q, so that a state it leaves set does not move the layer.
    if (page.node.normalizedEntries().Contents instanceof PDFArray) {
      const start = ctx.register(ctx.stream('q\n'))
      page.node.wrapContentStreams(start, ctx.register(ctx.flateStream(`\nQ\n${layer}`)))
    } else {
      page.node.addContentStream(ctx.register(ctx.flateStream(layer)))
    }
    written++
  }
  if (!written) return bytes
  writeFont(doc, fontRef, codes)
  return doc.save()
}
