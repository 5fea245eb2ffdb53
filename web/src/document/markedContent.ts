/**
 * The replacement texts (/ActualText) a page holds outside what its glyphs
 * show, which text extractors read in place of the glyphs: those of its
 * marked content (a BMC or BDC operator's properties, written in the content
 * or named from the resources' /Properties, in the page's content and the
 * form XObjects it draws) and those of the structure tree's elements on the
 * page.
 *
 * Marked content is listed in the order its operators begin on the page
 * (a form's where it is drawn), every BMC and BDC counted, as pdf.js lists
 * marked content in its text; a structure element by the marked-content ids
 * (MCID) it holds on the page.
 */
import { decodePDFRawStream, PDFArray, PDFDict, PDFName, PDFNumber, PDFRawStream } from './pdfLib'
import type { PDFDocument, PDFPage } from 'pdf-lib'
import { decodeText } from './pdfValues'
import { hasUtf16BOM, pdfDocEncodingDecode, utf16Decode } from './pdfLib'

/** One marked-content sequence begun on the page. */
export interface MarkedContent {
  /** Its place among the page's BMC and BDC operators, from 0. */
  order: number
  /** Its marked-content id, when its properties give one. */
  mcid?: number
  /** Its /ActualText, when it has one. */
  actualText?: string
}

/** A structure element's replacement text and the marked content it covers on a page. */
export interface StructureText {
  pageIndex: number
  mcids: number[]
  text: string
}

type Operand = string | number | Uint8Array | Operand[] | Map<string, Operand> | { name: string }

const WHITE = new Set([0, 9, 10, 12, 13, 32])
const DELIMITERS = new Set('()<>[]{}/%'.split('').map((c) => c.charCodeAt(0)))
const MAX_FORM_DEPTH = 12

/** A small reader of content stream tokens: enough to follow operands and operators. */
class Tokens {
  i = 0
  constructor(private readonly b: Uint8Array) {}

  private skipWhite(): void {
    const b = this.b
    while (this.i < b.length) {
      if (WHITE.has(b[this.i])) this.i++
      else if (b[this.i] === 37)
        while (this.i < b.length && b[this.i] !== 10 && b[this.i] !== 13) this.i++
      else break
    }
  }

  private literal(): Uint8Array {
    const b = this.b
    const out: number[] = []
    let depth = 1
    this.i++
    while (this.i < b.length) {
      const c = b[this.i++]
      if (c === 92) {
        const e = b[this.i++]
        const simple: Record<number, number> = { 110: 10, 114: 13, 116: 9, 98: 8, 102: 12 }
        if (e in simple) out.push(simple[e])
        else if (e >= 48 && e <= 55) {
          let v = e - 48
          for (let k = 0; k < 2 && b[this.i] >= 48 && b[this.i] <= 55; k++)
            v = v * 8 + b[this.i++] - 48
          out.push(v & 255)
        } else if (e === 13) {
          if (b[this.i] === 10) this.i++
        } else if (e !== 10 && e !== undefined) out.push(e)
      } else if (c === 40) {
        depth++
        out.push(c)
      } else if (c === 41) {
        if (--depth === 0) break
        out.push(c)
      } else out.push(c)
    }
    return Uint8Array.from(out)
  }

  private hex(): Uint8Array {
    const b = this.b
    let digits = ''
    this.i++
    while (this.i < b.length && b[this.i] !== 62) {
      const c = String.fromCharCode(b[this.i++])
      if (/[0-9a-fA-F]/.test(c)) digits += c
    }
    this.i++
    if (digits.length % 2) digits += '0'
    return Uint8Array.from(digits.match(/../g) ?? [], (h) => parseInt(h, 16))
  }

  private word(): string {
    const b = this.b
    const start = this.i
    while (this.i < b.length && !WHITE.has(b[this.i]) && !DELIMITERS.has(b[this.i])) this.i++
    return String.fromCharCode(...b.subarray(start, this.i))
  }

  /** The next token: an operand, an operator (`{ op }`), or undefined at the end. */
  next(): Operand | { op: string } | undefined {
    this.skipWhite()
    const b = this.b
    if (this.i >= b.length) return undefined
    const c = b[this.i]
    if (c === 40) return this.literal()
    if (c === 60 && b[this.i + 1] === 60) {
      this.i += 2
      const dict = new Map<string, Operand>()
      for (;;) {
        const key = this.next()
        if (key === undefined || (typeof key === 'object' && 'op' in key)) break
        if (!(typeof key === 'object' && 'name' in key)) continue
        const value = this.next()
        if (value === undefined || (typeof value === 'object' && 'op' in value)) break
        dict.set(key.name, value as Operand)
      }
      return dict
    }
    if (c === 62 && b[this.i + 1] === 62) {
      this.i += 2
      return { op: '>>' }
    }
    if (c === 60) return this.hex()
    if (c === 91) {
      this.i++
      const items: Operand[] = []
      for (;;) {
        const item = this.next()
        if (item === undefined || (typeof item === 'object' && 'op' in item)) break
        items.push(item as Operand)
      }
      return items
    }
    if (c === 93) {
      this.i++
      return { op: ']' }
    }
    if (c === 47) {
      this.i++
      return { name: this.word() }
    }
    if (DELIMITERS.has(c)) {
      this.i++
      return this.next()
    }
    const w = this.word()
    if (/^[+-]?(\d+\.?\d*|\.\d+)$/.test(w)) return Number(w)
    if (w === 'ID') this.skipInlineImage()
    return { op: w }
  }

  /** An inline image's data ends at EI standing on its own. */
  private skipInlineImage(): void {
    const b = this.b
    this.i++
    while (this.i < b.length) {
      if (
        b[this.i] === 69 &&
        b[this.i + 1] === 73 &&
        WHITE.has(b[this.i - 1]) &&
        (this.i + 2 >= b.length || WHITE.has(b[this.i + 2]))
      ) {
        this.i += 2
        return
      }
      this.i++
    }
  }
}

function stringText(bytes: Uint8Array): string {
  return hasUtf16BOM(bytes) ? utf16Decode(bytes) : pdfDocEncodingDecode(bytes)
}

function streamBytes(stream: unknown): Uint8Array | undefined {
  if (!(stream instanceof PDFRawStream)) return undefined
  try {
    return decodePDFRawStream(stream).decode()
  } catch {
    return undefined
  }
}

function contentsOf(page: PDFPage): Uint8Array[] {
  const contents = page.node.lookup(PDFName.of('Contents'))
  if (contents instanceof PDFArray)
    return contents
      .asArray()
      .map((_, i) => streamBytes(contents.lookup(i)))
      .filter((b): b is Uint8Array => !!b)
  const one = streamBytes(contents)
  return one ? [one] : []
}

/** Every marked-content sequence begun on page `pageIndex`, in order. */
export function markedContentOf(doc: PDFDocument, pageIndex: number): MarkedContent[] {
  const page = doc.getPage(pageIndex)
  const out: MarkedContent[] = []
  const forms = new Set<unknown>()
  const visit = (bytes: Uint8Array, resources: PDFDict | undefined, depth: number) => {
    const tokens = new Tokens(bytes)
    const operands: Operand[] = []
    for (let token = tokens.next(); token !== undefined; token = tokens.next()) {
      if (!(typeof token === 'object' && 'op' in token)) {
        operands.push(token as Operand)
        continue
      }
      const op = token.op
      if (op === 'BMC') out.push({ order: out.length })
      else if (op === 'BDC') {
        const entry: MarkedContent = { order: out.length }
        const props = operands[operands.length - 1]
        if (props instanceof Map) {
          const text = props.get('ActualText')
          if (text instanceof Uint8Array) entry.actualText = stringText(text)
          const mcid = props.get('MCID')
          if (typeof mcid === 'number') entry.mcid = mcid
        } else if (props && typeof props === 'object' && 'name' in props) {
          const named = resources?.lookup(PDFName.of('Properties'))
          const dict = named instanceof PDFDict ? named.lookup(PDFName.of(props.name)) : undefined
          if (dict instanceof PDFDict) {
            const text = decodeText(dict.lookup(PDFName.of('ActualText')))
            if (text !== undefined) entry.actualText = text
            const mcid = dict.lookup(PDFName.of('MCID'))
            if (mcid instanceof PDFNumber) entry.mcid = mcid.asNumber()
          }
        }
        out.push(entry)
      } else if (op === 'Do' && depth < MAX_FORM_DEPTH) {
        const name = operands[operands.length - 1]
        const xobjects = resources?.lookup(PDFName.of('XObject'))
        if (name && typeof name === 'object' && 'name' in name && xobjects instanceof PDFDict) {
          const form = xobjects.lookup(PDFName.of(name.name))
          if (
            form instanceof PDFRawStream &&
            form.dict.lookup(PDFName.of('Subtype')) === PDFName.of('Form') &&
            !forms.has(form)
          ) {
            forms.add(form)
            const own = form.dict.lookup(PDFName.of('Resources'))
            const inner = streamBytes(form)
            if (inner) visit(inner, own instanceof PDFDict ? own : resources, depth + 1)
            forms.delete(form)
          }
        }
      }
      operands.length = 0
    }
  }
  const resources = page.node.lookup(PDFName.of('Resources'))
  for (const bytes of contentsOf(page))
    visit(bytes, resources instanceof PDFDict ? resources : undefined, 0)
  return out
}

/**
 * The names of the XObjects the page's own content draws (its Do operators),
 * or undefined when a content stream of it cannot be read.
 */
export function xobjectsDrawn(page: PDFPage): Set<string> | undefined {
  const contents = page.node.lookup(PDFName.of('Contents'))
  const count = contents instanceof PDFArray ? contents.size() : contents ? 1 : 0
  const streams = contentsOf(page)
  if (streams.length !== count) return undefined
  const names = new Set<string>()
  for (const bytes of streams) {
    const tokens = new Tokens(bytes)
    let last: unknown
    for (let token = tokens.next(); token !== undefined; token = tokens.next()) {
      if (typeof token === 'object' && 'op' in token) {
        if (token.op === 'Do' && last && typeof last === 'object' && 'name' in last)
          names.add((last as { name: string }).name)
        last = undefined
      } else last = token
    }
  }
  return names
}

/** The /ActualText of every structure element, with the page and the marked content it covers. */
export function structureTexts(doc: PDFDocument): StructureText[] {
  const root = doc.catalog.lookup(PDFName.of('StructTreeRoot'))
  if (!(root instanceof PDFDict)) return []
  const pageIndex = new Map(doc.getPages().map((p, i) => [p.ref.toString(), i]))
  const out: StructureText[] = []
  const seen = new Set<PDFDict>()
  const pageOf = (elem: PDFDict, inherited: number) => {
    const pg = elem.get(PDFName.of('Pg'))
    return pg ? (pageIndex.get(pg.toString()) ?? inherited) : inherited
  }
  // The marked-content ids an element holds directly or through its kids, by page.
  const walk = (elem: PDFDict, page: number, depth: number): Array<[number, number]> => {
    if (depth > 64 || seen.has(elem)) return []
    seen.add(elem)
    const here = pageOf(elem, page)
    const held: Array<[number, number]> = []
    const kids = elem.lookup(PDFName.of('K'))
    const list = kids instanceof PDFArray ? kids.asArray().map((_, i) => kids.lookup(i)) : [kids]
    for (const kid of list) {
      if (kid instanceof PDFNumber) held.push([here, kid.asNumber()])
      else if (kid instanceof PDFDict) {
        const mcid = kid.lookup(PDFName.of('MCID'))
        if (mcid instanceof PDFNumber) held.push([pageOf(kid, here), mcid.asNumber()])
        else held.push(...walk(kid, here, depth + 1))
      }
    }
    const text = decodeText(elem.lookup(PDFName.of('ActualText')))
    if (text?.trim()) {
      const pages = new Set(held.map(([p]) => p))
      if (pages.size === 0 && here >= 0) pages.add(here)
      for (const p of pages)
        if (p >= 0)
          out.push({ pageIndex: p, mcids: held.filter(([q]) => q === p).map(([, m]) => m), text })
    }
    return held
  }
  walk(root, -1, 0)
  return out
}
