/**
 * The program's own standard annotations as other programs leave them.
 *
 * Another reviewer's program may move, recolour, comment or delete the marks
 * this program wrote. Each own annotation carries a seal, /VellumoSeal: the
 * record's type and a checksum of the entries a reader of comments shows
 * (place, colour, opacity, texts, points, border, target). On opening, an
 * annotation whose entries no longer match its seal was changed elsewhere: it
 * is read back into its record where its kind maps onto one, else it stays as
 * the file has it (and its record is dropped, so that no save overwrites
 * it). Annotations written before the seal existed count as unchanged.
 */
import {
  PDFArray,
  PDFBool,
  PDFDict,
  PDFHexString,
  PDFName,
  PDFNumber,
  PDFRawStream,
  PDFRef,
  PDFString,
  decodePDFRawStream,
  deflate,
} from './pdfLib'
import type { PDFDocument, PDFObject } from 'pdf-lib'
import { OWN_ANNOTATION_PREFIX } from './ownAnnotations'
import { crc32 } from './crc32'
import { pdfRectToRecordBox, type ViewBox } from './geometry'
import { decodeText } from './pdfValues'
import { pictureDataUrl } from './pictures'
import type { AnnotationRecord, AnnotationType, Point } from './records'

export const SEAL_KEY = 'VellumoSeal'

/** The entries the seal covers: what a reader of comments shows of a mark. */
const SEALED = [
  'Subtype',
  'Rect',
  'C',
  'IC',
  'CA',
  'Contents',
  'T',
  'QuadPoints',
  'InkList',
  'L',
  'Vertices',
  'BS',
  'A',
  'NM',
] as const

function canonical(value: PDFObject | undefined, dict: PDFDict, depth = 0): string {
  if (value === undefined) return '-'
  if (value instanceof PDFRef) {
    if (depth > 3) return 'R'
    return canonical(dict.context.lookup(value), dict, depth + 1)
  }
  if (value instanceof PDFNumber) return (Math.round(value.asNumber() * 100) / 100).toString()
  if (value instanceof PDFName) return `/${value.decodeText()}`
  if (value instanceof PDFString || value instanceof PDFHexString)
    return JSON.stringify(value.decodeText())
  if (value instanceof PDFBool) return value.asBoolean() ? 'true' : 'false'
  if (value instanceof PDFArray)
    return `[${value
      .asArray()
      .map((v) => canonical(v, dict, depth))
      .join(' ')}]`
  if (value instanceof PDFDict) {
    if (depth > 3) return 'D'
    const keys = value
      .keys()
      .map((k) => k.decodeText())
      .filter((k) => k !== 'Type')
      .sort()
    return `<<${keys.map((k) => `/${k} ${canonical(value.get(PDFName.of(k)), dict, depth + 1)}`).join(' ')}>>`
  }
  return '?'
}

/** The checksum of an annotation's sealed entries. */
export function annotationDigest(dict: PDFDict): string {
  const text = SEALED.map((key) => `${key}=${canonical(dict.get(PDFName.of(key)), dict)}`).join(';')
  return crc32(new TextEncoder().encode(text)).toString(16).padStart(8, '0')
}

/** Seals an annotation just written for a record of this type. */
export function sealAnnotation(dict: PDFDict, type: AnnotationType): void {
  dict.set(PDFName.of(SEAL_KEY), PDFString.of(`${type}:${annotationDigest(dict)}`))
}

/** The record type an annotation was sealed for, and whether it changed since. */
export function sealOf(dict: PDFDict): { type: string; changed: boolean } | undefined {
  const text = decodeText(dict.lookup(PDFName.of(SEAL_KEY)))
  const m = text ? /^([a-z]+):([0-9a-f]{8})$/.exec(text) : null
  if (!m) return undefined
  return { type: m[1], changed: m[2] !== annotationDigest(dict) }
}

/** The subtype each kind that reads back is written as. */
const SUBTYPES: Partial<Record<string, string[]>> = {
  rectangle: ['Square'],
  circle: ['Circle'],
  arrow: ['Line'],
  freehand: ['Ink'],
  highlight: ['Highlight'],
  underline: ['Underline'],
  strikethrough: ['StrikeOut'],
  comment: ['Highlight', 'Text'],
  text: ['FreeText'],
  stamp: ['Stamp'],
  link: ['Link'],
}

function numbers(value: PDFObject | undefined): number[] | undefined {
  if (!(value instanceof PDFArray)) return undefined
  const out: number[] = []
  for (const v of value.asArray()) {
    if (!(v instanceof PDFNumber)) return undefined
    out.push(v.asNumber())
  }
  return out
}

const hex2 = (v: number) =>
  Math.round(Math.min(1, Math.max(0, v)) * 255)
    .toString(16)
    .padStart(2, '0')

/** A colour array (grey, RGB or CMYK) as "#rrggbb", or nothing. */
function colorOf(value: PDFObject | undefined): string | undefined {
  const c = numbers(value)
  if (!c) return undefined
  if (c.length === 1) return `#${hex2(c[0]).repeat(3)}`
  if (c.length === 3) return `#${c.map(hex2).join('')}`
  if (c.length === 4) {
    const [cy, m, y, k] = c
    return `#${[cy, m, y].map((v) => hex2((1 - v) * (1 - k))).join('')}`
  }
  return undefined
}

function textEntry(dict: PDFDict, key: string): string | undefined {
  try {
    return decodeText(dict.lookup(PDFName.of(key)))
  } catch {
    return undefined
  }
}

/**
 * What another program's version of an own annotation makes of its record
 * (`type` is the record's), in record space of the page's view box; nothing
 * when the annotation no longer maps onto a record of that type (another
 * subtype, several strokes, an entry that does not read).
 */
export function readBackFields(
  type: string,
  dict: PDFDict,
  view: ViewBox,
): Partial<AnnotationRecord> | undefined {
  const subtype = dict.lookup(PDFName.of('Subtype'))
  const allowed = SUBTYPES[type]
  if (!allowed || !(subtype instanceof PDFName) || !allowed.includes(subtype.decodeText()))
    return undefined
  const kind = subtype.decodeText()
  // A measurement's line (it has /IT) is not an arrow.
  if (kind === 'Line' && dict.has(PDFName.of('IT'))) return undefined
  const fields: Partial<AnnotationRecord> = {}
  const color = colorOf(dict.lookup(PDFName.of('C')))
  if (color) fields.color = color
  const ca = dict.lookup(PDFName.of('CA'))
  if (ca instanceof PDFNumber) fields.opacity = Math.min(1, Math.max(0, ca.asNumber()))
  const bs = dict.lookup(PDFName.of('BS'))
  const sw = bs instanceof PDFDict ? bs.lookup(PDFName.of('W')) : undefined
  if (sw instanceof PDFNumber && ['rectangle', 'circle', 'arrow', 'freehand'].includes(type))
    fields.strokeWidth = Math.min(50, Math.max(0.5, sw.asNumber()))
  const rect = numbers(dict.lookup(PDFName.of('Rect')))
  if (!rect || rect.length !== 4) return undefined
  const box = pdfRectToRecordBox(view, rect)
  const contents = textEntry(dict, 'Contents')
  const author = textEntry(dict, 'T')

  switch (type) {
    case 'rectangle':
    case 'circle':
      Object.assign(fields, box)
      fields.fillStyle = dict.has(PDFName.of('IC')) ? 'solid' : 'outline'
      fields.comment = contents ?? ''
      break
    case 'arrow': {
      const l = numbers(dict.lookup(PDFName.of('L')))
      if (!l || l.length !== 4) return undefined
      fields.x = l[0] - view.left
      fields.y = view.top - l[1]
      fields.width = l[2] - l[0]
      fields.height = l[1] - l[3]
      if (contents !== undefined) fields.comment = contents
      break
    }
    case 'freehand': {
      const list = dict.lookup(PDFName.of('InkList'))
      if (!(list instanceof PDFArray) || list.size() !== 1) return undefined
      const flat = numbers(list.lookup(0))
      if (!flat || flat.length < 4 || flat.length % 2) return undefined
      const points: Point[] = []
      for (let i = 0; i < flat.length; i += 2)
        points.push({ x: flat[i] - view.left, y: view.top - flat[i + 1] })
      fields.points = points
      const xs = points.map((p) => p.x)
      const ys = points.map((p) => p.y)
      fields.x = Math.min(...xs)
      fields.y = Math.min(...ys)
      fields.width = Math.max(...xs) - fields.x
      fields.height = Math.max(...ys) - fields.y
      if (contents !== undefined) fields.comment = contents
      break
    }
    case 'highlight':
    case 'underline':
    case 'strikethrough':
    case 'comment': {
      if (kind === 'Text') {
        // A pinned note: its place is its top-left corner.
        fields.x = box.x
        fields.y = box.y
        fields.comment = contents ?? ''
        break
      }
      const quads = numbers(dict.lookup(PDFName.of('QuadPoints')))
      if (!quads || quads.length < 8 || quads.length % 8) return undefined
      const xs = quads.filter((_, i) => i % 2 === 0)
      const ys = quads.filter((_, i) => i % 2 === 1)
      Object.assign(
        fields,
        pdfRectToRecordBox(view, [
          Math.min(...xs),
          Math.min(...ys),
          Math.max(...xs),
          Math.max(...ys),
        ]),
      )
      if (contents !== undefined) fields.comment = contents
      break
    }
    case 'text':
      Object.assign(fields, box)
      if (contents !== undefined) fields.content = contents
      break
    case 'stamp':
      Object.assign(fields, box)
      break
    case 'link': {
      Object.assign(fields, box)
      const action = dict.lookup(PDFName.of('A'))
      const uri = action instanceof PDFDict ? textEntry(action, 'URI') : undefined
      if (uri) fields.linkUrl = uri
      break
    }
    default:
      return undefined
  }
  if (author !== undefined) fields.author = author
  for (const key of ['x', 'y'] as const)
    if (fields[key] !== undefined) fields[key] = Math.max(0, fields[key]!)
  return fields
}

/**
 * Whether a save keeps an own annotation as the file has it: another program
 * changed it in a way that does not map onto its record (so its record was
 * dropped on opening, and no save rewrites it).
 */
export function keptAsChangedElsewhere(dict: PDFDict, view: ViewBox): boolean {
  const seal = sealOf(dict)
  return !!seal?.changed && readBackFields(seal.type, dict, view) === undefined
}

/** One own annotation of a file, as the opening compares it with its record. */
export interface OwnAnnotationState {
  id: string
  /** Another program changed it since it was written. */
  changed?: boolean
  /** When changed: its record's fields as the file now has them; absent when it no longer maps. */
  fields?: Partial<AnnotationRecord>
  /** A signature's picture, read from its appearance (the only place it lives). */
  picture?: Uint8Array
}

/**
 * Compares the records read from a file with the file's own annotations (by
 * page index): a record the save had drawn (`drawn`) whose annotation is gone
 * is dropped; one whose annotation another program changed takes the file's
 * values where they map, else is dropped (the annotation stays as the file
 * has it). A signature without a picture takes the one its appearance
 * draws. Answers how many marks another program changed or deleted; the
 * records' `drawn` flags are taken off.
 */
export function reconcileWithFile(
  stored: Map<number, AnnotationRecord[]>,
  own: Map<number, readonly OwnAnnotationState[]>,
): number {
  let changed = 0
  for (const [pageNumber, records] of stored) {
    const states = new Map((own.get(pageNumber - 1) ?? []).map((s) => [s.id, s]))
    const kept: AnnotationRecord[] = []
    for (const record of records) {
      const drawn = record.drawn
      delete record.drawn
      const state = states.get(record.id)
      if (state?.picture && !record.imageData) record.imageData = pictureDataUrl(state.picture)
      if (!state) {
        if (drawn) changed++
        else kept.push(record)
        continue
      }
      if (!state.changed) {
        kept.push(record)
        continue
      }
      changed++
      if (!state.fields) continue
      const next: AnnotationRecord = { ...record, ...state.fields, updatedAt: new Date() }
      // A text box's styled runs no longer tell its text once another program rewrote it.
      if (state.fields.content !== undefined && next.richContent) {
        const plain = next.richContent.map((r) => r.text).join('')
        if (plain !== state.fields.content) delete next.richContent
      }
      if (next.comment === '' && !record.comment) delete next.comment
      kept.push(next)
    }
    if (kept.length) stored.set(pageNumber, kept)
    else stored.delete(pageNumber)
  }
  return changed
}

function pngChunk(type: string, data: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + data.length)
  const view = new DataView(out.buffer)
  view.setUint32(0, data.length)
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i)
  out.set(data, 8)
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)))
  return out
}

/** A PNG of 8-bit pixels: `channels` 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) per pixel. */
function encodePng(
  pixels: Uint8Array,
  width: number,
  height: number,
  channels: number,
): Uint8Array {
  const type = { 1: 0, 2: 4, 3: 2, 4: 6 }[channels]!
  const header = new Uint8Array(13)
  const hv = new DataView(header.buffer)
  hv.setUint32(0, width)
  hv.setUint32(4, height)
  header.set([8, type, 0, 0, 0], 8)
  const row = width * channels
  const raw = new Uint8Array((row + 1) * height)
  for (let y = 0; y < height; y++)
    raw.set(pixels.subarray(y * row, (y + 1) * row), y * (row + 1) + 1)
  const parts = [
    new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflate(raw)),
    pngChunk('IEND', new Uint8Array()),
  ]
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0))
  let at = 0
  for (const p of parts) (out.set(p, at), (at += p.length))
  return out
}

const filtersOf = (stream: PDFRawStream): string[] => {
  const filter = stream.dict.lookup(PDFName.of('Filter'))
  if (filter instanceof PDFName) return [filter.decodeText()]
  if (filter instanceof PDFArray)
    return filter.asArray().map((f) => (f instanceof PDFName ? f.decodeText() : '?'))
  return []
}

/** The 8-bit samples of an image XObject with `channels` channels, or nothing. */
function samplesOf(image: PDFRawStream, channels: number): Uint8Array | undefined {
  const size = (key: string) => image.dict.lookup(PDFName.of(key))
  const w = size('Width')
  const h = size('Height')
  const bits = size('BitsPerComponent')
  if (!(w instanceof PDFNumber) || !(h instanceof PDFNumber) || !(bits instanceof PDFNumber))
    return undefined
  if (bits.asNumber() !== 8) return undefined
  const data = decodePDFRawStream(image).decode()
  return data.length >= w.asNumber() * h.asNumber() * channels ? data : undefined
}

/**
 * The picture an own picture annotation draws (its appearance's /Img, as the
 * writer embeds it): JPEG bytes as they are, other pictures as a PNG made
 * from their RGB or grey samples and soft mask. Nothing when the appearance
 * holds no picture that reads so.
 */
export function appearancePicture(dict: PDFDict): Uint8Array | undefined {
  try {
    const ap = dict.lookup(PDFName.of('AP'))
    const normal = ap instanceof PDFDict ? ap.lookup(PDFName.of('N')) : undefined
    if (!(normal instanceof PDFRawStream)) return undefined
    const resources = normal.dict.lookup(PDFName.of('Resources'))
    const xobjects =
      resources instanceof PDFDict ? resources.lookup(PDFName.of('XObject')) : undefined
    const image = xobjects instanceof PDFDict ? xobjects.lookup(PDFName.of('Img')) : undefined
    if (!(image instanceof PDFRawStream)) return undefined
    const filters = filtersOf(image)
    if (filters.length === 1 && filters[0] === 'DCTDecode') return image.contents
    const space = image.dict.lookup(PDFName.of('ColorSpace'))
    const colours =
      space instanceof PDFName && space.decodeText() === 'DeviceRGB'
        ? 3
        : space instanceof PDFName && space.decodeText() === 'DeviceGray'
          ? 1
          : 0
    if (!colours) return undefined
    const width = (image.dict.lookup(PDFName.of('Width')) as PDFNumber).asNumber()
    const height = (image.dict.lookup(PDFName.of('Height')) as PDFNumber).asNumber()
    const colour = samplesOf(image, colours)
    if (!colour) return undefined
    const mask = image.dict.lookup(PDFName.of('SMask'))
    const alpha = mask instanceof PDFRawStream ? samplesOf(mask, 1) : undefined
    if (!alpha) return encodePng(colour, width, height, colours)
    const pixels = new Uint8Array(width * height * (colours + 1))
    for (let i = 0; i < width * height; i++) {
      for (let c = 0; c < colours; c++) pixels[i * (colours + 1) + c] = colour[i * colours + c]
      pixels[i * (colours + 1) + colours] = alpha[i]
    }
    return encodePng(pixels, width, height, colours + 1)
  } catch {
    return undefined
  }
}

/** The pictures of a document's signatures, which live only in their appearances, by record id. */
export function signaturePictures(doc: PDFDocument): Map<string, Uint8Array> {
  const found = new Map<string, Uint8Array>()
  for (const page of doc.getPages()) {
    const annots = page.node.lookup(PDFName.of('Annots'))
    if (!(annots instanceof PDFArray)) continue
    for (let i = 0; i < annots.size(); i++) {
      try {
        const dict = annots.lookup(i)
        if (!(dict instanceof PDFDict) || sealOf(dict)?.type !== 'signature') continue
        const name = decodeText(dict.lookup(PDFName.of('NM')))
        const picture = appearancePicture(dict)
        if (name?.startsWith(OWN_ANNOTATION_PREFIX) && picture)
          found.set(name.slice(OWN_ANNOTATION_PREFIX.length), picture)
      } catch {
        // An entry that does not read has no picture to give.
      }
    }
  }
  return found
}
