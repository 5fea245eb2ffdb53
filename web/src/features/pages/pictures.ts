/**
 * A picture as a one-page PDF (`imageToPDF`). The picture is redrawn by the
 * web view's decoder and canvas (`setPictureRedrawer` replaces them in Node):
 * at most `limit` pixels on its longer side, PNG kept lossless only when it
 * has transparency, JPEG otherwise.
 */
import { createPdf } from '../../document/pdfLib'
import { PageWorkError } from './errors'

export type PictureKind = 'png' | 'jpeg' | 'other'

export interface RedrawnPicture {
  bytes: Uint8Array
  type: 'png' | 'jpeg'
  width: number
  height: number
}

/**
 * Decodes the picture, scales it to `width` × `height` pixels and encodes it:
 * PNG when `keepAlpha` and some pixel is not opaque, else JPEG at `quality`.
 * Raises the given failure texts.
 */
export type PictureRedrawer = (
  bytes: Uint8Array,
  size: (width: number, height: number) => { width: number; height: number },
  keepAlpha: boolean,
  quality: number,
  failures: { load: string; encode: string },
) => Promise<RedrawnPicture>

export function pictureKind(bytes: Uint8Array): PictureKind {
  if (bytes[0] === 0x89 && bytes[1] === 0x50) return 'png'
  if (bytes[0] === 0xff && bytes[1] === 0xd8) return 'jpeg'
  return 'other'
}

/** The pixel size after the longest-side limit (never enlarged). */
export function limitedSize(
  width: number,
  height: number,
  limit: number,
): { width: number; height: number } {
  if (width <= limit && height <= limit) return { width, height }
  const f = Math.min(limit / width, limit / height)
  return { width: Math.max(1, Math.round(width * f)), height: Math.max(1, Math.round(height * f)) }
}

/** The page size in points of a picture of that many pixels: 1 point a pixel, at most 1,440. */
export function picturePageSize(width: number, height: number): { width: number; height: number } {
  if (width <= 1440 && height <= 1440) return { width, height }
  const f = Math.min(1440 / width, 1440 / height)
  return { width: width * f, height: height * f }
}

function canvasBlob(
  canvas: HTMLCanvasElement,
  type: string,
  quality?: number,
): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, type, quality))
}

const browserRedrawer: PictureRedrawer = async (bytes, size, keepAlpha, quality, failures) => {
  let bitmap: ImageBitmap
  try {
    bitmap = await createImageBitmap(new Blob([bytes as BlobPart]))
  } catch {
    throw new PageWorkError('pictureLoad', failures.load)
  }
  try {
    const { width, height } = size(bitmap.width, bitmap.height)
    const canvas = document.createElement('canvas')
    canvas.width = width
    canvas.height = height
    const ctx = canvas.getContext('2d')
    if (!ctx) throw new PageWorkError('pictureEncode', failures.encode)
    let png = false
    if (keepAlpha) {
      ctx.drawImage(bitmap, 0, 0, width, height)
      const pixels = ctx.getImageData(0, 0, width, height).data
      for (let i = 3; i < pixels.length; i += 4)
        if (pixels[i] < 255) {
          png = true
          break
        }
    }
    if (!png) {
      // JPEG has no transparency: what was transparent becomes white.
      ctx.fillStyle = '#ffffff'
      ctx.fillRect(0, 0, width, height)
      ctx.drawImage(bitmap, 0, 0, width, height)
    }
    const blob = png
      ? await canvasBlob(canvas, 'image/png')
      : await canvasBlob(canvas, 'image/jpeg', quality)
    if (!blob || blob.size === 0) throw new PageWorkError('pictureEncode', failures.encode)
    return {
      bytes: new Uint8Array(await blob.arrayBuffer()),
      type: png ? 'png' : 'jpeg',
      width,
      height,
    }
  } finally {
    bitmap.close()
  }
}

let redrawer: PictureRedrawer = browserRedrawer

/** Replaces the picture redrawer (null: the web view's). */
export function setPictureRedrawer(next: PictureRedrawer | null): void {
  redrawer = next ?? browserRedrawer
}

/**
 * PDF bytes of one page showing the picture, redrawn at most `limit` pixels on
 * its longer side. The page measures the picture's pixels × 72 / `dpi` points
 * when the resolution is known (a scan), else a point a pixel (at most 1,440).
 */
export async function imageToPDF(
  bytes: Uint8Array,
  limit = 2000,
  quality = 0.85,
  dpi?: number | null,
): Promise<Uint8Array> {
  const kind = pictureKind(bytes)
  const failures =
    kind === 'other'
      ? { load: 'Failed to load image', encode: 'Failed to convert image to JPEG' }
      : { load: 'Failed to load image for compression', encode: 'Failed to compress image' }
  let original = { width: 0, height: 0 }
  const picture = await redrawer(
    bytes,
    (w, h) => {
      original = { width: w, height: h }
      return limitedSize(w, h, limit)
    },
    kind === 'png',
    quality,
    failures,
  )
  const doc = await createPdf()
  const image =
    picture.type === 'png' ? await doc.embedPng(picture.bytes) : await doc.embedJpg(picture.bytes)
  // At a known resolution the page has the paper's size, whatever the picture was reduced to.
  const { width, height } =
    dpi && dpi > 0 && original.width > 0
      ? { width: (original.width * 72) / dpi, height: (original.height * 72) / dpi }
      : picturePageSize(image.width, image.height)
  const page = doc.addPage([width, height])
  page.drawImage(image, { x: 0, y: 0, width, height })
  return doc.save()
}
