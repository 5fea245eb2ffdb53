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
import { PDFArray, PDFDict, PDFHexString, PDFName, PDFString } from './pdfLib'
import { treeEntries } from './embeddedFiles'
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

function pageLabelTexts(doc: PDFDocument, out: ShownText[]): void {
  const root = doc.catalog.lookup(PDFName.of('PageLabels'))
  for (const { name, holder, index } of treeEntries(
    root instanceof PDFDict ? root : undefined,
    'Nums',
  )) {
    const label = holder.lookup(index + 1)
    if (!(label instanceof PDFDict)) continue
    const text = textOf(label.lookup(PDFName.of('P')))
    if (text === undefined) continue
    out.push({
      kind: 'pageLabel',
      key: name,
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
  const tree = names instanceof PDFDict ? names.lookup(PDFName.of('Dests')) : undefined
  if (tree instanceof PDFDict)
    for (const { name, holder, index } of treeEntries(tree, 'Names')) {
      out.push({
        kind: 'destination',
        key: '',
        text: name,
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
