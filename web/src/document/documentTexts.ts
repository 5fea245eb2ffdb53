/**
 * The texts a document shows outside its pages' content, in one walk: the
 * document information's text entries, the page labels' prefixes, the
 * addresses of link annotations (a web address, or the file another document
 * is opened from) and the names of named destinations. Strings are read as
 * their decoded text whatever their form (PDFDocEncoding or UTF-16, literal
 * or hexadecimal).
 *
 * Each text found can be changed in place (`replace`): a text with a new value
 * (written as a hexadecimal UTF-16 string when it needs one), or, with null,
 * the entry, the link action or the destination taken away. Readers (a search
 * for hidden words) and writers (redaction's scrub) go through this walk.
 * Bookmarks are not among them: the window keeps the outline as records.
 */
import { PDFArray, PDFDict, PDFHexString, PDFName, PDFNumber, PDFRef, PDFString } from './pdfLib'
import type { PDFDocument } from 'pdf-lib'

export type ShownTextKind = 'info' | 'pageLabel' | 'linkAddress' | 'destination'

export interface ShownText {
  kind: ShownTextKind
  /** The information entry's key; the page index (0-based) a label or a link starts at or stands on. */
  key: string
  text: string
  /** Writes `next` in its place; null takes the entry (or link action, or destination) away. */
  replace(next: string | null): void
}

/** The dates hold no words and are not texts a person wrote. */
const DATES = new Set(['CreationDate', 'ModDate'])

/** The decoded text of a string object; undefined for anything else. */
export function textOf(value: unknown): string | undefined {
  if (value instanceof PDFString || value instanceof PDFHexString) return value.decodeText()
  return undefined
}

/** A string object holding `text`: literal when it is plain ASCII, else hexadecimal UTF-16. */
function stringOf(text: string): PDFString | PDFHexString {
  // eslint-disable-next-line no-control-regex
  return /^[\x20-\x7e]*$/.test(text)
    ? PDFString.of(text.replace(/[\\()]/g, '\\$&'))
    : PDFHexString.fromText(text)
}

function infoTexts(doc: PDFDocument, out: ShownText[]): void {
  const info = doc.context.lookup(doc.context.trailerInfo.Info)
  if (!(info instanceof PDFDict)) return
  for (const name of info.keys()) {
    const key = name.decodeText()
    if (DATES.has(key)) continue
    const text = textOf(info.lookup(name))
    if (text === undefined) continue
    out.push({
      kind: 'info',
      key,
      text,
      replace: (next) =>
        next === null ? info.delete(name) : info.set(name, PDFHexString.fromText(next)),
    })
  }
}

/** The leaves of a number or name tree: [key object, value] pairs, each node once. */
function treeLeaves(
  doc: PDFDocument,
  root: unknown,
  kids: 'Nums' | 'Names',
): Array<{ holder: PDFArray; index: number }> {
  const found: Array<{ holder: PDFArray; index: number }> = []
  const seen = new Set<PDFDict>()
  const visit = (node: unknown) => {
    const dict = node instanceof PDFRef ? doc.context.lookup(node) : node
    if (!(dict instanceof PDFDict) || seen.has(dict)) return
    seen.add(dict)
    const pairs = dict.lookup(PDFName.of(kids))
    if (pairs instanceof PDFArray)
      for (let i = 0; i + 1 < pairs.size(); i += 2) found.push({ holder: pairs, index: i })
    const children = dict.lookup(PDFName.of('Kids'))
    if (children instanceof PDFArray)
      for (let i = 0; i < children.size(); i++) visit(children.get(i))
  }
  visit(root)
  return found
}

function pageLabelTexts(doc: PDFDocument, out: ShownText[]): void {
  for (const { holder, index } of treeLeaves(
    doc,
    doc.catalog.get(PDFName.of('PageLabels')),
    'Nums',
  )) {
    const start = holder.lookup(index)
    const label = holder.lookup(index + 1)
    if (!(label instanceof PDFDict)) continue
    const text = textOf(label.lookup(PDFName.of('P')))
    if (text === undefined) continue
    out.push({
      kind: 'pageLabel',
      key: start instanceof PDFNumber ? String(start.asNumber()) : '',
      text,
      replace: (next) =>
        next ? label.set(PDFName.of('P'), stringOf(next)) : label.delete(PDFName.of('P')),
    })
  }
}

/** The address an action opens: a web address, or another file's name. */
function actionAddress(action: PDFDict): { key: PDFName; holder: PDFDict } | undefined {
  const uri = PDFName.of('URI')
  if (textOf(action.lookup(uri)) !== undefined) return { key: uri, holder: action }
  const file = action.lookup(PDFName.of('F'))
  if (textOf(file) !== undefined) return { key: PDFName.of('F'), holder: action }
  if (file instanceof PDFDict)
    for (const k of ['UF', 'F'])
      if (textOf(file.lookup(PDFName.of(k))) !== undefined)
        return { key: PDFName.of(k), holder: file }
  return undefined
}

function linkTexts(doc: PDFDocument, out: ShownText[]): void {
  doc.getPages().forEach((page, index) => {
    const annots = page.node.lookup(PDFName.of('Annots'))
    if (!(annots instanceof PDFArray)) return
    for (let i = 0; i < annots.size(); i++) {
      const annot = annots.lookup(i)
      if (!(annot instanceof PDFDict)) continue
      const action = annot.lookup(PDFName.of('A'))
      if (!(action instanceof PDFDict)) continue
      const address = actionAddress(action)
      if (!address) continue
      out.push({
        kind: 'linkAddress',
        key: String(index),
        text: textOf(address.holder.lookup(address.key))!,
        // A link whose address goes keeps its place on the page and opens nothing.
        replace: (next) =>
          next === null
            ? annot.delete(PDFName.of('A'))
            : address.holder.set(address.key, stringOf(next)),
      })
    }
  })
}

function destinationTexts(doc: PDFDocument, out: ShownText[]): void {
  const names = doc.catalog.lookup(PDFName.of('Names'))
  if (names instanceof PDFDict)
    for (const { holder, index } of treeLeaves(doc, names.get(PDFName.of('Dests')), 'Names')) {
      const text = textOf(holder.lookup(index))
      if (text === undefined) continue
      out.push({
        kind: 'destination',
        key: '',
        text,
        replace: (next) => {
          if (next === null) {
            holder.remove(index + 1)
            holder.remove(index)
          } else holder.set(index, stringOf(next))
        },
      })
    }
  const dests = doc.catalog.lookup(PDFName.of('Dests'))
  if (dests instanceof PDFDict)
    for (const name of dests.keys())
      out.push({
        kind: 'destination',
        key: '',
        text: name.decodeText(),
        replace: (next) => {
          const value = dests.get(name)
          dests.delete(name)
          if (next && value) dests.set(PDFName.of(next), value)
        },
      })
}

/**
 * Every text the document shows outside its pages' content, in the order:
 * information entries, page labels, link addresses, named destinations.
 */
export function documentTexts(doc: PDFDocument): ShownText[] {
  const out: ShownText[] = []
  infoTexts(doc, out)
  pageLabelTexts(doc, out)
  linkTexts(doc, out)
  destinationTexts(doc, out)
  return out
}
