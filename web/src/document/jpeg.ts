/**
 * What a JPEG's markers say without decoding it: the first frame header's
 * size and colour components (`readJpegHeader`), and the EXIF orientation
 * (`jpegOrientation`). Both walk at most the marker segments before the
 * scan and stop at the end of the data.
 */

export interface JpegHeader {
  width: number
  height: number
  /** 1 grey, 3 YCbCr, 4 CMYK. */
  components: number
}

const isFrameMarker = (m: number) =>
  m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc

/** The first frame header's width, height and components, or nothing for other data. */
export function readJpegHeader(bytes: Uint8Array): JpegHeader | undefined {
  if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8) return undefined
  let pos = 2
  while (pos + 4 <= bytes.length) {
    if (bytes[pos] !== 0xff) return undefined
    const marker = bytes[pos + 1]
    if (marker === 0xff) {
      pos++ // fill byte
      continue
    }
    if (marker === 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker === 0x01) {
      pos += 2
      continue
    }
    if (marker === 0xd9 || marker === 0xda) return undefined
    const length = (bytes[pos + 2] << 8) | bytes[pos + 3]
    if (length < 2) return undefined
    if (isFrameMarker(marker)) {
      if (pos + 10 > bytes.length) return undefined
      const height = (bytes[pos + 5] << 8) | bytes[pos + 6]
      const width = (bytes[pos + 7] << 8) | bytes[pos + 8]
      const components = bytes[pos + 9]
      if (width === 0 || height === 0) return undefined
      return { width, height, components }
    }
    pos += 2 + length
  }
  return undefined
}

/** The EXIF orientation (1 to 8) of JPEG bytes; 1 for anything else. */
export function jpegOrientation(bytes: Uint8Array): number {
  if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8) return 1
  let pos = 2
  while (pos + 5 <= bytes.length && bytes[pos] === 0xff) {
    const marker = bytes[pos + 1]
    if (marker === 0xda) return 1
    const length = (bytes[pos + 2] << 8) | bytes[pos + 3]
    if (
      marker === 0xe1 &&
      bytes[pos + 4] === 69 &&
      bytes[pos + 5] === 120 &&
      bytes[pos + 6] === 105 &&
      bytes[pos + 7] === 102
    )
      return exifOrientation(bytes, pos + 10)
    if (length < 2) return 1
    pos += 2 + length
  }
  return 1
}

function exifOrientation(bytes: Uint8Array, tiff: number): number {
  if (tiff + 8 > bytes.length) return 1
  const little = bytes[tiff] === 0x49
  const u16 = (at: number) =>
    little ? bytes[at] | (bytes[at + 1] << 8) : (bytes[at] << 8) | bytes[at + 1]
  const u32 = (at: number) =>
    (little
      ? bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)
      : (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0
  const dir = tiff + u32(tiff + 4)
  if (dir + 2 > bytes.length) return 1
  const count = u16(dir)
  for (let i = 0; i < count; i++) {
    const entry = dir + 2 + i * 12
    if (entry + 12 > bytes.length) break
    if (u16(entry) === 274) {
      const value = u16(entry + 8)
      return value >= 1 && value <= 8 ? value : 1
    }
  }
  return 1
}
