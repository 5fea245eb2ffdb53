/**
 * A page's own fonts, used again to write new text in them: a text box set
 * over page text (find and replace) is drawn in the font the page drew the
 * old words in, where that font is embedded as a program fontkit reads
 * (TrueType, or OpenType in /FontFile3) and holds a glyph for every
 * character of the new text. The font object itself is shared, not copied:
 * its /ToUnicode map (read backwards to find each character's code) is what
 * lets other readers extract the new text, and a subset font holds only
 * the characters the page used, so any other character falls back to the
 * nearest standard font.
 *
 * Simple TrueType fonts (one byte a code, as LibreOffice writes its
 * subsets) and Type0 fonts with Identity-H (two bytes a code) are used.
 */
import type fontkitModule from '@pdf-lib/fontkit'
import {
  PDFArray,
  PDFDict,
  PDFName,
  PDFNumber,
  PDFPage,
  PDFRawStream,
  PDFRef,
  PDFStream,
  decodePDFRawStream,
} from './pdfLib'

export interface PageFont {
  /** The font object in the document, to name in a resource dictionary. */
  ref: PDFRef
  name: string
  /** The hex string to show `text` with, or null when a character has no glyph. */
  encode(text: string): string | null
  /** Width of `text` at `size` (text it can encode). */
  widthOf(text: string, size: number): number
}

type Fontkit = typeof fontkitModule

const bytesOf = (stream: PDFStream): Uint8Array =>
  stream instanceof PDFRawStream ? decodePDFRawStream(stream).decode() : stream.getContents()

const hex = (code: number, bytes: number) => code.toString(16).padStart(bytes * 2, '0')

/** The characters a /ToUnicode CMap gives for each code of one character each. */
export function readToUnicode(cmap: string): Map<string, number> {
  const byChar = new Map<string, number>()
  const put = (code: number, unicodeHex: string) => {
    const units = unicodeHex.match(/.{1,4}/g)?.map((u) => parseInt(u, 16)) ?? []
    const text = String.fromCharCode(...units)
    if ([...text].length === 1 && !byChar.has(text)) byChar.set(text, code)
  }
  for (const block of cmap.matchAll(/beginbfchar([\s\S]*?)endbfchar/g))
    for (const m of block[1].matchAll(/<([0-9a-fA-F]+)>\s*<([0-9a-fA-F]*)>/g))
      put(parseInt(m[1], 16), m[2])
  for (const block of cmap.matchAll(/beginbfrange([\s\S]*?)endbfrange/g))
    for (const m of block[1].matchAll(
      /<([0-9a-fA-F]+)>\s*<([0-9a-fA-F]+)>\s*(<([0-9a-fA-F]+)>|\[([^\]]*)\])/g,
    )) {
      const lo = parseInt(m[1], 16)
      const hi = Math.min(parseInt(m[2], 16), lo + 0xffff)
      if (m[4] !== undefined) {
        const start = parseInt(m[4], 16)
        const width = m[4].length
        for (let c = lo; c <= hi; c++) put(c, (start + c - lo).toString(16).padStart(width, '0'))
      } else {
        const list = [...m[5].matchAll(/<([0-9a-fA-F]*)>/g)].map((x) => x[1])
        list.forEach((u, i) => lo + i <= hi && put(lo + i, u))
      }
    }
  return byChar
}

/** The page's /Resources /Font dictionary (inherited from its parents). */
function pageFontDict(page: PDFPage): PDFDict | undefined {
  const resources = page.node.Resources()
  const fonts = resources?.lookup(PDFName.of('Font'))
  return fonts instanceof PDFDict ? fonts : undefined
}

const sameName = (a: string, b: string) =>
  a.replace(/[^A-Za-z0-9+]/g, '') === b.replace(/[^A-Za-z0-9+]/g, '')

function fontProgram(descriptor: PDFDict | undefined): Uint8Array | undefined {
  if (!descriptor) return undefined
  const file2 = descriptor.lookup(PDFName.of('FontFile2'))
  if (file2 instanceof PDFStream) return bytesOf(file2)
  const file3 = descriptor.lookup(PDFName.of('FontFile3'))
  if (
    file3 instanceof PDFStream &&
    file3.dict.get(PDFName.of('Subtype'))?.toString() === '/OpenType'
  )
    return bytesOf(file3)
  return undefined
}

const numberAt = (array: PDFArray, i: number) => {
  const v = array.lookup(i)
  return v instanceof PDFNumber ? v.asNumber() : undefined
}

/** The widths of a CID font's /W array, by CID. */
function cidWidths(w: PDFArray | undefined): Map<number, number> {
  const widths = new Map<number, number>()
  if (!w) return widths
  for (let i = 0; i < w.size();) {
    const first = numberAt(w, i)
    const next = w.lookup(i + 1)
    if (first === undefined) break
    if (next instanceof PDFArray) {
      for (let k = 0; k < next.size(); k++) widths.set(first + k, numberAt(next, k) ?? 0)
      i += 2
    } else {
      const last = numberAt(w, i + 1)
      const width = numberAt(w, i + 2)
      if (last === undefined || width === undefined) break
      for (let c = first; c <= Math.min(last, first + 0xffff); c++) widths.set(c, width)
      i += 3
    }
  }
  return widths
}

/**
 * The page's font named `baseFont` as a font to write `text` in, or null
 * when it is not there, not embedded as a usable program, has no
 * /ToUnicode map, or lacks a glyph for a character of `text`.
 */
export function pageFontFor(
  page: PDFPage,
  baseFont: string,
  text: string,
  fontkit: Fontkit,
): PageFont | null {
  try {
    return readPageFont(page, baseFont, text, fontkit)
  } catch (err) {
    console.warn('Could not read the page font:', err)
    return null
  }
}

function readPageFont(
  page: PDFPage,
  baseFont: string,
  text: string,
  fontkit: Fontkit,
): PageFont | null {
  const fonts = pageFontDict(page)
  if (!fonts) return null
  const context = page.doc.context
  let ref: PDFRef | undefined
  let font: PDFDict | undefined
  for (const [, value] of fonts.entries()) {
    const dict = value instanceof PDFRef ? context.lookup(value) : value
    if (!(dict instanceof PDFDict) || !(value instanceof PDFRef)) continue
    const name = dict.get(PDFName.of('BaseFont'))
    if (name instanceof PDFName && sameName(name.decodeText(), baseFont)) {
      ref = value
      font = dict
      break
    }
  }
  if (!font || !ref) return null
  const subtype = font.get(PDFName.of('Subtype'))?.toString()
  const toUnicode = font.lookup(PDFName.of('ToUnicode'))
  if (!(toUnicode instanceof PDFStream)) return null
  const codes = readToUnicode(new TextDecoder('latin1').decode(bytesOf(toUnicode)))

  let program: Uint8Array | undefined
  let bytes: 1 | 2
  let widthOfCode: (code: number) => number
  let glyphOf: (code: number) => number
  let parsed: ReturnType<Fontkit['create']>
  if (subtype === '/TrueType') {
    program = fontProgram(font.lookup(PDFName.of('FontDescriptor')) as PDFDict | undefined)
    if (!program) return null
    parsed = fontkit.create(program)
    bytes = 1
    const first = (font.lookup(PDFName.of('FirstChar')) as PDFNumber | undefined)?.asNumber() ?? 0
    const widths = font.lookup(PDFName.of('Widths'))
    widthOfCode = (code) =>
      (widths instanceof PDFArray ? numberAt(widths, code - first) : undefined) ?? 0
    glyphOf = (code) =>
      parsed.glyphForCodePoint(code).id || parsed.glyphForCodePoint(0xf000 + code).id
  } else if (subtype === '/Type0') {
    if (font.get(PDFName.of('Encoding'))?.toString() !== '/Identity-H') return null
    const descendants = font.lookup(PDFName.of('DescendantFonts'))
    const cid = descendants instanceof PDFArray ? descendants.lookup(0) : undefined
    if (!(cid instanceof PDFDict)) return null
    program = fontProgram(cid.lookup(PDFName.of('FontDescriptor')) as PDFDict | undefined)
    if (!program) return null
    parsed = fontkit.create(program)
    const map = cid.lookup(PDFName.of('CIDToGIDMap'))
    const gids = map instanceof PDFStream ? bytesOf(map) : undefined
    bytes = 2
    const widths = cidWidths(cid.lookup(PDFName.of('W')) as PDFArray | undefined)
    const fallback = (cid.lookup(PDFName.of('DW')) as PDFNumber | undefined)?.asNumber() ?? 1000
    widthOfCode = (code) => widths.get(code) ?? fallback
    glyphOf = (code) => (gids ? ((gids[2 * code] ?? 0) << 8) | (gids[2 * code + 1] ?? 0) : code)
  } else return null
  const numGlyphs = parsed.numGlyphs

  for (const ch of text) {
    const code = codes.get(ch)
    if (code === undefined) return null
    const gid = glyphOf(code)
    if (!(gid > 0 && gid < numGlyphs)) return null
  }
  const codeOf = (text: string) => [...text].map((ch) => codes.get(ch))
  const name = (font.get(PDFName.of('BaseFont')) as PDFName).decodeText()
  return {
    ref,
    name,
    encode(part) {
      const list = codeOf(part)
      if (list.some((c) => c === undefined)) return null
      return `<${list.map((c) => hex(c!, bytes)).join('')}>`
    },
    widthOf(part, size) {
      let width = 0
      for (const c of codeOf(part)) width += c === undefined ? 0 : widthOfCode(c)
      return (width * size) / 1000
    },
  }
}
