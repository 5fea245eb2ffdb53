/**
 * Signing a PDF with a PKCS#12 certificate file and checking the certificate
 * signatures a PDF carries. Loaded on first use; holds no state.
 *
 * Checking is strict about what was signed: the ByteRange must be four
 * non-negative integers starting at 0, in order, whose gap is exactly this
 * dictionary's /Contents string; a signature over less than the whole file
 * has its own status; MD5 is refused and SHA-1 reported as weak. Trust in the
 * signer's certificate is not examined.
 */
import forge from 'node-forge'
import {
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFNumber,
  PDFRef,
  PDFString,
  degrees,
  rgb,
} from '../../document/pdfLib'
import type { PDFFont, PDFPage } from 'pdf-lib'
import { loadPdfDocument } from '../../document/pdfLoader'
import { boundFieldTree } from '../../document/formFields'
import { parsePdfDate } from '../../document/metadata'
import { hexStringBytes } from '../../document/pdfValues'
import { pageViewBox, recordPointToPdf } from '../../document/geometry'
import { embedFieldFont, normaliseDrawnText, textWidth } from '../../document/fonts'
import { drawTextInFonts } from '../../document/drawnText'
import {
  displayedSize,
  displayToPage,
  pageBoxToDisplay,
  roundToQuarterTurn,
  type Box,
} from '../../viewer/pageFrame'
import { SIGN_STAMP_HEIGHT, SIGN_STAMP_WIDTH } from './signingPlace'
import {
  SignatureError,
  attributesDigest,
  type DigestName,
  certificateNames,
  fromBinary,
  digestRanges,
  hashRanges,
  readCertificateFile,
  readSignedData,
  signDetached,
  toBinary,
  verifyRsa,
} from './cms'

export { SignatureError } from './cms'

export interface SignOptions {
  p12Data: Uint8Array
  password: string
  reason?: string
  location?: string
  /** 1-based page of the visible stamp; absent for none. */
  visiblePage?: number
  /**
   * Where on that page the person placed the stamp: its box in the unrotated
   * frame of the page's visible box (page units from its top left, y down),
   * as `placedBox` answers it. Lower right of the page as shown when absent.
   */
  visibleBox?: Box
}

const STAMP_WIDTH = SIGN_STAMP_WIDTH
const STAMP_HEIGHT = SIGN_STAMP_HEIGHT
/** The unplaced stamp's distance from the right and bottom of the page as shown. */
const STAMP_MARGIN = 24

/**
 * What a check found: `intact` (unchanged since signing; identity not
 * verified), `partial` (unchanged, but later changes follow unsigned),
 * `weakDigest` (SHA-1), `refusedDigest` (MD5), `modified`, `badSignature`,
 * `error`.
 */
export type SignatureStatus =
  'intact' | 'partial' | 'weakDigest' | 'refusedDigest' | 'modified' | 'badSignature' | 'error'

export interface SignatureCheck {
  fieldName: string
  signerName: string
  issuer: string
  signedAt?: Date
  reason?: string
  digestIntact: boolean
  signatureValid: boolean
  coversWholeDocument: boolean
  digestAlgorithm?: string
  status: SignatureStatus
  /** Catalogue key (below `sign.errors`) of a failure while checking. */
  errorCode?: string
  /** English text of that failure, for the console. */
  error?: string
}

export const RESERVED_BYTES = 8192
const PLACEHOLDER_DIGITS = RESERVED_BYTES * 2
const BYTE_RANGE_PLACEHOLDER = 9999999999

const latin1 = new TextDecoder('latin1')

/** A PDF date string in UTC: D:YYYYMMDDHHmmSSZ. */
export function pdfDate(date: Date): string {
  const p = (n: number) => String(n).padStart(2, '0')
  return `D:${date.getUTCFullYear()}${p(date.getUTCMonth() + 1)}${p(date.getUTCDate())}${p(
    date.getUTCHours(),
  )}${p(date.getUTCMinutes())}${p(date.getUTCSeconds())}Z`
}

/** A PDF text string: a literal with escapes when printable ASCII, else UTF-16BE hex. */
export function pdfText(text: string): PDFString | PDFHexString {
  if (/^[\x20-\x7e]*$/.test(text)) return PDFString.of(text.replace(/[\\()]/g, (c) => '\\' + c))
  return PDFHexString.fromText(text)
}

function fieldNames(doc: PDFDocument): Set<string> {
  const names = new Set<string>()
  const restore = boundFieldTree(doc)
  try {
    for (const f of doc.getForm().getFields()) names.add(f.getName())
  } catch (err) {
    console.warn('Could not list the form fields:', err)
  } finally {
    restore()
  }
  return names
}

function wrap(font: PDFFont, text: string, size: number, width: number): string[] {
  const lines: string[] = []
  let line = ''
  for (const word of normaliseDrawnText(text).split(/\s+/).filter(Boolean)) {
    const next = line ? `${line} ${word}` : word
    if (line && textWidth(font, next, size) > width) {
      lines.push(line)
      line = word
    } else line = next
  }
  if (line) lines.push(line)
  return lines
}

/**
 * Draws the stamp in the box the person placed it in (else at the lower
 * right of the page as shown), upright as the page is shown. Answers the
 * stamp's rectangle in user space, the signature widget's /Rect.
 */
async function drawStamp(
  doc: PDFDocument,
  page: PDFPage,
  signerName: string,
  now: Date,
  placed?: Box,
): Promise<number[]> {
  const view = pageViewBox(page)
  const rotation = roundToQuarterTurn(page.getRotation().angle)
  const size = { width: view.right - view.left, height: view.top - view.bottom }
  const shownSize = displayedSize(size, rotation)
  // A point of the page as shown (from its top left, y down) in user space.
  const at = (x: number, y: number) => {
    const p = displayToPage({ x, y }, rotation, size)
    const [px, py] = recordPointToPdf(view, p.x, p.y)
    return { x: px, y: py }
  }
  const heading = `Digitally signed by ${signerName}`
  const font = await embedFieldFont(doc, [heading])
  // The stamp's left and bottom in the page as shown (y down).
  const shownBox = placed && pageBoxToDisplay(placed, rotation, size)
  const left = shownBox ? shownBox.x : Math.max(0, shownSize.width - STAMP_WIDTH - STAMP_MARGIN)
  const bottom = shownBox ? shownBox.y + shownBox.height : shownSize.height - STAMP_MARGIN
  page.drawRectangle({
    ...at(left, bottom),
    width: STAMP_WIDTH,
    height: STAMP_HEIGHT,
    rotate: degrees(rotation),
    borderWidth: 1,
    borderColor: rgb(0.2, 0.4, 0.7),
    color: rgb(0.95, 0.97, 1),
  })
  const lines = wrap(font, heading, 9, 184)
  lines.slice(0, 2).forEach((text, i) =>
    drawTextInFonts(page, text, {
      ...at(left + 8, bottom - 28 + i * 10),
      size: 9,
      font,
      color: rgb(0.1, 0.2, 0.45),
      rotate: rotation,
    }),
  )
  drawTextInFonts(page, now.toISOString().replace('T', ' ').slice(0, 19), {
    ...at(left + 8, bottom - 6),
    size: 8,
    font,
    color: rgb(0.3, 0.3, 0.3),
    rotate: rotation,
  })
  const a = at(left, bottom)
  const b = at(left + STAMP_WIDTH, bottom - STAMP_HEIGHT)
  return [Math.min(a.x, b.x), Math.min(a.y, b.y), Math.max(a.x, b.x), Math.max(a.y, b.y)]
}

/** Adds the signature field and its dictionary; answers the dictionary's reference. */
async function prepareDocument(
  bytes: Uint8Array,
  options: SignOptions,
  signerName: string,
  now: Date,
): Promise<{ doc: PDFDocument; sigRef: PDFRef }> {
  // Described as it was; only the modification date says it was signed.
  const doc = await loadPdfDocument(bytes, { updateMetadata: false, inPlace: true })
  doc.setModificationDate(now)
  const pages = doc.getPages()
  if (!pages.length) throw new SignatureError('noPages', 'The document has no pages')
  const stampPage =
    options.visiblePage !== undefined &&
    options.visiblePage >= 1 &&
    options.visiblePage <= pages.length
      ? pages[options.visiblePage - 1]
      : null
  const stampRect = stampPage
    ? await drawStamp(doc, stampPage, signerName, now, options.visibleBox)
    : [0, 0, 0, 0]
  const ctx = doc.context
  const sig = ctx.obj({})
  sig.set(PDFName.of('Type'), PDFName.of('Sig'))
  sig.set(PDFName.of('Filter'), PDFName.of('Adobe.PPKLite'))
  sig.set(PDFName.of('SubFilter'), PDFName.of('adbe.pkcs7.detached'))
  sig.set(
    PDFName.of('ByteRange'),
    ctx.obj([0, BYTE_RANGE_PLACEHOLDER, BYTE_RANGE_PLACEHOLDER, BYTE_RANGE_PLACEHOLDER]),
  )
  sig.set(PDFName.of('Contents'), PDFHexString.of('0'.repeat(PLACEHOLDER_DIGITS)))
  sig.set(PDFName.of('M'), PDFString.of(pdfDate(now)))
  if (options.reason) sig.set(PDFName.of('Reason'), pdfText(options.reason))
  if (options.location) sig.set(PDFName.of('Location'), pdfText(options.location))
  sig.set(PDFName.of('Name'), pdfText(signerName))
  const sigRef = ctx.register(sig)

  const taken = fieldNames(doc)
  let n = 1
  while (taken.has(`Signature${n}`)) n++
  const page = stampPage ?? pages[0]
  const widget = ctx.obj({
    Type: 'Annot',
    Subtype: 'Widget',
    FT: 'Sig',
    // A reader's signature panel points at the stamp.
    Rect: stampRect,
    F: 132,
  })
  widget.set(PDFName.of('V'), sigRef)
  widget.set(PDFName.of('T'), pdfText(`Signature${n}`))
  widget.set(PDFName.of('P'), page.ref)
  const widgetRef = ctx.register(widget)
  let annots = page.node.lookupMaybe(PDFName.of('Annots'), PDFArray)
  if (!annots) {
    annots = ctx.obj([])
    page.node.set(PDFName.of('Annots'), annots)
  }
  annots.push(widgetRef)
  let acroForm = doc.catalog.lookupMaybe(PDFName.of('AcroForm'), PDFDict)
  if (!acroForm) {
    acroForm = ctx.obj({})
    doc.catalog.set(PDFName.of('AcroForm'), ctx.register(acroForm))
  }
  let fields = acroForm.lookupMaybe(PDFName.of('Fields'), PDFArray)
  if (!fields) {
    fields = ctx.obj([])
    acroForm.set(PDFName.of('Fields'), fields)
  }
  fields.push(widgetRef)
  acroForm.set(PDFName.of('SigFlags'), PDFNumber.of(3))
  return { doc, sigRef }
}

/**
 * Where the placeholder ("<", `digits` zeros, ">") stands in the bytes: the
 * offset of each "<". Any run of `digits` zeros holds a multiple of `digits`,
 * so only those offsets are looked at, and a run around each.
 */
export function placeholderPlaces(bytes: Uint8Array, digits: number): number[] {
  const at: number[] = []
  for (let p = digits; p < bytes.length; p += digits) {
    if (bytes[p] !== 0x30) continue
    let from = p
    while (from > 0 && bytes[from - 1] === 0x30) from--
    let to = p + 1
    while (to < bytes.length && bytes[to] === 0x30) to++
    if (to - from === digits && bytes[from - 1] === 0x3c && bytes[to] === 0x3e) at.push(from - 1)
    // The next offset looked at lies past this run.
    p = Math.floor(to / digits) * digits
  }
  return at
}

/** The first `word` at or after `from`, or -1. */
function indexOfWord(bytes: Uint8Array, word: string, from: number): number {
  const first = word.charCodeAt(0)
  for (let i = bytes.indexOf(first, from); i >= 0; i = bytes.indexOf(first, i + 1)) {
    let k = 1
    while (k < word.length && bytes[i + k] === word.charCodeAt(k)) k++
    if (k === word.length) return i
  }
  return -1
}

/**
 * Where the object `ref` is written in a file as pdf-lib saves it (one
 * cross-reference table, at its end): from the "N G obj" that its table
 * entry points at to its "endobj". Null when the table does not name it or
 * the object is not there.
 */
function objectSpan(bytes: Uint8Array, ref: PDFRef): [number, number] | null {
  const tail = latin1.decode(bytes.subarray(Math.max(0, bytes.length - 1024)))
  const startxref = /startxref\s+(\d+)\s+%%EOF\s*$/.exec(tail)
  if (!startxref) return null
  let at = Number(startxref[1])
  const textAt = (from: number, length: number) =>
    latin1.decode(bytes.subarray(from, from + length))
  if (textAt(at, 4) !== 'xref') return null
  at += 4
  let offset: number | null = null
  for (;;) {
    // A subsection: "first count", then 20 bytes an entry.
    const head = /^\s*(\d+) (\d+)[ \t]*(\r\n|\r|\n)/.exec(textAt(at, 64))
    if (!head) break
    const first = Number(head[1])
    const count = Number(head[2])
    at += head[0].length
    const n = ref.objectNumber - first
    if (n >= 0 && n < count) {
      const entry = /^(\d{10}) (\d{5}) n/.exec(textAt(at + n * 20, 20))
      if (entry && Number(entry[2]) === ref.generationNumber) offset = Number(entry[1])
      break
    }
    at += count * 20
  }
  if (offset === null) return null
  const header = `${ref.objectNumber} ${ref.generationNumber} obj`
  if (!textAt(offset, header.length + 1).match(new RegExp(`^${header}\\b`))) return null
  const end = indexOfWord(bytes, 'endobj', offset)
  return end < 0 ? null : [offset, end]
}

/** Loads the document, adds the signature's field and dictionary, saves it once. */
async function savePrepared(
  bytes: Uint8Array,
  options: SignOptions,
  signerName: string,
  now: Date,
): Promise<{ out: Uint8Array; sigRef: PDFRef }> {
  const { doc, sigRef } = await prepareDocument(bytes, options, signerName, now)
  const out = await doc.save({ useObjectStreams: false, updateFieldAppearances: false })
  return { out, sigRef }
}

/**
 * Signs the document: the bytes as `savePDF` wrote them, with a signature
 * field, an optional stamp and a detached PKCS#7 signature (SHA-256) over
 * everything but the signature itself. Fails with a `SignatureError`.
 */
export async function signPdf(bytes: Uint8Array, options: SignOptions): Promise<Uint8Array> {
  const identity = readCertificateFile(options.p12Data, options.password)
  const now = new Date()
  // The loaded document is let go once saved: only the saved bytes are kept.
  const { out, sigRef } = await savePrepared(bytes, options, identity.signerName, now)

  const places = placeholderPlaces(out, PLACEHOLDER_DIGITS)
  if (places.length === 0)
    throw new SignatureError('placeholder', 'Signature placeholder not found')
  // A second copy elsewhere (a decoy in the document) would let the signed
  // ranges leave other bytes out; both places must be this dictionary's.
  const span = objectSpan(out, sigRef)
  if (places.length !== 1 || !span || places[0] < span[0] || places[0] > span[1])
    throw new SignatureError('placeholder', 'Signature placeholder is not unique')
  const start = places[0]
  const end = start + PLACEHOLDER_DIGITS + 2

  const dictText = latin1.decode(out.subarray(span[0], span[1]))
  const brAt = dictText.indexOf('/ByteRange')
  if (brAt < 0 || dictText.indexOf('/ByteRange', brAt + 1) >= 0)
    throw new SignatureError('byteRange', 'ByteRange not found')
  const open = dictText.indexOf('[', brAt)
  const close = dictText.indexOf(']', open)
  if (open < 0 || close < 0) throw new SignatureError('byteRange', 'ByteRange not found')
  const ranges: [number, number][] = [
    [0, start],
    [end, out.length - end],
  ]
  const arrayText = dictText.slice(open, close + 1)
  let written = `[${ranges.flat().join(' ')}`
  if (written.length + 1 > arrayText.length)
    throw new SignatureError('byteRange', 'ByteRange does not fit placeholder')
  written = written.padEnd(arrayText.length - 1, ' ') + ']'
  out.set(new TextEncoder().encode(written), span[0] + open)

  const hash = await digestRanges('sha256', out, ranges)
  const der = signDetached(identity, hash, now)
  // The container must carry this digest, signed by the certificate's key.
  const info = readSignedData(fromBinary(der))
  const key = identity.certificates[0].publicKey as forge.pki.rsa.PublicKey
  if (
    !info.signedAttrs ||
    info.messageDigest !== hash ||
    !verifyRsa(
      key,
      info.digestOid,
      attributesDigest(info.signedAttrs, 'sha256').digest().getBytes(),
      info.signature,
    )
  )
    throw new SignatureError('internal', 'Signature digest mismatch')
  if (der.length > RESERVED_BYTES)
    throw new SignatureError('tooLarge', 'Signature container exceeds the reserved space')
  out.set(new TextEncoder().encode(forge.util.bytesToHex(der)), start + 1)
  return out
}

// ---------------------------------------------------------------- checking

class CheckFailure extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message)
  }
}

function textOf(value: unknown): string | undefined {
  if (value instanceof PDFString || value instanceof PDFHexString) return value.decodeText()
  return undefined
}

/**
 * The signed ranges of a ByteRange, checked strictly: four non-negative
 * integers, starting at 0, in order, within the file (else "Invalid
 * ByteRange"). `gapIsContents` tells whether the bytes left out are exactly
 * this dictionary's /Contents string (`contentsBytes`, as decoded); when they
 * are not, something other than the signature was left unsigned.
 */
export function checkByteRange(
  values: number[],
  file: Uint8Array,
  contentsBytes: Uint8Array,
  contentsIsHex: boolean,
): { ranges: [number, number][]; gapIsContents: boolean } {
  if (values.length !== 4 || !values.every((v) => Number.isSafeInteger(v) && v >= 0))
    throw new CheckFailure('byteRange', 'Invalid ByteRange')
  const [a, b, c, d] = values
  if (a !== 0 || c <= b || c + d > file.length)
    throw new CheckFailure('byteRange', 'Invalid ByteRange')
  const ranges: [number, number][] = [
    [a, b],
    [c, d],
  ]
  const gap = file.subarray(b, c)
  let gapIsContents = false
  if (contentsIsHex) {
    if (gap[0] === 0x3c && gap[gap.length - 1] === 0x3e) {
      const hex = latin1.decode(gap.subarray(1, gap.length - 1))
      gapIsContents =
        /^[0-9A-Fa-f]*$/.test(hex) &&
        hex.length === contentsBytes.length * 2 &&
        contentsBytes.every((byte, i) => parseInt(hex.slice(i * 2, i * 2 + 2), 16) === byte)
    }
  } else
    gapIsContents =
      gap[0] === 0x28 && gap[gap.length - 1] === 0x29 && gap.length >= contentsBytes.length + 2
  return { ranges, gapIsContents }
}

function coversFile(file: Uint8Array, end: number): boolean {
  // Only an end-of-line may follow the signed bytes.
  if (file.length - end > 2) return false
  for (let i = end; i < file.length; i++) if (file[i] !== 0x0a && file[i] !== 0x0d) return false
  return true
}

/** A signature checked up to the digest of its signed ranges; `finish` takes that digest (binary string). */
interface PendingDigest {
  digest: DigestName
  ranges: [number, number][]
  finish: (hash: string) => void
}

/**
 * What the digests of signed ranges are asked of: the document's bytes once,
 * and for each signature its algorithm and ranges; answers each digest in
 * lowercase hexadecimal, or null (or throws) where it cannot, and the check
 * hashes those itself.
 */
export type RangeDigests = (
  bytes: Uint8Array,
  asked: { algorithm: DigestName; ranges: [number, number][] }[],
) => Promise<(string | null)[] | null>

const DIGEST_BYTES: Record<DigestName, number> = {
  md5: 16,
  sha1: 20,
  sha256: 32,
  sha384: 48,
  sha512: 64,
}

function checkOne(sig: PDFDict, file: Uint8Array, check: SignatureCheck): PendingDigest | null {
  const contents = sig.get(PDFName.of('Contents'))
  const byteRange = sig.lookup(PDFName.of('ByteRange'))
  if (!contents || !(byteRange instanceof PDFArray) || byteRange.size() !== 4)
    throw new CheckFailure('malformed', 'Malformed signature dictionary')
  const values = byteRange.asArray().map((v) => (v instanceof PDFNumber ? v.asNumber() : NaN))
  let contentsBytes: Uint8Array
  let isHex = false
  if (contents instanceof PDFHexString) {
    contentsBytes = hexStringBytes(contents)
    isHex = true
  } else if (contents instanceof PDFString) contentsBytes = contents.asBytes()
  else throw new CheckFailure('contentsEncoding', 'Unsupported Contents encoding')
  const { ranges, gapIsContents } = checkByteRange(values, file, contentsBytes, isHex)
  check.coversWholeDocument = coversFile(file, ranges[1][0] + ranges[1][1])

  let info: ReturnType<typeof readSignedData>
  try {
    info = readSignedData(contentsBytes)
  } catch (err) {
    throw new CheckFailure('container', err instanceof Error ? err.message : String(err))
  }
  if (info.signer) {
    check.signerName = info.signer.subjectName
    check.issuer = info.signer.issuerName
  }
  const digest = info.digest
  if (!digest) throw new CheckFailure('digestUnknown', `Unsupported digest ${info.digestOid}`)
  check.digestAlgorithm = digest.toUpperCase().replace(/^SHA/, 'SHA-')
  // Bytes other than this signature were left out: not what was signed.
  if (!gapIsContents) return null
  const finish = (hash: string) => {
    const key = info.signer?.cert?.publicKey as forge.pki.rsa.PublicKey | undefined
    if (info.signedAttrs) {
      check.digestIntact = info.messageDigest === hash
      if (key) {
        const signed = attributesDigest(info.signedAttrs, digest).digest().getBytes()
        check.signatureValid = verifyRsa(key, info.digestOid, signed, info.signature)
      }
    } else {
      check.digestIntact = true
      if (key) check.signatureValid = verifyRsa(key, info.digestOid, hash, info.signature)
    }
    if (!check.digestIntact) return
    if (!info.signer)
      throw new CheckFailure('noSigner', 'The signer certificate is not in the signature')
    if (!key) throw new CheckFailure('rsaOnly', 'Only RSA signatures can be checked')
  }
  return { digest, ranges, finish }
}

/** The digests asked of `rangeDigests` (as binary strings), undefined where it gave none of the right form. */
async function askedDigests(
  rangeDigests: RangeDigests | undefined,
  bytes: Uint8Array,
  pending: PendingDigest[],
): Promise<(string | undefined)[]> {
  if (!rangeDigests || pending.length === 0) return []
  let answers: (string | null)[] | null = null
  try {
    answers = await rangeDigests(
      bytes,
      pending.map((p) => ({ algorithm: p.digest, ranges: p.ranges })),
    )
  } catch (err) {
    console.warn('The signed ranges are hashed here:', err)
  }
  return pending.map((p, i) => {
    const hex = Array.isArray(answers) ? answers[i] : null
    return typeof hex === 'string' &&
      hex.length === DIGEST_BYTES[p.digest] * 2 &&
      /^[0-9a-f]*$/.test(hex)
      ? forge.util.hexToBytes(hex)
      : undefined
  })
}

function statusOf(check: SignatureCheck): SignatureStatus {
  if (check.error !== undefined) return 'error'
  if (!check.digestIntact) return 'modified'
  if (!check.signatureValid) return 'badSignature'
  if (check.digestAlgorithm === 'MD5') return 'refusedDigest'
  if (!check.coversWholeDocument) return 'partial'
  if (check.digestAlgorithm === 'SHA-1') return 'weakDigest'
  return 'intact'
}

/**
 * Checks every signed signature field, in the order of the AcroForm's Fields
 * array; an empty list when the bytes do not load or have no Fields. The
 * digests of the signed ranges are asked of `rangeDigests` (the back end) in
 * one call when it is given, and computed here where it gives none.
 */
export async function validateSignatures(
  bytes: Uint8Array,
  rangeDigests?: RangeDigests,
): Promise<SignatureCheck[]> {
  let doc: PDFDocument
  try {
    doc = await loadPdfDocument(bytes, {
      updateMetadata: false,
      ignoreEncryption: true,
      inPlace: true,
    })
  } catch {
    return []
  }
  const fields = doc.catalog
    .lookupMaybe(PDFName.of('AcroForm'), PDFDict)
    ?.lookupMaybe(PDFName.of('Fields'), PDFArray)
  if (!fields) return []
  const checks: SignatureCheck[] = []
  const pending: { check: SignatureCheck; digest: PendingDigest }[] = []
  const failed = (check: SignatureCheck, err: unknown) => {
    check.error = err instanceof Error ? err.message : String(err)
    check.errorCode = err instanceof CheckFailure ? err.code : 'unexpected'
  }
  for (let i = 0; i < fields.size(); i++) {
    const field = fields.lookup(i)
    if (!(field instanceof PDFDict)) continue
    const ft = field.get(PDFName.of('FT'))
    if (!(ft instanceof PDFName) || ft.decodeText() !== 'Sig') continue
    const v = field.lookup(PDFName.of('V'))
    if (!v) continue
    const check: SignatureCheck = {
      fieldName: textOf(field.lookup(PDFName.of('T'))) ?? `Signature ${i + 1}`,
      signerName: 'Unknown',
      issuer: 'Unknown',
      digestIntact: false,
      signatureValid: false,
      coversWholeDocument: false,
      status: 'error',
    }
    try {
      if (!(v instanceof PDFDict))
        throw new CheckFailure('malformed', 'Malformed signature dictionary')
      check.reason = textOf(v.lookup(PDFName.of('Reason')))
      const m = v.lookup(PDFName.of('M'))
      if (m instanceof PDFString || m instanceof PDFHexString)
        check.signedAt = parsePdfDate(m.decodeText())
      const digest = checkOne(v, bytes, check)
      if (digest) pending.push({ check, digest })
    } catch (err) {
      failed(check, err)
    }
    checks.push(check)
  }
  const answered = await askedDigests(
    rangeDigests,
    bytes,
    pending.map((p) => p.digest),
  )
  pending.forEach(({ check, digest }, i) => {
    try {
      digest.finish(answered[i] ?? hashRanges(digest.digest, bytes, digest.ranges))
    } catch (err) {
      failed(check, err)
    }
  })
  for (const check of checks) check.status = statusOf(check)
  return checks
}

export { certificateNames, toBinary }
