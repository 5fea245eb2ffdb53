// @vitest-environment node
import { afterAll, describe, expect, it } from 'vitest'
import { loadPDFDocument, savePDF } from '../../document'
import {
  inkShare,
  magickPicture,
  pagesPdf,
  pdftoppm,
  removeTempFolders,
} from '../../testing/pdfTools'
import { pictureMark } from '../drawing/placing'
import { importedPicture, UnreadablePicture, type PictureReencoder } from './signatures'

afterAll(removeTempFolders)

// Node has no web view; a real decoder of the same kind (Skia's, through
// pdf.js's canvas package) stands in for it. Like WebKit, it reads GIF, BMP
// and WebP and not TIFF.
const skia: PictureReencoder = async (dataUrl, size) => {
  const { loadImage, createCanvas } = await import('@napi-rs/canvas')
  const bytes = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64')
  const image = await loadImage(bytes)
  const kept = size(image.width, image.height)
  const canvas = createCanvas(kept.width, kept.height)
  canvas.getContext('2d').drawImage(image, 0, 0, kept.width, kept.height)
  return `data:image/png;base64,${Buffer.from(await canvas.encode('png')).toString('base64')}`
}

const asDataUrl = (bytes: Uint8Array, type: string) =>
  `data:${type};base64,${Buffer.from(bytes).toString('base64')}`

describe('imported signatures', () => {
  it.each([
    ['gif', 'image/gif'],
    ['bmp', 'image/bmp'],
    ['webp', 'image/webp'],
  ])('a %s signature is kept as PNG and shows in the saved page', async (format, type) => {
    const file = magickPicture('xc:#101010', 300, 120, format)
    const png = await importedPicture(asDataUrl(file, type), skia)
    expect(png.startsWith('data:image/png;base64,')).toBe(true)
    const doc = await loadPDFDocument(pagesPdf(1), 'sig.pdf')
    const mark = pictureMark('signature', png, 150, 60, {
      pageNumber: 1,
      point: { x: 300, y: 400 },
      rotation: 0,
      pageSize: { width: 612, height: 792 },
    })
    const saved = await savePDF(doc.data, doc.pages, new Map([[1, [mark]]]), doc.outline)
    const raster = pdftoppm(saved)
    expect(inkShare(raster, { x: 235, y: 380, width: 130, height: 40 })).toBeGreaterThan(0.9)
    expect(inkShare(raster, { x: 400, y: 500, width: 100, height: 100 })).toBe(0)
  })

  it('a TIFF signature is refused', async () => {
    const file = magickPicture('xc:#101010', 30, 12, 'tiff')
    await expect(importedPicture(asDataUrl(file, 'image/tiff'), skia)).rejects.toBeInstanceOf(
      UnreadablePicture,
    )
  })

  it('a large picture is scaled to 1,200 pixels on its longer side', async () => {
    const file = magickPicture('xc:#101010', 2400, 600, 'png')
    const png = await importedPicture(asDataUrl(file, 'image/png'), skia)
    const { loadImage } = await import('@napi-rs/canvas')
    const img = await loadImage(Buffer.from(png.split(',')[1], 'base64'))
    expect([img.width, img.height]).toEqual([1200, 300])
  })
})
