/**
 * Pictures of picture, signature and stamp annotations: data URLs, what the
 * bytes really are, and a PNG for the formats PDF cannot carry directly (GIF,
 * WebP, BMP), made by the web view's picture decoder. `setPictureConverter`
 * replaces that decoder (Node has none).
 */
import { base64ToBytes, bytesToBase64 } from './pdfValues'

export type PictureType = 'image/png' | 'image/jpeg' | 'image/gif' | 'image/webp' | 'image/bmp'

const startsWith = (bytes: Uint8Array, prefix: number[], at = 0) =>
  bytes.length >= at + prefix.length && prefix.every((b, i) => bytes[at + i] === b)

const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0))

/** The picture format of the bytes by their signature, or nothing. */
export function sniffPictureType(bytes: Uint8Array): PictureType | undefined {
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47])) return 'image/png'
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return 'image/jpeg'
  if (startsWith(bytes, ascii('GIF87a')) || startsWith(bytes, ascii('GIF89a'))) return 'image/gif'
  if (startsWith(bytes, ascii('RIFF')) && startsWith(bytes, ascii('WEBP'), 8)) return 'image/webp'
  if (startsWith(bytes, ascii('BM')) && bytes.length > 26) return 'image/bmp'
  return undefined
}

/**
 * The data URL of picture bytes read back from a file. Unknown bytes keep the
 * JPEG label that older files relied on.
 */
export function pictureDataUrl(bytes: Uint8Array): string {
  return `data:${sniffPictureType(bytes) ?? 'image/jpeg'};base64,${bytesToBase64(bytes)}`
}

export interface DataUrl {
  mimeType: string
  bytes: Uint8Array
}

/**
 * Reads "data:<type>[;params],<payload>": a non-empty type before the first ";"
 * or ","; a non-empty payload after the comma, Base64 when ";base64" is given,
 * else percent-encoded. Nothing when the URL does not read.
 */
export function parseDataUrl(url: unknown): DataUrl | undefined {
  if (typeof url !== 'string' || !url.startsWith('data:')) return undefined
  const comma = url.indexOf(',')
  if (comma < 0) return undefined
  const header = url.slice(5, comma)
  const payload = url.slice(comma + 1)
  const mimeType = header.split(';')[0].trim()
  if (!mimeType || !payload) return undefined
  try {
    const bytes = /;base64$/i.test(header)
      ? base64ToBytes(payload)
      : new TextEncoder().encode(decodeURIComponent(payload))
    return { mimeType: mimeType.toLowerCase(), bytes }
  } catch {
    return undefined
  }
}

export type PictureConverter = (bytes: Uint8Array, type: string) => Promise<Uint8Array>

/** The web view's decoder: draws the picture on a canvas and encodes it as PNG. */
const canvasConverter: PictureConverter = async (bytes, type) => {
  if (typeof createImageBitmap !== 'function')
    throw new Error(`No picture decoder is available for ${type}`)
  const bitmap = await createImageBitmap(new Blob([bytes as BlobPart], { type }))
  try {
    if (typeof OffscreenCanvas !== 'undefined') {
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height)
      canvas.getContext('2d')!.drawImage(bitmap, 0, 0)
      const blob = await canvas.convertToBlob({ type: 'image/png' })
      return new Uint8Array(await blob.arrayBuffer())
    }
    const canvas = document.createElement('canvas')
    canvas.width = bitmap.width
    canvas.height = bitmap.height
    canvas.getContext('2d')!.drawImage(bitmap, 0, 0)
    const blob = await new Promise<Blob | null>((done) => canvas.toBlob(done, 'image/png'))
    if (!blob) throw new Error(`Could not convert the ${type} picture`)
    return new Uint8Array(await blob.arrayBuffer())
  } finally {
    bitmap.close()
  }
}

let converter: PictureConverter = canvasConverter

export function setPictureConverter(next: PictureConverter | null): void {
  converter = next ?? canvasConverter
}

/**
 * JPEG bytes as pdf-lib's reader takes them: it reads the array's whole buffer
 * from its start, so bytes that are a view into a larger buffer (a file that
 * came in one reply with others) are copied out first.
 */
export function jpegForPdfLib(bytes: Uint8Array): Uint8Array {
  return bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength
    ? bytes
    : bytes.slice()
}

export interface PdfPicture {
  kind: 'png' | 'jpeg'
  bytes: Uint8Array
}

/**
 * Bytes that PDF can embed for a picture: PNG and JPEG as they are (by their
 * signature, whatever the data URL claims), any other picture format converted
 * to PNG. Throws when the bytes are no picture or cannot be converted.
 */
export async function pictureForPdf(bytes: Uint8Array, claimedType?: string): Promise<PdfPicture> {
  const type = sniffPictureType(bytes)
  if (type === 'image/png') return { kind: 'png', bytes }
  if (type === 'image/jpeg') return { kind: 'jpeg', bytes }
  const source = type ?? claimedType
  if (!source || !source.startsWith('image/')) throw new Error('The data is not a picture')
  const png = await converter(bytes, source)
  if (sniffPictureType(png) !== 'image/png')
    throw new Error(`Could not convert the ${source} picture`)
  return { kind: 'png', bytes: png }
}

/** A data URL for placing a picture: PNG and JPEG unchanged, other formats as PNG. */
export async function normalisePictureDataUrl(url: string): Promise<string> {
  const parsed = parseDataUrl(url)
  if (!parsed) throw new Error('The picture is not a readable data URL')
  const picture = await pictureForPdf(parsed.bytes, parsed.mimeType)
  if (picture.bytes === parsed.bytes && parsed.mimeType === `image/${picture.kind}`) return url
  return `data:image/${picture.kind};base64,${bytesToBase64(picture.bytes)}`
}
