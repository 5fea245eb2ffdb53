/**
 * The typed values of a hybrid form written into its XFA datasets too, so
 * that the XFA form, kept beside the ordinary one, shows what the ordinary
 * fields hold: each field's data element found by its full name
 * ("form1[0].who[0]" is form1/who in the data). Stateless.
 */
import {
  PDFArray,
  PDFDict,
  PDFHexString,
  PDFName,
  PDFRawStream,
  PDFRef,
  PDFString,
  decodePDFRawStream,
  deflate,
} from './pdfLib'
import type { PDFDocument } from 'pdf-lib'

const DATA_NS = 'http://www.xfa.org/schema/xfa-data/1.0/'

const elements = (el: Element): Element[] =>
  Array.from(el.childNodes).filter((n): n is Element => n.nodeType === 1)

/** The first xfa-data "data" element, in document order. */
function dataElement(datasets: Document): Element | undefined {
  const stack: Element[] = [datasets.documentElement]
  while (stack.length) {
    const el = stack.shift()!
    if (el.localName === 'data' && el.namespaceURI === DATA_NS) return el
    stack.unshift(...elements(el))
  }
  return undefined
}

/** The datasets packet of an XFA array, or nothing. */
function datasetsRef(xfa: unknown): PDFRef | undefined {
  if (!(xfa instanceof PDFArray)) return undefined
  for (let i = 0; i + 1 < xfa.size(); i += 2) {
    const name = xfa.get(i)
    const text = name instanceof PDFString || name instanceof PDFHexString ? name.decodeText() : ''
    const ref = xfa.get(i + 1)
    if (text === 'datasets' && ref instanceof PDFRef) return ref
  }
  return undefined
}

/** The data element of a full field name ("a[0].b[1]"), or nothing. */
function dataNode(data: Element, name: string): Element | undefined {
  let at: Element | undefined = data
  for (const part of name.split('.')) {
    const m = /^(.*?)(?:\[(\d+)\])?$/.exec(part)
    if (!m || !at) return undefined
    const same: Element[] = elements(at).filter((c) => c.localName === m[1])
    at = same[Number(m[2] ?? 0)]
  }
  return at && elements(at).length === 0 ? at : undefined
}

/**
 * Writes `values` (by full field name) into the datasets of the form's XFA
 * (`xfa`, the /XFA entry held aside). Answers false, writing nothing, when
 * the form has no datasets packet or a value has no data element of its own.
 */
export function writeXfaValues(
  doc: PDFDocument,
  xfa: unknown,
  values: ReadonlyArray<{ name: string; value: string }>,
): boolean {
  try {
    const ref = datasetsRef(xfa instanceof PDFRef ? doc.context.lookup(xfa) : xfa)
    const stream = ref ? doc.context.lookup(ref) : undefined
    if (!ref || !(stream instanceof PDFRawStream)) return false
    const text = new TextDecoder().decode(decodePDFRawStream(stream).decode())
    const parsed = new DOMParser().parseFromString(text, 'application/xml')
    if (!parsed.documentElement || parsed.getElementsByTagName('parsererror').length) return false
    const data = dataElement(parsed)
    if (!data) return false
    const nodes = values.map(({ name, value }) => ({ node: dataNode(data, name), value }))
    if (nodes.some((n) => !n.node)) return false
    for (const { node, value } of nodes) node!.textContent = value
    const bytes = deflate(new TextEncoder().encode(new XMLSerializer().serializeToString(parsed)))
    const dict = stream.dict.clone(doc.context) as PDFDict
    dict.set(PDFName.of('Filter'), PDFName.of('FlateDecode'))
    dict.delete(PDFName.of('DecodeParms'))
    dict.set(PDFName.of('Length'), doc.context.obj(bytes.length))
    doc.context.assign(ref, PDFRawStream.of(dict, bytes))
    return true
  } catch (err) {
    console.warn('Could not write the typed values into the XFA form:', err)
    return false
  }
}
