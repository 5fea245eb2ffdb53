/**
 * Hand signatures: the handwriting fonts, the picture of a typed signature,
 * imported pictures, default names and what choosing the signature tool does.
 */
import type { SavedSignature } from '../../store/types'

export interface SignatureFont {
  name: string
  family: string
  size: number
}

export const signatureFonts: readonly SignatureFont[] = [
  { name: 'Dancing Script', family: "'Dancing Script', cursive", size: 48 },
  { name: 'Great Vibes', family: "'Great Vibes', cursive", size: 48 },
  { name: 'Caveat', family: "'Caveat', cursive", size: 48 },
  { name: 'Pacifico', family: "'Pacifico', cursive", size: 40 },
  { name: 'Sacramento', family: "'Sacramento', cursive", size: 52 },
  { name: 'Satisfy', family: "'Satisfy', cursive", size: 44 },
]

export const pictureMediaTypes: Readonly<Record<string, string>> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  bmp: 'image/bmp',
  webp: 'image/webp',
  tiff: 'image/tiff',
}

/** The media type of a picture file by its last extension (PNG when unknown). */
export function mediaTypeOf(fileName: string): string {
  const dot = fileName.lastIndexOf('.')
  const ext = dot > 0 ? fileName.slice(dot + 1).toLowerCase() : ''
  return pictureMediaTypes[ext] ?? 'image/png'
}

/** The longest side of an imported signature, in pixels. */
export const MAX_SIGNATURE_SIDE = 1200

/** The size a picture of w × h is kept at: its longer side at most 1,200 pixels. */
export function keptSize(width: number, height: number): { width: number; height: number } {
  const longest = Math.max(width, height)
  if (longest <= MAX_SIGNATURE_SIDE) return { width, height }
  const f = MAX_SIGNATURE_SIDE / longest
  return { width: Math.max(1, Math.round(width * f)), height: Math.max(1, Math.round(height * f)) }
}

export class UnreadablePicture extends Error {
  constructor() {
    super('The picture cannot be read')
  }
}

/** Decodes a picture and draws it again as PNG at the given size; throws when it cannot decode. */
export type PictureReencoder = (
  dataUrl: string,
  size: (width: number, height: number) => { width: number; height: number },
) => Promise<string>

/** The web view's own decoder and canvas. */
export const webViewReencoder: PictureReencoder = async (dataUrl, size) => {
  const img = await new Promise<HTMLImageElement>((resolve, reject) => {
    const image = new Image()
    image.onload = () => resolve(image)
    image.onerror = () => reject(new UnreadablePicture())
    image.src = dataUrl
  })
  if (!img.naturalWidth || !img.naturalHeight) throw new UnreadablePicture()
  const kept = size(img.naturalWidth, img.naturalHeight)
  const canvas = document.createElement('canvas')
  canvas.width = kept.width
  canvas.height = kept.height
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new UnreadablePicture()
  ctx.drawImage(img, 0, 0, kept.width, kept.height)
  return canvas.toDataURL('image/png')
}

/**
 * An imported picture as a PNG data URL, decoded and drawn again at most
 * 1,200 pixels on its longer side, so GIF, BMP and WebP files end up in a form
 * every saved document keeps, and the saved list stays small. A picture that
 * cannot be decoded (TIFF, which the web view does not read) throws
 * `UnreadablePicture`.
 */
export async function importedPicture(
  dataUrl: string,
  reencode: PictureReencoder = webViewReencoder,
): Promise<string> {
  try {
    return await reencode(dataUrl, keptSize)
  } catch {
    throw new UnreadablePicture()
  }
}

/** "Signature {n}": n counts the saved list, whatever names it holds. */
export function defaultSignatureNumber(saved: readonly SavedSignature[]): number {
  return saved.length + 1
}

export const TYPED_HEIGHT = 150
const TYPED_LEFT = 20
const TYPED_MIN_WIDTH = 500

/** The picture width of a typed signature: the measured text and a margin each side, at least 500. */
export function typedSignatureWidth(textWidth: number): number {
  return Math.max(TYPED_MIN_WIDTH, Math.ceil(textWidth) + 2 * TYPED_LEFT)
}

export interface FontLoader {
  load(font: string, text?: string): Promise<unknown>
}

/**
 * Draws a typed signature once its font has loaded (drawing earlier would
 * burn the fallback face into the picture), as wide as the text needs.
 */
export async function renderTypedSignature(
  text: string,
  font: SignatureFont,
  fonts: FontLoader | undefined = typeof document !== 'undefined' ? document.fonts : undefined,
): Promise<string> {
  const css = `${font.size}px ${font.family}`
  try {
    await fonts?.load(css, text)
  } catch {
    // Drawn in whatever face there is rather than not at all.
  }
  const canvas = document.createElement('canvas')
  const probe = canvas.getContext('2d')
  if (!probe) throw new Error('No drawing surface for the signature')
  probe.font = css
  canvas.width = typedSignatureWidth(probe.measureText(text).width)
  canvas.height = TYPED_HEIGHT
  const ctx = canvas.getContext('2d')!
  ctx.font = css
  ctx.fillStyle = '#000'
  ctx.textBaseline = 'middle'
  ctx.fillText(text, TYPED_LEFT, 80)
  return canvas.toDataURL('image/png')
}

export type SignatureStart =
  | { kind: 'place' }
  | { kind: 'pend'; signature: SavedSignature }
  | { kind: 'dialog'; tab: 'saved' | 'draw' }

/** What choosing the signature tool does. */
export function chooseSignatureStart(
  pending: SavedSignature | null,
  saved: readonly SavedSignature[],
): SignatureStart {
  if (pending) return { kind: 'place' }
  if (saved.length === 1) return { kind: 'pend', signature: saved[0] }
  return { kind: 'dialog', tab: saved.length > 0 ? 'saved' : 'draw' }
}
