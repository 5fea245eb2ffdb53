/**
 * What Find and Redact reads from a document's objects with pdf-lib before it
 * reads the pages' text: a copy of the document whose pages have no edges
 * (so that text drawn outside a page is read too), each page's own box, the
 * replacement texts of the structure tree and of each page's marked content,
 * and the texts of the fields without a widget. Parsing and writing a large
 * file takes long, so in the window this runs on a worker of its own
 * (redactionReading.worker.ts); the answer is plain data either way.
 */
import type { PDFDocument } from 'pdf-lib'
import { asideWorker } from '../../document/asideWorker'
import { loadPdfDocument } from '../../document'
import { PDFArray, PDFName } from '../../document/pdfLib'
import { inheritedEntry, walkFieldTree } from '../../document/fieldTree'
import { decodeText } from '../../document/pdfValues'
import {
  markedContentOf,
  structureTexts,
  type MarkedContent,
  type StructureText,
} from '../../document/markedContent'

/** The marked content of one page: how many sequences it begins, and those with a replacement text. */
export interface MarkedPage {
  count: number
  actual: MarkedContent[]
}

/** A field without a widget: its full name and the texts it holds (value, default, tooltip). */
export interface UnplacedField {
  name: string
  texts: string[]
}

export interface RedactionReading {
  /** The bytes to read the pages' text from: the copy without edges, else the bytes themselves. */
  read: Uint8Array
  /** Each page's own box (its crop box within its media box), when the copy was made. */
  views?: number[][]
  structure: StructureText[]
  /** By page index. */
  marked: MarkedPage[]
  fields: UnplacedField[]
}

/** Reaches far beyond any page a person would draw on. */
const NO_EDGE = 1e5

/**
 * A copy of the document whose pages have no edges (pdf.js leaves out what
 * lies outside a page's box), and each page's own box as pdf.js reads it.
 * The bytes themselves when no copy can be written.
 */
async function withoutEdges(
  doc: PDFDocument,
  bytes: Uint8Array,
): Promise<{ read: Uint8Array; views?: number[][] }> {
  try {
    const views = doc.getPages().map((page) => {
      const m = page.getMediaBox()
      const c = page.getCropBox()
      const x1 = Math.max(m.x, c.x)
      const y1 = Math.max(m.y, c.y)
      const x2 = Math.min(m.x + m.width, c.x + c.width)
      const y2 = Math.min(m.y + m.height, c.y + c.height)
      return x2 > x1 && y2 > y1 ? [x1, y1, x2, y2] : [m.x, m.y, m.x + m.width, m.y + m.height]
    })
    const copy = await loadPdfDocument(bytes, { updateMetadata: false })
    for (const page of copy.getPages()) {
      page.node.set(
        PDFName.of('MediaBox'),
        copy.context.obj([-NO_EDGE, -NO_EDGE, NO_EDGE, NO_EDGE]),
      )
      page.node.delete(PDFName.of('CropBox'))
    }
    return { read: await copy.save({ updateFieldAppearances: false }), views }
  } catch {
    return { read: bytes }
  }
}

/** The values, defaults and tooltips of the fields that have no widget. */
export function unplacedFields(doc: PDFDocument): UnplacedField[] {
  const out: UnplacedField[] = []
  for (const field of walkFieldTree(doc)) {
    if (field.widgets.length > 0) continue
    const texts: string[] = []
    for (const key of ['V', 'DV', 'TU']) {
      const value = inheritedEntry(field, key)
      if (value instanceof PDFArray)
        for (let i = 0; i < value.size(); i++) texts.push(decodeText(value.lookup(i)) ?? '')
      else texts.push(decodeText(value) ?? '')
    }
    out.push({ name: field.name, texts: texts.filter(Boolean) })
  }
  return out
}

/**
 * Reads the document on this thread. Bytes pdf-lib cannot read give nothing
 * of their objects: their pages' text is read as it is.
 */
export async function readForRedaction(bytes: Uint8Array): Promise<RedactionReading> {
  const doc = await loadPdfDocument(bytes, { updateMetadata: false }).catch(() => undefined)
  if (!doc) return { read: bytes, structure: [], marked: [], fields: [] }
  const structure = structureTexts(doc)
  const marked = doc.getPages().map((_, i) => {
    const all = markedContentOf(doc, i)
    return { count: all.length, actual: all.filter((m) => m.actualText) }
  })
  const fields = unplacedFields(doc)
  const { read, views } = await withoutEdges(doc, bytes)
  return { read, views, structure, marked, fields }
}

const reader = asideWorker<Uint8Array, RedactionReading>(
  'reader of redaction targets',
  () => new Worker(new URL('./redactionReading.worker.ts', import.meta.url), { type: 'module' }),
  readForRedaction,
)

/**
 * Reads the document on the worker where there is one (the bytes are copied
 * to it; the caller's stay as they are), else on this thread.
 */
export function readForRedactionAside(bytes: Uint8Array): Promise<RedactionReading> {
  return reader.run(bytes)
}
