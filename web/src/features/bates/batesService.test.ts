// Bates labels and header/footer texts measured by pdftotext -bbox on pages
// turned 90 and 270 degrees, and on a cropped page whose boxes do not start at 0.
import { afterAll, describe, expect, it } from 'vitest'
import { pagesPdf, pdffonts, removeTempFolders } from '../../testing/pdfTools'
import { awkwardPages, shown, words } from '../bandTesting'
import { applyBatesNumbers, formatBatesLabel, type BatesSettings } from './batesService'

afterAll(removeTempFolders)

const settings: BatesSettings = {
  prefix: 'ACME-',
  suffix: '-C',
  start: 42,
  digits: 4,
  position: 'footer',
  align: 'right',
  fontSize: 10,
}

describe('Bates labels', () => {
  it.each([
    [{ prefix: '', suffix: '', digits: 6 }, 1, '000001'],
    [{ prefix: 'ACME-', suffix: '-C', digits: 4 }, 42, 'ACME-0042-C'],
    [{ prefix: '', suffix: '', digits: 6 }, 1234567, '1234567'],
  ])('%o with %i reads %s', (s, n, label) => {
    expect(formatBatesLabel(s, n)).toBe(label)
  })

  it('stamps each page in the footer band at the right of the page as shown, upright', async () => {
    const { bytes, lastNumber } = await applyBatesNumbers(await awkwardPages(), settings)
    expect(lastNumber).toBe(45)
    const labels = words(bytes).filter((w) => w.text.startsWith('ACME-'))
    expect(labels.map((w) => [w.page, w.text])).toEqual([
      [1, 'ACME-0042-C'],
      [2, 'ACME-0043-C'],
      [3, 'ACME-0044-C'],
      [4, 'ACME-0045-C'],
    ])
    for (const w of labels.slice(0, 3).map((w, i) => shown(w, [0, 90, 270][i]))) {
      // Shown widths: 400 upright, 600 when turned; the label ends 24 points
      // from the right and its baseline sits 20 points above the bottom.
      expect(w.width).toBe(w.page === 1 ? 400 : 600)
      expect(w.xMax).toBeCloseTo(w.width - 24, 0)
      expect(w.yMax).toBeGreaterThan(w.height - 20)
      expect(w.yMax).toBeLessThan(w.height - 14)
      expect(w.xMax - w.xMin).toBeGreaterThan(w.yMax - w.yMin)
    }
    // The cropped page: its visible box is x 150..400, y 200..500 of the
    // media box 100..500 x 100..700 (pdftotext's frame: the media box, y down).
    const c = labels[3]
    expect(c.xMax).toBeCloseTo(400 - 100 - 24, 0)
    expect(c.yMax).toBeGreaterThan(700 - 200 - 20)
    expect(c.yMax).toBeLessThan(700 - 200 - 14)
  })

  it('draws a Greek prefix in the embedded Unicode font', async () => {
    const { bytes } = await applyBatesNumbers(pagesPdf(2), { ...settings, prefix: 'ΕΓΓ-' })
    expect(
      words(bytes)
        .filter((w) => w.text.startsWith('ΕΓΓ-'))
        .map((w) => w.text),
    ).toEqual(['ΕΓΓ-0042-C', 'ΕΓΓ-0043-C'])
  })

  it('draws a Chinese or Japanese prefix in the embedded fallback font', async () => {
    const { bytes } = await applyBatesNumbers(pagesPdf(2), { ...settings, prefix: '証拠ばんごう-' })
    expect(words(bytes).map((w) => w.text)).toContain('証拠ばんごう-0043-C')
    expect(pdffonts(bytes).map((f) => [f.name.replace(/^[A-Z]{6}\+/, ''), f.embedded])).toEqual(
      expect.arrayContaining([['DroidSansFallback', true]]),
    )
  })
})
