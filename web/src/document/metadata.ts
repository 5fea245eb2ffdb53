/**
 * Document properties: the descriptive entries of the Info dictionary as the
 * properties dialog shows and edits them, and the user's own keywords.
 *
 * The Keywords entry is the user's: the program's stored annotations live in
 * an Info entry of its own, /VellumoAnnotations (see storedAnnotations.ts).
 * Files written before kept the records in Keywords and the user's keywords
 * in /VellumoKeywords; they are still read, and the next save puts each back
 * where it belongs.
 *
 * Each entry is read on its own: one unreadable entry (a date that is no
 * date, a number where a text belongs) leaves that one field empty, never the
 * whole dialog. Saving writes only the entries the user changed (and the
 * modification date); the document is read without the writing library's
 * stamp, so the dialog shows the document's own producer and dates. A
 * cleared entry goes; the XMP metadata, which repeats the entries, is
 * written again from them (`writeXmpFromInfo`), so that it never keeps a
 * value the entries no longer have.
 */
import { decodePDFRawStream, PDFDict, PDFHexString, PDFName, PDFRawStream } from './pdfLib'
import type { PDFDocument } from 'pdf-lib'
import { headerVersion, loadPdfDocument, saveKeepingVersion } from './pdfLoader'
import { decodeText } from './pdfValues'
import { ANNOTATIONS_MARKER } from './storedAnnotations'
import { EMPTY_METADATA, type DocumentMetadata } from './properties'

export { EMPTY_METADATA, formatMetadataDate, type DocumentMetadata } from './properties'

/** Where files written before kept the user's keywords while Keywords held the records. */
export const USER_KEYWORDS_KEY = 'VellumoKeywords'
/** The Info entry holding the stored annotations text (marker, colon, JSON). */
export const RECORDS_INFO_KEY = 'VellumoAnnotations'

/** The stored annotations text among an Info dictionary's texts, the earlier place (Keywords) too. */
export function storedAnnotationsIn(text: (key: string) => string | undefined): string | null {
  const prefix = `${ANNOTATIONS_MARKER}:`
  for (const key of [RECORDS_INFO_KEY, 'Keywords']) {
    const value = text(key)
    if (value?.startsWith(prefix)) return value
  }
  return null
}

/** The descriptive text entries of the Info dictionary, each with a label of its own. */
export const DESCRIPTIVE_INFO_KEYS = [
  'Title',
  'Author',
  'Subject',
  'Keywords',
  'Creator',
  'Producer',
  USER_KEYWORDS_KEY,
] as const

/** The Info dictionary of a document, made when it has none. */
export function infoDictOf(doc: PDFDocument): PDFDict {
  const context = doc.context
  const existing = context.lookup(context.trailerInfo.Info)
  if (existing instanceof PDFDict) return existing
  const info = context.obj({})
  context.trailerInfo.Info = context.register(info)
  return info
}

function infoText(info: PDFDict, key: string): string | undefined {
  try {
    return decodeText(info.lookup(PDFName.of(key)))
  } catch {
    return undefined
  }
}

/**
 * A PDF date ("D:YYYYMMDDHHmmSSOHH'mm'", every part after the year optional,
 * the "D:" too) as a time, or nothing when it is not a valid date. The offset
 * is read as writers put it: "Z", "Z'" or "Z00'00'", "+01'00'", "+01'00",
 * "+0100", "+01'" or "+01" (no minutes).
 */
export function parsePdfDate(text: string | undefined): Date | undefined {
  if (!text) return undefined
  const m =
    /^(?:D:)?(\d{4})(\d{2})?(\d{2})?(\d{2})?(\d{2})?(\d{2})?(?:(Z)'?(?:00'?(?:00'?)?)?|([+-])(\d{2})(?:'?(\d{2}))?'?)?\s*$/.exec(
      text.trim(),
    )
  if (!m) return undefined
  const [year, month = 1, day = 1, hour = 0, minute = 0, second = 0] = m
    .slice(1, 7)
    .map((p) => (p === undefined ? undefined : Number(p))) as number[]
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return undefined
  if (m[8] && (Number(m[9]) > 23 || Number(m[10] ?? 0) > 59)) return undefined
  let offset = 0
  if (m[8]) offset = (m[8] === '-' ? -1 : 1) * (Number(m[9]) * 60 + Number(m[10] ?? 0))
  const time = Date.UTC(year, month - 1, day, hour, minute, second) - offset * 60000
  const date = new Date(time)
  return Number.isNaN(time) ? undefined : date
}

function infoDate(info: PDFDict, key: string): string {
  return parsePdfDate(infoText(info, key))?.toISOString() ?? ''
}

/** The user's own keywords of an Info dictionary. */
export function userKeywordsOf(info: PDFDict): string {
  const keywords = infoText(info, 'Keywords') ?? ''
  if (keywords.startsWith(`${ANNOTATIONS_MARKER}:`)) return infoText(info, USER_KEYWORDS_KEY) ?? ''
  return keywords
}

/** Entries the dialog does not offer as the document's own: dates, the program's keys, trapping. */
const NOT_CUSTOM = new Set<string>([...DESCRIPTIVE_INFO_KEYS, 'CreationDate', 'ModDate', 'Trapped'])

function customEntries(info: PDFDict): Array<{ key: string; value: string }> {
  const out: Array<{ key: string; value: string }> = []
  for (const name of info.keys()) {
    const key = name.decodeText()
    if (NOT_CUSTOM.has(key) || key.startsWith('Vellumo')) continue
    const value = infoText(info, key)
    if (value !== undefined) out.push({ key, value })
  }
  return out
}

function readMetadata(info: PDFDict): DocumentMetadata {
  return {
    custom: customEntries(info),
    title: infoText(info, 'Title') ?? '',
    author: infoText(info, 'Author') ?? '',
    subject: infoText(info, 'Subject') ?? '',
    creator: infoText(info, 'Creator') ?? '',
    producer: infoText(info, 'Producer') ?? '',
    creationDate: infoDate(info, 'CreationDate'),
    modificationDate: infoDate(info, 'ModDate'),
    keywords: userKeywordsOf(info),
  }
}

const loadForProperties = (bytes: Uint8Array) =>
  loadPdfDocument(bytes, { ignoreEncryption: true, updateMetadata: false })

/** The document's properties; never fails (an unloadable document gives empty texts). */
export async function extractPDFMetadata(bytes: Uint8Array): Promise<DocumentMetadata> {
  try {
    return readMetadata(infoDictOf(await loadForProperties(bytes)))
  } catch (err) {
    console.warn('Failed to extract PDF metadata:', err)
    return { ...EMPTY_METADATA }
  }
}

/**
 * Writes the user's keywords into Keywords (no keywords leave no entry, never
 * an empty one) and the stored annotations text (marker, colon, JSON) into
 * /VellumoAnnotations (removed with null); the earlier /VellumoKeywords goes.
 */
export function writeKeywords(
  info: PDFDict,
  keywords: string,
  storedAnnotations: string | null,
): void {
  const keywordsKey = PDFName.of('Keywords')
  const recordsKey = PDFName.of(RECORDS_INFO_KEY)
  if (keywords) info.set(keywordsKey, PDFHexString.fromText(keywords))
  else info.delete(keywordsKey)
  info.delete(PDFName.of(USER_KEYWORDS_KEY))
  if (storedAnnotations !== null) info.set(recordsKey, PDFHexString.fromText(storedAnnotations))
  else info.delete(recordsKey)
}

/** The stored annotations text of an Info dictionary, or null when it holds none. */
export function storedAnnotationsText(info: PDFDict): string | null {
  return storedAnnotationsIn((key) => infoText(info, key))
}

const escapeXml = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')

/** An ISO 8601 time of a PDF date entry, or nothing. */
function isoDate(info: PDFDict, key: string): string | undefined {
  const date = parsePdfDate(infoText(info, key))
  return date ? date.toISOString() : undefined
}

/**
 * Writes the document's XMP metadata again from its information entries,
 * when it has XMP: title, author, subject, keywords, creating application,
 * producer and dates, and the PDF/A identification it declared. Nothing
 * else of the old packet stays (it could repeat an entry cleared since).
 */
export function writeXmpFromInfo(doc: PDFDocument): void {
  const metadataKey = PDFName.of('Metadata')
  const old = doc.catalog.lookup(metadataKey)
  if (!old) return
  let part: string | undefined
  let conformance: string | undefined
  if (old instanceof PDFRawStream)
    try {
      const xml = new TextDecoder().decode(decodePDFRawStream(old).decode())
      part = /pdfaid:part(?:="|>)\s*(\d)/.exec(xml)?.[1]
      conformance = /pdfaid:conformance(?:="|>)\s*([ABUabu])/.exec(xml)?.[1]?.toUpperCase()
    } catch {
      // A packet that does not read declares nothing.
    }
  const info = infoDictOf(doc)
  const text = (key: string) => infoText(info, key) || undefined
  const element = (tag: string, value: string | undefined, container?: 'Alt' | 'Seq' | 'Bag') => {
    if (value === undefined) return ''
    const v = escapeXml(value)
    if (!container) return `<${tag}>${v}</${tag}>`
    const li =
      container === 'Alt' ? `<rdf:li xml:lang="x-default">${v}</rdf:li>` : `<rdf:li>${v}</rdf:li>`
    return `<${tag}><rdf:${container}>${li}</rdf:${container}></${tag}>`
  }
  const body = [
    element('dc:title', text('Title'), 'Alt'),
    element('dc:creator', text('Author'), 'Seq'),
    element('dc:description', text('Subject'), 'Alt'),
    element('pdf:Keywords', userKeywordsOf(info) || undefined),
    element('pdf:Producer', text('Producer')),
    element('xmp:CreatorTool', text('Creator')),
    element('xmp:CreateDate', isoDate(info, 'CreationDate')),
    element('xmp:ModifyDate', isoDate(info, 'ModDate')),
    element('pdfaid:part', part),
    element('pdfaid:conformance', part ? conformance : undefined),
  ].join('')
  const xml =
    '<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>' +
    '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">' +
    '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"' +
    ' xmlns:pdf="http://ns.adobe.com/pdf/1.3/" xmlns:xmp="http://ns.adobe.com/xap/1.0/"' +
    ' xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/">' +
    body +
    '</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>'
  const stream = doc.context.stream(new TextEncoder().encode(xml), {
    Type: 'Metadata',
    Subtype: 'XML',
  })
  doc.catalog.set(metadataKey, doc.context.register(stream))
}

/**
 * Writes the entries of `metadata` that differ from the document's (title,
 * author, subject, creator, producer, keywords, and the custom entries: one
 * missing from `metadata.custom` or empty is removed) and the modification
 * date, an entry made empty removed; writes the XMP again from the entries.
 * Returns the new bytes. Fails with the loading or saving error.
 */
export async function updatePDFMetadata(
  bytes: Uint8Array,
  metadata: DocumentMetadata,
  now: Date = new Date(),
): Promise<Uint8Array> {
  const doc = await loadForProperties(bytes)
  const info = infoDictOf(doc)
  const before = readMetadata(info)
  const texts = [
    ['title', 'Title'],
    ['author', 'Author'],
    ['subject', 'Subject'],
    ['creator', 'Creator'],
    ['producer', 'Producer'],
  ] as const
  for (const [field, key] of texts)
    if ((metadata[field] ?? '') !== before[field]) {
      const value = metadata[field] ?? ''
      if (value) info.set(PDFName.of(key), PDFHexString.fromText(value))
      else info.delete(PDFName.of(key))
    }
  if ((metadata.keywords ?? '') !== before.keywords)
    writeKeywords(info, metadata.keywords ?? '', storedAnnotationsText(info))
  if (metadata.custom) {
    const wanted = new Map(metadata.custom.map((entry) => [entry.key, entry.value]))
    for (const { key, value } of before.custom ?? []) {
      const next = wanted.get(key) ?? ''
      if (!next) info.delete(PDFName.of(key))
      else if (next !== value) info.set(PDFName.of(key), PDFHexString.fromText(next))
    }
  }
  doc.setModificationDate(now)
  writeXmpFromInfo(doc)
  return saveKeepingVersion(doc, headerVersion(doc))
}
