/**
 * The resolution a PNG or JPEG file states for its pixels, read and written
 * without decoding the picture: PNG's pHYs chunk (pixels per metre) and the
 * JFIF header of a JPEG (dots per inch or per centimetre). A scanner says
 * there at what resolution it scanned; other programs print a picture at the
 * size it gives.
 */

import { crc32 } from './crc32'

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]
const METRES_PER_INCH = 0.0254

function isPng(bytes: Uint8Array): boolean {
  return bytes.length >= 8 && PNG_SIGNATURE.every((b, i) => bytes[i] === b)
}

function isJpeg(bytes: Uint8Array): boolean {
  return bytes.length >= 4 && bytes[0] === 0xff && bytes[1] === 0xd8
}

const view = (bytes: Uint8Array) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)

/** Each chunk of a PNG before its image data: type, and where its data begins and ends. */
function* pngChunks(bytes: Uint8Array): Generator<{ type: string; start: number; end: number }> {
  const v = view(bytes)
  let pos = 8
  while (pos + 12 <= bytes.length) {
    const length = v.getUint32(pos)
    const type = String.fromCharCode(...bytes.subarray(pos + 4, pos + 8))
    const start = pos + 8
    if (start + length + 4 > bytes.length) return
    yield { type, start, end: start + length }
    if (type === 'IDAT' || type === 'IEND') return
    pos = start + length + 4
  }
}

/** The JFIF APP0 segment right after the start of a JPEG: where its data begins, or -1. */
function jfifAt(bytes: Uint8Array): number {
  if (bytes.length < 18 || bytes[2] !== 0xff || bytes[3] !== 0xe0) return -1
  const jfif = String.fromCharCode(...bytes.subarray(6, 11))
  return jfif === 'JFIF\0' ? 4 : -1
}

/**
 * The horizontal resolution the file states, in dots per inch, or null when it
 * states none (no pHYs or JFIF density, or only an aspect ratio).
 */
export function pictureDensity(bytes: Uint8Array): number | null {
  if (isPng(bytes)) {
    for (const chunk of pngChunks(bytes)) {
      if (chunk.type !== 'pHYs' || chunk.end - chunk.start !== 9) continue
      const v = view(bytes)
      const perMetre = v.getUint32(chunk.start)
      if (bytes[chunk.start + 8] !== 1 || perMetre === 0) return null
      return perMetre * METRES_PER_INCH
    }
    return null
  }
  if (isJpeg(bytes)) {
    const at = jfifAt(bytes)
    if (at < 0) return null
    const units = bytes[at + 9]
    const x = view(bytes).getUint16(at + 10)
    if (x === 0) return null
    if (units === 1) return x
    if (units === 2) return x * 2.54
  }
  return null
}

/**
 * The same picture stating `dpi` dots per inch: a PNG's pHYs chunk replaced or
 * put after its header, a JPEG's JFIF density set (a JFIF header put first
 * when it has none). Other data is answered unchanged.
 */
export function withPictureDensity(bytes: Uint8Array, dpi: number): Uint8Array {
  if (isPng(bytes)) {
    const chunks = [...pngChunks(bytes)]
    const header = chunks.find((c) => c.type === 'IHDR')
    if (!header) return bytes
    const perMetre = Math.round(dpi / METRES_PER_INCH)
    const chunk = new Uint8Array(21)
    const v = view(chunk)
    v.setUint32(0, 9)
    chunk.set([0x70, 0x48, 0x59, 0x73], 4) // "pHYs"
    v.setUint32(8, perMetre)
    v.setUint32(12, perMetre)
    chunk[16] = 1 // the unit is the metre
    v.setUint32(17, crc32(chunk.subarray(4, 17)))
    const old = chunks.find((c) => c.type === 'pHYs')
    const [cutFrom, cutTo] = old ? [old.start - 8, old.end + 4] : [header.end + 4, header.end + 4]
    const out = new Uint8Array(bytes.length - (cutTo - cutFrom) + chunk.length)
    out.set(bytes.subarray(0, cutFrom), 0)
    out.set(chunk, cutFrom)
    out.set(bytes.subarray(cutTo), cutFrom + chunk.length)
    return out
  }
  if (isJpeg(bytes)) {
    const density = Math.max(1, Math.min(0xffff, Math.round(dpi)))
    const at = jfifAt(bytes)
    if (at >= 0) {
      const out = bytes.slice()
      out[at + 9] = 1 // dots per inch
      view(out).setUint16(at + 10, density)
      view(out).setUint16(at + 12, density)
      return out
    }
    const app0 = new Uint8Array([
      0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x01, 0, 0, 0, 0, 0, 0,
    ])
    view(app0).setUint16(12, density)
    view(app0).setUint16(14, density)
    const out = new Uint8Array(bytes.length + app0.length)
    out.set(bytes.subarray(0, 2), 0)
    out.set(app0, 2)
    out.set(bytes.subarray(2), 2 + app0.length)
    return out
  }
  return bytes
}
