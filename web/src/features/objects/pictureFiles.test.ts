/**
 * Replacement pictures made by ImageMagick: the JPEG frame header read
 * against `identify` and `exiftool` (baseline, progressive, grey, CMYK), and
 * which pictures pass through undecoded.
 */
import { afterAll, describe, expect, it, vi } from 'vitest'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { readJpegHeader } from '../../document/jpeg'
import { removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import { decodePicture } from './markClient'

afterAll(removeTempFolders)

function jpeg(options: string[]): { bytes: Uint8Array; path: string } {
  const path = join(tempFolder(), 'picture.jpg')
  run('convert', ['-size', '37x23', 'gradient:red-blue', ...options, path])
  return { bytes: new Uint8Array(readFileSync(path)), path }
}

describe('JPEG frame headers against identify and exiftool', () => {
  it.each([
    ['baseline', [], 3],
    ['progressive', ['-interlace', 'Plane'], 3],
    ['grey', ['-colorspace', 'Gray'], 1],
    ['CMYK', ['-colorspace', 'CMYK'], 4],
  ])('%s', async (_, options, components) => {
    const { bytes, path } = jpeg(options as string[])
    const [w, h] = run('identify', ['-format', '%w %h', path]).split(' ').map(Number)
    const exif = JSON.parse(
      run('exiftool', ['-j', '-ColorComponents', '-ImageWidth', '-ImageHeight', path]),
    )[0]
    expect(readJpegHeader(bytes)).toEqual({ width: w, height: h, components })
    expect([exif.ImageWidth, exif.ImageHeight, exif.ColorComponents]).toEqual([w, h, components])
    // Grey and colour pass through as they are; CMYK is decoded to RGB.
    const decode = vi.fn(async () => ({
      width: w,
      height: h,
      rgba: new Uint8ClampedArray(w * h * 4).fill(255),
    }))
    const wire = await decodePicture(bytes, decode)
    expect(wire.dct === bytes).toBe(components !== 4)
    expect(decode).toHaveBeenCalledTimes(components === 4 ? 1 : 0)
  })
})
