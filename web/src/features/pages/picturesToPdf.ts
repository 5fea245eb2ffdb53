/**
 * One new PDF out of pictures (`buildPdfFromPictures`): a page per picture,
 * turned upright, fitted to the chosen page size and margin. With "original"
 * quality JPEGs and PNGs are embedded byte for byte; everything else is
 * redrawn by the web view's decoder (`setPictureReencoder` replaces it in
 * Node). A picture that cannot be read is left out and named.
 */
import { degrees, createPdf } from '../../document/pdfLib'
import type { PDFImage } from 'pdf-lib'
import { jpegOrientation, readJpegHeader } from '../../document'
import { jpegForPdfLib } from '../../document/pictures'
import { CancelledError, type WorkOptions } from './pageOperations'
import { compareFileNames } from '../../files/fileNames'
import { i18n } from '../../i18n'

export type PictureSize = 'image' | 'a4' | 'letter' | 'legal'
export type PictureMargin = 'none' | 'small' | 'normal'
export type PictureQuality = 'original' | 'compact'

export interface PictureOptions {
  pageSize: PictureSize
  margin: PictureMargin
  quality: PictureQuality
}

export const DEFAULT_PICTURE_OPTIONS: PictureOptions = {
  pageSize: 'image',
  margin: 'none',
  quality: 'original',
}

export const PICTURE_PAGE_SIZES: Record<Exclude<PictureSize, 'image'>, [number, number]> = {
  a4: [595.28, 841.89],
  letter: [612, 792],
  legal: [612, 1008],
}
export const PICTURE_MARGINS: Record<PictureMargin, number> = { none: 0, small: 18, normal: 36 }
const PIXEL_LIMIT: Record<PictureQuality, number> = { original: 5000, compact: 2000 }
const JPEG_QUALITY: Record<PictureQuality, number> = { original: 0.92, compact: 0.8 }
const ORIENTATION_TURN: Record<number, number> = { 1: 0, 3: 180, 6: 90, 8: 270 }

export interface PictureEntry {
  name: string
  data: Uint8Array
  /** The user's extra clockwise turn: 0, 90, 180 or 270. */
  rotation: number
}

export interface SkippedPicture {
  name: string
  heic: boolean
  tiff: boolean
}

export class NoPicturesError extends Error {
  constructor(readonly skipped: SkippedPicture[]) {
    super('None of the pictures could be read')
  }
}

const ascii = (bytes: Uint8Array, from: number, to: number) =>
  String.fromCharCode(...bytes.subarray(from, to))

export function isHeic(bytes: Uint8Array): boolean {
  if (bytes.length < 12 || ascii(bytes, 4, 8) !== 'ftyp') return false
  return ['heic', 'heix', 'hevc', 'heim', 'heis', 'mif1', 'msf1'].includes(ascii(bytes, 8, 12))
}

/** TIFF, which the web view does not decode. */
export function isTiff(bytes: Uint8Array): boolean {
  return (
    bytes.length >= 4 &&
    ((bytes[0] === 0x49 && bytes[1] === 0x49 && bytes[2] === 42 && bytes[3] === 0) ||
      (bytes[0] === 0x4d && bytes[1] === 0x4d && bytes[2] === 0 && bytes[3] === 42))
  )
}

const isPng = (b: Uint8Array) => b[0] === 137 && b[1] === 80 && b[2] === 78 && b[3] === 71

/** A PNG's size from its header chunk, or nothing. */
export function pngSize(bytes: Uint8Array): { width: number; height: number } | undefined {
  if (bytes.length < 24 || !isPng(bytes) || ascii(bytes, 12, 16) !== 'IHDR') return undefined
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  const width = view.getUint32(16)
  const height = view.getUint32(20)
  return width > 0 && height > 0 ? { width, height } : undefined
}

/** A picture redrawn by the decoder: JPEG bytes of the scaled picture on white. */
export interface Reencoded {
  bytes: Uint8Array
  width: number
  height: number
  /** The decoded picture's width before scaling (to see whether the decoder turned it). */
  decodedWidth: number
}

export type PictureReencoder = (
  bytes: Uint8Array,
  limit: number,
  quality: number,
) => Promise<Reencoded>

const browserReencoder: PictureReencoder = async (bytes, limit, quality) => {
  let bitmap: ImageBitmap
  try {
    bitmap = await createImageBitmap(new Blob([bytes as BlobPart]))
  } catch {
    throw new Error('Could not decode the picture')
  }
  try {
    const f = Math.min(1, limit / Math.max(bitmap.width, bitmap.height))
    const width = Math.max(1, Math.round(bitmap.width * f))
    const height = Math.max(1, Math.round(bitmap.height * f))
    const canvas = document.createElement('canvas')
    canvas.width = width
    canvas.height = height
    const ctx = canvas.getContext('2d')
    if (!ctx) throw new Error('Could not encode the picture')
    ctx.fillStyle = '#ffffff'
    ctx.fillRect(0, 0, width, height)
    ctx.drawImage(bitmap, 0, 0, width, height)
    const blob = await new Promise<Blob | null>((r) => canvas.toBlob(r, 'image/jpeg', quality))
    if (!blob || blob.size === 0) throw new Error('Could not encode the picture')
    return {
      bytes: new Uint8Array(await blob.arrayBuffer()),
      width,
      height,
      decodedWidth: bitmap.width,
    }
  } finally {
    bitmap.close()
  }
}

let reencoder: PictureReencoder = browserReencoder

/** Replaces the picture decoder and encoder (null: the web view's). */
export function setPictureReencoder(next: PictureReencoder | null): void {
  reencoder = next ?? browserReencoder
}

export interface PreparedPicture {
  bytes: Uint8Array
  kind: 'jpeg' | 'png'
  /** Clockwise turn to show it upright, user's rotation included. */
  turn: number
  /** Upright size in pixels. */
  width: number
  height: number
}

const swaps = (turn: number) => turn === 90 || turn === 270

export async function preparePicture(
  entry: PictureEntry,
  quality: PictureQuality,
): Promise<PreparedPicture> {
  const { data } = entry
  if (isHeic(data)) throw new Error('HEIC pictures cannot be read')
  if (isTiff(data)) throw new Error('TIFF pictures cannot be read')
  const user = (((entry.rotation ?? 0) % 360) + 360) % 360
  const frame = readJpegHeader(data)
  const orientation = frame ? jpegOrientation(data) : 1
  if (quality === 'original' && frame && (frame.components === 1 || frame.components === 3)) {
    const own = ORIENTATION_TURN[orientation]
    if (own !== undefined) {
      const turn = (own + user) % 360
      return swaps(turn)
        ? { bytes: data, kind: 'jpeg', turn, width: frame.height, height: frame.width }
        : { bytes: data, kind: 'jpeg', turn, width: frame.width, height: frame.height }
    }
  }
  const png = quality === 'original' ? pngSize(data) : undefined
  if (png) {
    return swaps(user)
      ? { bytes: data, kind: 'png', turn: user, width: png.height, height: png.width }
      : { bytes: data, kind: 'png', turn: user, width: png.width, height: png.height }
  }
  const out = await reencoder(data, PIXEL_LIMIT[quality], JPEG_QUALITY[quality])
  let own = 0
  // The decoder may or may not apply the orientation; turn it when it visibly did not.
  if (frame && orientation >= 5 && frame.width !== frame.height && out.decodedWidth === frame.width)
    own = orientation === 6 ? 90 : orientation === 8 ? 270 : 0
  const turn = (own + user) % 360
  return swaps(turn)
    ? { bytes: out.bytes, kind: 'jpeg', turn, width: out.height, height: out.width }
    : { bytes: out.bytes, kind: 'jpeg', turn, width: out.width, height: out.height }
}

export interface PicturePage {
  pageWidth: number
  pageHeight: number
  /** The picture's upright box on the page (PDF points, y up). */
  x: number
  y: number
  width: number
  height: number
}

/** The page and the picture's box for an upright picture of w × h pixels. */
export function layoutPicturePage(w: number, h: number, options: PictureOptions): PicturePage {
  const m = PICTURE_MARGINS[options.margin]
  let pageWidth: number
  let pageHeight: number
  if (options.pageSize === 'image') {
    const c = Math.min(72 / 96, 792 / Math.max(w, h))
    pageWidth = w * c + 2 * m
    pageHeight = h * c + 2 * m
  } else {
    const [pw, ph] = PICTURE_PAGE_SIZES[options.pageSize]
    ;[pageWidth, pageHeight] = w > h ? [ph, pw] : [pw, ph]
  }
  const s = Math.min((pageWidth - 2 * m) / w, (pageHeight - 2 * m) / h)
  const width = w * s
  const height = h * s
  return {
    pageWidth,
    pageHeight,
    x: (pageWidth - width) / 2,
    y: (pageHeight - height) / 2,
    width,
    height,
  }
}

/** How pdf-lib draws a box turned clockwise by `turn` (it rotates counter-clockwise about the corner). */
export function turnedDrawing(
  turn: number,
  box: { x: number; y: number; width: number; height: number },
): { x: number; y: number; width: number; height: number; rotate: number } {
  const { x, y, width, height } = box
  switch (turn) {
    case 90:
      return { x, y: y + height, width: height, height: width, rotate: 270 }
    case 180:
      return { x: x + width, y: y + height, width, height, rotate: 180 }
    case 270:
      return { x: x + width, y, width: height, height: width, rotate: 90 }
    default:
      return { x, y, width, height, rotate: 0 }
  }
}

/** The new document's name: the first picture's name without its extension, else the catalogue's `fallback`. */
export function picturesDocumentName(firstName: string | undefined, fallback: string): string {
  const name = firstName ?? ''
  const dot = name.lastIndexOf('.')
  const stem = dot >= 0 ? name.slice(0, dot) : name
  return stem ? `${stem}.pdf` : fallback
}

/** Names in natural order in the interface's language: digits by value, case and accents ignored. */
export function compareNames(a: string, b: string): number {
  return compareFileNames(a, b, i18n.global.locale.value)
}

export async function buildPdfFromPictures(
  entries: readonly PictureEntry[],
  options: PictureOptions,
  work: WorkOptions = {},
): Promise<{ data: Uint8Array; skipped: SkippedPicture[] }> {
  const doc = await createPdf()
  const skipped: SkippedPicture[] = []
  let pages = 0
  let done = 0
  for (const entry of entries) {
    if (work.signal?.aborted) throw new CancelledError()
    try {
      const picture = await preparePicture(entry, options.quality)
      const image: PDFImage =
        picture.kind === 'png'
          ? await doc.embedPng(picture.bytes)
          : await doc.embedJpg(jpegForPdfLib(picture.bytes))
      const layout = layoutPicturePage(picture.width, picture.height, options)
      const page = doc.addPage([layout.pageWidth, layout.pageHeight])
      const d = turnedDrawing(picture.turn, layout)
      page.drawImage(image, {
        x: d.x,
        y: d.y,
        width: d.width,
        height: d.height,
        rotate: degrees(d.rotate),
      })
      pages++
    } catch (err) {
      console.warn('Could not add a picture:', err)
      skipped.push({ name: entry.name, heic: isHeic(entry.data), tiff: isTiff(entry.data) })
    }
    work.onProgress?.(++done, entries.length)
  }
  if (work.signal?.aborted) throw new CancelledError()
  if (pages === 0) throw new NoPicturesError(skipped)
  return { data: await doc.save(), skipped }
}
