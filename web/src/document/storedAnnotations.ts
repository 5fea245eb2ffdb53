/**
 * The stored form of the program's editable annotations inside a PDF file.
 *
 * The Info dictionary's Keywords entry holds "Vellumo_Annotations:" followed
 * by a JSON object from page number (1-based, decimal) to the list of that
 * page's records; the pictures of picture-bearing records are embedded files
 * named "vellumo_img_" + the record's id. Readers validate every field and
 * bound what one file can make the program hold; writers write the records as
 * they stand in memory.
 */
import {
  ANNOTATION_TYPES,
  type AnnotationRecord,
  type AnnotationType,
  type MeasureRecord,
  type Point,
  type RichTextRun,
} from './records'
import { closePdfJs, openPdfJs, type PdfJsDocument } from '../pdfjs'
import { pictureDataUrl } from './pictures'
import { paperUnits, realUnits, measureKinds } from './measure'
import type { PaperUnit, RealUnit, MeasureKind } from './records'
import { keptLineSpacing } from './textLayout'

export const ANNOTATIONS_MARKER = 'Vellumo_Annotations'
export const PICTURE_FILE_PREFIX = 'vellumo_img_'

/** Limits of what a reader takes from one file. */
export const STORED_LIMITS = Object.freeze({
  maxPage: 10000,
  maxExtent: 10000,
  maxText: 100000,
  maxPoints: 10000,
  maxOptions: 500,
  maxOptionLength: 1000,
  maxRuns: 1000,
  maxName: 500,
  maxGroupId: 100,
  maxLink: 10000,
  maxFontName: 100,
  /** Records of the whole document; the rest are not read. */
  maxRecords: 100000,
  /** Points of all records of the document together. */
  maxTotalPoints: 2000000,
})

const TYPES = new Set<string>(ANNOTATION_TYPES)

type Json = unknown
type JsonObject = Record<string, Json>

const isObject = (v: Json): v is JsonObject =>
  typeof v === 'object' && v !== null && !Array.isArray(v)
const isNumber = (v: Json): v is number => typeof v === 'number' && Number.isFinite(v)
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))
const COLOR = /^#[0-9a-fA-F]{3,8}$/
const FONT_NAME = /^[A-Za-z0-9\s-]+$/
const ISO_DATE =
  /^\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?)?$/

function readDate(v: Json): Date {
  if (typeof v === 'string' && ISO_DATE.test(v.trim())) {
    const date = new Date(v.trim())
    if (!Number.isNaN(date.getTime())) return date
  }
  return new Date()
}

function readFontFamily(v: Json): string | undefined {
  return typeof v === 'string' && v !== '' && FONT_NAME.test(v)
    ? v.slice(0, STORED_LIMITS.maxFontName)
    : undefined
}

/** Whether a length (UTF-16 units) is within [min, max). */
const textIn = (v: Json, min: number, maxExclusive: number): v is string =>
  typeof v === 'string' && v.length >= min && v.length < maxExclusive

/** The measurement sub-record rebuilt from exactly its five values, or nothing. */
export function checkMeasure(value: Json): MeasureRecord | undefined {
  try {
    if (!isObject(value) || !isObject(value.scale)) return undefined
    const { kind, scale } = value as { kind: Json; scale: JsonObject }
    if (!measureKinds.includes(kind as MeasureKind)) return undefined
    if (!isNumber(scale.paper) || scale.paper <= 0) return undefined
    if (!isNumber(scale.real) || scale.real <= 0) return undefined
    if (!paperUnits.includes(scale.paperUnit as PaperUnit) && scale.paperUnit !== 'pt')
      return undefined
    if (!realUnits.includes(scale.realUnit as RealUnit)) return undefined
    return {
      kind: kind as MeasureKind,
      scale: {
        paper: scale.paper,
        paperUnit: scale.paperUnit as PaperUnit,
        real: scale.real,
        realUnit: scale.realUnit as RealUnit,
      },
    }
  } catch {
    return undefined
  }
}

function readRuns(value: Json): RichTextRun[] {
  if (!Array.isArray(value)) return []
  const runs: RichTextRun[] = []
  for (const entry of value) {
    if (runs.length >= STORED_LIMITS.maxRuns) break
    if (typeof entry !== 'object' || entry === null) continue
    const e = entry as JsonObject
    const run: RichTextRun = {
      text: typeof e.text === 'string' ? e.text.slice(0, STORED_LIMITS.maxText) : '',
    }
    if (typeof e.color === 'string' && COLOR.test(e.color)) run.color = e.color
    if (isNumber(e.fontSize) && e.fontSize >= 1 && e.fontSize <= 999) run.fontSize = e.fontSize
    const family = readFontFamily(e.fontFamily)
    if (family) run.fontFamily = family
    for (const flag of ['bold', 'italic', 'underline'] as const)
      if (typeof e[flag] === 'boolean') run[flag] = e[flag] as boolean
    runs.push(run)
  }
  return runs
}

/** What reading one document may still take. */
interface ReadBudget {
  records: number
  points: number
}

const unlimited = (): ReadBudget => ({ records: Infinity, points: Infinity })

function readPoints(value: unknown[], budget: ReadBudget): Point[] {
  const points: Point[] = []
  for (const entry of value) {
    if (points.length >= STORED_LIMITS.maxPoints || points.length >= budget.points) break
    if (!isObject(entry) || !isNumber(entry.x) || !isNumber(entry.y)) continue
    points.push({ x: Math.max(0, entry.x), y: Math.max(0, entry.y) })
  }
  return points
}

function validate(
  value: Json,
  pageNumber: number,
  budget: ReadBudget,
): AnnotationRecord | undefined {
  if (!isObject(value)) return undefined
  const v = value
  if (typeof v.id !== 'string' || v.id === '') return undefined
  if (typeof v.type !== 'string' || !TYPES.has(v.type)) return undefined
  const type = v.type as AnnotationType
  const extentMin = type === 'arrow' ? -STORED_LIMITS.maxExtent : 0
  const extent = (n: Json) => (isNumber(n) ? clamp(n, extentMin, STORED_LIMITS.maxExtent) : 0)

  const record: AnnotationRecord = {
    id: v.id,
    type,
    pageNumber,
    x: isNumber(v.x) ? Math.max(0, v.x) : 0,
    y: isNumber(v.y) ? Math.max(0, v.y) : 0,
    width: extent(v.width),
    height: extent(v.height),
    color: typeof v.color === 'string' && COLOR.test(v.color) ? v.color : '#000000',
    opacity: isNumber(v.opacity) ? clamp(v.opacity, 0, 1) : 1,
    content: typeof v.content === 'string' ? v.content.slice(0, STORED_LIMITS.maxText) : '',
    fontSize: isNumber(v.fontSize) ? clamp(v.fontSize, 1, 999) : 14,
    fontFamily: readFontFamily(v.fontFamily) ?? 'Arial',
    strokeWidth: isNumber(v.strokeWidth) ? clamp(v.strokeWidth, 0.5, 50) : 2,
    createdAt: readDate(v.createdAt),
    updatedAt: readDate(v.updatedAt),
  }
  if (Array.isArray(v.points)) {
    record.points = readPoints(v.points, budget)
    budget.points -= record.points.length
  }
  if (v.fontWeight === 'bold' || v.fontWeight === 'normal') record.fontWeight = v.fontWeight
  if (v.fontStyle === 'italic' || v.fontStyle === 'normal') record.fontStyle = v.fontStyle
  if (textIn(v.pageFont, 1, STORED_LIMITS.maxName)) record.pageFont = v.pageFont
  const lineSpacing = keptLineSpacing(v.lineSpacing)
  if (lineSpacing !== undefined) record.lineSpacing = lineSpacing

  const measure = checkMeasure(v.measure)
  if (type === 'measure') {
    if (!measure || (record.points?.length ?? 0) < 2) return undefined
  }
  if (measure) record.measure = measure

  if (v.fillStyle === 'solid' || v.fillStyle === 'outline') record.fillStyle = v.fillStyle
  if (typeof v.locked === 'boolean') record.locked = v.locked
  if (textIn(v.linkUrl, 1, STORED_LIMITS.maxLink)) record.linkUrl = v.linkUrl
  if (isNumber(v.textAscent) && v.textAscent > 0) record.textAscent = v.textAscent
  if (textIn(v.groupId, 1, STORED_LIMITS.maxGroupId)) record.groupId = v.groupId
  if (textIn(v.comment, 0, STORED_LIMITS.maxText)) record.comment = v.comment
  if (textIn(v.author, 0, STORED_LIMITS.maxName)) record.author = v.author
  if (['text', 'checkbox', 'dropdown', 'radio', 'signature'].includes(v.fieldType as string))
    record.fieldType = v.fieldType as AnnotationRecord['fieldType']
  if (textIn(v.exportValue, 1, STORED_LIMITS.maxName)) record.exportValue = v.exportValue
  if (isNumber(v.tabIndex) && v.tabIndex >= 0) record.tabIndex = Math.floor(v.tabIndex)
  if (typeof v.required === 'boolean') record.required = v.required
  if (typeof v.readOnly === 'boolean') record.readOnly = v.readOnly
  if (isNumber(v.maxLength) && v.maxLength > 0) record.maxLength = Math.floor(v.maxLength)
  if (v.fieldFormat === 'none' || v.fieldFormat === 'number' || v.fieldFormat === 'date')
    record.fieldFormat = v.fieldFormat
  if (textIn(v.fieldName, 1, STORED_LIMITS.maxName)) record.fieldName = v.fieldName
  if (textIn(v.originalFieldName, 1, STORED_LIMITS.maxName))
    record.originalFieldName = v.originalFieldName
  if (textIn(v.fieldValue, 1, STORED_LIMITS.maxText)) record.fieldValue = v.fieldValue
  if (typeof v.fieldChecked === 'boolean') record.fieldChecked = v.fieldChecked
  if (Array.isArray(v.fieldOptions))
    record.fieldOptions = v.fieldOptions
      .filter((o): o is string => typeof o === 'string')
      .slice(0, STORED_LIMITS.maxOptions)
      .map((o) => o.slice(0, STORED_LIMITS.maxOptionLength))
  if (typeof v.multiline === 'boolean') record.multiline = v.multiline
  if (isNumber(v.turn) && [0, 90, 180, 270].includes(v.turn)) record.turn = v.turn
  const runs = readRuns(v.richContent)
  if (runs.length) record.richContent = runs
  if (typeof v.imageAttachment === 'string' && v.imageAttachment.startsWith(PICTURE_FILE_PREFIX))
    record.imageAttachment = v.imageAttachment
  if (v.drawn === true) record.drawn = true
  return record
}

/** One stored record checked field by field, or nothing when it is dropped. */
export function validateStoredAnnotation(
  value: Json,
  pageNumber: number,
): AnnotationRecord | undefined {
  return validate(value, pageNumber, unlimited())
}

/**
 * A record that arrives from outside a file (live markup): validated like a
 * stored one, on a page from 1 to 10000, keeping a picture data URL.
 */
export function reviveAnnotation(value: Json, pageNumber: number): AnnotationRecord | undefined {
  if (!Number.isInteger(pageNumber) || pageNumber < 1 || pageNumber > STORED_LIMITS.maxPage)
    return undefined
  const record = validateStoredAnnotation(value, pageNumber)
  if (record && isObject(value) && typeof value.imageData === 'string')
    if (value.imageData.startsWith('data:image/')) record.imageData = value.imageData
  return record
}

/**
 * The records of the text after the marker and its colon, by page number.
 * Never fails: every problem gives fewer records.
 */
export function parseStoredAnnotations(text: string): Map<number, AnnotationRecord[]> {
  const pages = new Map<number, AnnotationRecord[]>()
  let parsed: Json
  try {
    parsed = JSON.parse(text)
  } catch (err) {
    console.warn('Failed to parse annotations from metadata:', err)
    return pages
  }
  if (!isObject(parsed)) return pages
  const budget: ReadBudget = {
    records: STORED_LIMITS.maxRecords,
    points: STORED_LIMITS.maxTotalPoints,
  }
  for (const [key, value] of Object.entries(parsed)) {
    if (budget.records <= 0) break
    const digits = /^\d+/.exec(key)
    if (!digits) continue
    const page = Number(digits[0])
    if (page < 1 || page > STORED_LIMITS.maxPage || !Array.isArray(value)) continue
    const records: AnnotationRecord[] = []
    for (const entry of value) {
      if (budget.records <= 0) break
      const record = validate(entry, page, budget)
      if (!record) continue
      records.push(record)
      budget.records--
    }
    if (records.length) pages.set(page, records)
  }
  return pages
}

function isoTime(value: Date | string | undefined): string {
  if (typeof value === 'string') return value
  if (value instanceof Date && !Number.isNaN(value.getTime())) return value.toISOString()
  return new Date().toISOString()
}

export type AnnotationPages =
  | ReadonlyMap<number, readonly AnnotationRecord[]>
  | Readonly<Record<number, readonly AnnotationRecord[]>>

/** The pages of a page map as [page number, records] in ascending page order. */
export function annotationPageEntries(
  pages: AnnotationPages,
): Array<[number, readonly AnnotationRecord[]]> {
  const entries: Array<[number, readonly AnnotationRecord[]]> =
    pages instanceof Map
      ? [...pages.entries()]
      : Object.entries(pages).map(([k, v]) => [Number(k), v as readonly AnnotationRecord[]])
  return entries
}

/** The stored form of one record. */
export function storedRecord(record: AnnotationRecord, drawn = false): Record<string, unknown> {
  const { imageData, imageAttachment: _old, drawn: _drawn, ...rest } = record
  const stored: Record<string, unknown> = {
    ...rest,
    createdAt: isoTime(record.createdAt),
    updatedAt: isoTime(record.updatedAt),
  }
  if (imageData) stored.imageAttachment = PICTURE_FILE_PREFIX + record.id
  if (drawn) stored.drawn = true
  return stored
}

/**
 * The JSON text of the records (form-field records already taken out by the
 * caller); `drawn` names the records a standard annotation was written for.
 */
export function serializeStoredAnnotations(
  pages: AnnotationPages,
  drawn?: ReadonlySet<string>,
): string {
  const parts: string[] = []
  const entries = annotationPageEntries(pages)
    .filter(([page, records]) => Number.isInteger(page) && page >= 1 && records.length > 0)
    .sort((a, b) => a[0] - b[0])
  for (const [page, records] of entries)
    parts.push(
      `${JSON.stringify(String(page))}:${JSON.stringify(records.map((r) => storedRecord(r, !!drawn?.has(r.id))))}`,
    )
  return `{${parts.join(',')}}`
}

/** The program's picture files among a pdf.js document's attachments, by name. */
export async function picturesOf(doc: PdfJsDocument): Promise<Map<string, Uint8Array>> {
  const pictures = new Map<string, Uint8Array>()
  try {
    const attachments = await doc.getAttachments()
    if (attachments)
      for (const [name, attachment] of attachments) {
        if (!name.startsWith(PICTURE_FILE_PREFIX)) continue
        const content = attachment.content ?? (await doc.getAttachmentContent(name))
        if (content && content.length > 0) pictures.set(name, content)
      }
  } catch (err) {
    console.warn('Could not read embedded attachments:', err)
  }
  return pictures
}

/**
 * The program's embedded picture files of a document, by name. Never fails:
 * a listing failure is logged and gives what was read so far.
 */
export async function readPictureAttachments(bytes: Uint8Array): Promise<Map<string, Uint8Array>> {
  let doc: PdfJsDocument | undefined
  try {
    doc = await openPdfJs(bytes)
    return await picturesOf(doc)
  } catch (err) {
    console.warn('Could not read embedded attachments:', err)
    return new Map()
  } finally {
    await closePdfJs(doc)
  }
}

/** Gives each record its picture back from the listed files and drops `imageAttachment`. */
export function restorePictures(
  pages: Iterable<readonly AnnotationRecord[]>,
  pictures: ReadonlyMap<string, Uint8Array>,
): void {
  for (const records of pages)
    for (const record of records) {
      const name = record.imageAttachment
      const bytes = name ? pictures.get(name) : undefined
      if (bytes) record.imageData = pictureDataUrl(bytes)
      delete record.imageAttachment
    }
}
