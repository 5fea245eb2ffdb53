// Header and footer texts: tokens, ranges, and what pdftotext and pdffonts
// find in the drawn pages (turned, cropped and offset ones included).
import { afterAll, describe, expect, it } from 'vitest'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { pagesPdf, pdffonts, removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import { awkwardPages, shown, words } from '../bandTesting'
import {
  applyHeaderFooter,
  expandTokens,
  pageRange,
  parseHexColour,
  textsFor,
  type HeaderFooterSettings,
} from './headerFooterService'

afterAll(removeTempFolders)

const ctx = { title: 'Annual {filename} report', fileName: 'q3.pdf', date: '17 Dec 2026' }
const empty = { left: '', center: '', right: '' }
const base: HeaderFooterSettings = {
  header: empty,
  footer: { left: '', center: 'Page {page} of {pages}', right: '' },
  family: 'sans-serif',
  color: '#000000',
  fromPage: 1,
  toPage: null,
  startNumber: 1,
}

describe('tokens and ranges', () => {
  it.each([
    ['{page}/{pages}', '3/8'],
    ['{PAGE} of {Pages}', '3 of 8'],
    // What a token inserts is never read again.
    ['{title}', 'Annual {filename} report'],
    ['{filename} {date} {unknown}', 'q3.pdf 17 Dec 2026 {unknown}'],
  ])('%s reads %s', (text, expected) => {
    expect(expandTokens(text, 3, 8, ctx)).toBe(expected)
  })

  it.each([
    [{ fromPage: 1, toPage: null }, 12, [1, 12]],
    [{ fromPage: 3, toPage: 10 }, 12, [3, 10]],
    [{ fromPage: 0, toPage: 0 }, 5, [1, 5]],
    [{ fromPage: 2.7, toPage: 99 }, 5, [2, 5]],
    [{ fromPage: 6, toPage: 4 }, 12, null],
  ])('range %o of %i pages', (s, count, bounds) => {
    const range = pageRange(s, count)
    if (!bounds) expect(range).toEqual([])
    else expect([range[0] + 1, range[range.length - 1] + 1]).toEqual(bounds)
  })

  it('numbers the range from the first number, {pages} being its last number', () => {
    const texts = textsFor({ ...base, fromPage: 3, toPage: 10 }, 12, ctx)
    expect(texts[0]).toMatchObject({ pageIndex: 2, footer: { center: 'Page 1 of 8' } })
    expect(texts[7]).toMatchObject({ pageIndex: 9, footer: { center: 'Page 8 of 8' } })
    expect(textsFor({ ...base, startNumber: 0 }, 2, ctx)[0].footer.center).toBe('Page 0 of 1')
  })

  it.each([
    ['#ff8000', [1, 128 / 255, 0]],
    ['  00FF00 ', [0, 1, 0]],
    ['#f80', [0, 0, 0]],
    ['red', [0, 0, 0]],
  ])('colour %s', (text, [r, g, b]) => {
    expect(parseHexColour(text)).toMatchObject({ red: r, green: g, blue: b })
  })
})

describe('drawing', () => {
  it('puts a right footer 24 points from the shown right edge of turned, cropped and offset pages', async () => {
    const out = await applyHeaderFooter(
      await awkwardPages(),
      {
        ...base,
        footer: { left: '', center: '', right: 'Folio-{page}' },
        header: { left: 'Top-{page}', center: '', right: '' },
      },
      ctx,
    )
    const found = words(out)
    const folios = found.filter((w) => w.text.startsWith('Folio-'))
    expect(folios.map((w) => w.text)).toEqual(['Folio-1', 'Folio-2', 'Folio-3', 'Folio-4'])
    for (const w of folios.slice(0, 3).map((w, i) => shown(w, [0, 90, 270][i]))) {
      expect(w.xMax).toBeCloseTo(w.width - 24, 0)
      expect(w.xMax - w.xMin).toBeGreaterThan(w.yMax - w.yMin)
    }
    // Cropped page: visible x 150..400, y 200..500 inside a media box from 100.
    expect(folios[3].xMax).toBeCloseTo(400 - 100 - 24, 0)
    const top = found.find((w) => w.text === 'Top-4')!
    expect(top.xMin).toBeCloseTo(150 - 100 + 24, 0)
    // Its baseline 20 + 10 points below the visible top (y 200 from the media top).
    expect(top.yMax).toBeGreaterThan(700 - 500 + 30)
    expect(top.yMax).toBeLessThan(700 - 500 + 34)
    expect(top.yMin).toBeGreaterThan(700 - 500)
  })

  it('uses the Unicode font for every text once one needs it, whatever the family', async () => {
    const out = await applyHeaderFooter(
      pagesPdf(2),
      { ...base, family: 'serif', header: { left: '{title}', center: '', right: '' } },
      { ...ctx, title: 'Ετήσια έκθεση' },
    )
    const dir = tempFolder()
    writeFileSync(join(dir, 'o.pdf'), out)
    const fonts = run('pdffonts', [join(dir, 'o.pdf')])
    expect(fonts).toMatch(/DejaVuSans/)
    expect(fonts).not.toMatch(/Times/)
    const texts = words(out).map((w) => w.text)
    expect(texts).toContain('Ετήσια')
    expect(texts.filter((t) => t === 'of')).toHaveLength(2)
  })

  it('draws Chinese and Japanese in the embedded fallback font, placed by their own widths', async () => {
    const out = await applyHeaderFooter(
      await awkwardPages(),
      { ...base, footer: { left: '', center: '', right: '報告書 第{page}頁 ほうこく' } },
      ctx,
    )
    const fonts = pdffonts(out)
    expect(fonts.filter((f) => /DroidSansFallback/.test(f.name))).toEqual([
      expect.objectContaining({ embedded: true, subset: true }),
    ])
    const found = words(out)
    const ends = found.filter((w) => w.text === 'ほうこく')
    expect(found.filter((w) => w.text.startsWith('第')).map((w) => w.text)).toEqual([
      '第1頁',
      '第2頁',
      '第3頁',
      '第4頁',
    ])
    expect(ends).toHaveLength(4)
    for (const w of ends.slice(0, 3).map((w, i) => shown(w, [0, 90, 270][i])))
      expect(w.xMax).toBeCloseTo(w.width - 24, 0)
  })
})
