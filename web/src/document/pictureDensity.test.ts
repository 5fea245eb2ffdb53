import { afterAll, describe, expect, it } from 'vitest'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { removeTempFolders, run, tempFolder } from '../testing/pdfTools'
import { pictureDensity, withPictureDensity } from './pictureDensity'

afterAll(removeTempFolders)

function file(bytes: Uint8Array, name: string): string {
  const path = join(tempFolder(), name)
  writeFileSync(path, bytes)
  return path
}

/** A 40 × 30 picture stating nothing but its pixels, as a canvas writes it. */
function bare(format: string): Uint8Array {
  const path = join(tempFolder(), `bare.${format}`)
  run('convert', ['-size', '40x30', 'xc:red', '-strip', path])
  return new Uint8Array(readFileSync(path))
}

describe('picture density', () => {
  it.each([150, 300, 600])(
    'a PNG and a JPEG say %i dpi to ImageMagick and ExifTool, and their pixels stay',
    (dpi) => {
      for (const [format, made] of [
        ['png', bare('png')],
        ['jpg', bare('jpg')],
      ] as const) {
        const stated = withPictureDensity(made, dpi)
        const path = file(stated, `picture.${format}`)
        // pHYs counts whole pixels a metre: 150 dpi is stated as 5,906 (150.01 dpi).
        const [x, w, h] = run('identify', ['-units', 'PixelsPerInch', '-format', '%x %w %h', path])
          .split(' ')
          .map(Number)
        expect([Math.round(x), w, h]).toEqual([dpi, 40, 30])
        const exif = run('exiftool', [
          '-s3',
          '-XResolution',
          '-ResolutionUnit',
          '-PixelsPerUnitX',
          '-PixelUnits',
          path,
        ])
        if (format === 'jpg') expect(exif.split('\n').slice(0, 2)).toEqual([String(dpi), 'inches'])
        else expect(Math.round(Number(exif.split('\n')[0]) * 0.0254)).toBe(dpi)
        expect(pictureDensity(stated)).toBeCloseTo(dpi, 0)
        // Stating it again replaces the old statement.
        expect(pictureDensity(withPictureDensity(stated, 72))).toBeCloseTo(72, 0)
        expect(withPictureDensity(stated, 72).length).toBe(stated.length)
        run('convert', [path, 'null:']) // still decodes
      }
    },
  )

  it('leaves other data alone and reads no density where none is stated', () => {
    const other = new Uint8Array([1, 2, 3])
    expect(withPictureDensity(other, 300)).toBe(other)
    expect(pictureDensity(other)).toBeNull()
  })
})
