import { afterAll, afterEach, describe, expect, it } from 'vitest'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { pictureDensity } from '../../document/pictureDensity'
import { pdfinfoPages, removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import { imageToPDF, setPictureRedrawer } from '../pages/pictures'
import { magickRedrawer } from '../../testing/pictures'

afterAll(removeTempFolders)
afterEach(() => setPictureRedrawer(null))

/** A page from SANE's test scanner (80 × 100 mm) at the resolution given. */
function scan(dpi: number): Uint8Array {
  const dir = tempFolder()
  writeFileSync(join(dir, 'dll.conf'), 'test\n')
  const out = join(dir, 'scan.png')
  run('env', [
    `SANE_CONFIG_DIR=${dir}`,
    'scanimage',
    '-d',
    'test',
    `--resolution=${dpi}`,
    '--mode=Color',
    '--format=png',
    `--output-file=${out}`,
  ])
  return new Uint8Array(readFileSync(out))
}

describe('scanned pages', () => {
  it.each([150, 300, 600])(
    'a page scanned at %i dpi has the paper size, 80 × 100 mm',
    async (dpi) => {
      setPictureRedrawer(magickRedrawer)
      const picture = scan(dpi)
      expect(pictureDensity(picture)).toBeCloseTo(dpi, 1)
      const pdf = await imageToPDF(picture, 2000, 0.85, pictureDensity(picture))
      const [[w, h]] = pdfinfoPages(pdf)
      // 80 × 100 mm is 226.8 × 283.5 pt; the scanner rounds to whole pixels.
      expect(Math.abs(w - 226.8)).toBeLessThan(1)
      expect(Math.abs(h - 283.5)).toBeLessThan(1)
    },
    60_000,
  )
})
