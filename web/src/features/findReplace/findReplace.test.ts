// Find and replace's hits and lines, on runs as pdf.js reads them from real
// files and on made-up runs for the cases a file does not show plainly.
import { afterAll, describe, expect, it } from 'vitest'
import { ghostscriptPdf, removeTempFolders } from '../../testing/pdfTools'
import {
  isColumnText,
  readTextRuns,
  shownPageRuns,
  type PageRuns,
  type PageTextRun,
} from '../text/pageText'
import { annotation } from '../../testing/records'
import { pageBoxToDisplay } from '../../viewer/pageFrame'
import { buildLineReplacements, findReplaceHits } from './findReplace'

afterAll(removeTempFolders)

const rect = { x: 10, y: 20, width: 100, height: 12 }
const run = (str: string, more: Partial<PageTextRun> = {}): PageTextRun => ({
  str,
  transform: [12, 0, 0, 12, 10, 700],
  width: 100,
  height: 12,
  hasEOL: false,
  fontName: 'g_d0_f1',
  rect,
  ...more,
})
const page = (pageIndex: number, ...runs: PageTextRun[]): PageRuns => ({
  pageIndex,
  runs,
  view: [0, 0, 612, 792],
})
const plain = { matchCase: false, wholeWords: false }

describe('finding', () => {
  it('gives two matches of one run one line, replaced from the last', () => {
    const pages = [page(0, run('cat and cat'))]
    const hits = findReplaceHits(pages, 'cat', plain)
    expect(hits.map((h) => [h.id, h.runIndex, h.start, h.end, h.blocked])).toEqual([
      ['0:0', 0, 0, 3, undefined],
      ['0:1', 0, 8, 11, undefined],
    ])
    expect(buildLineReplacements(pages, hits, 'dog')).toEqual([
      {
        pageIndex: 0,
        rect,
        baseline: 92,
        original: 'cat and cat',
        replaced: 'dog and dog',
        fontSize: 12,
        fontName: 'g_d0_f1',
        columnRight: 110,
      },
    ])
  })

  it('blocks a match across two lines or two runs, and in turned text', () => {
    const pages = [
      page(0, run('the end of a', { hasEOL: true }), run('line here')),
      page(1, run('two '), run('runs')),
      page(2, run('turned words', { rect: null })),
    ]
    expect(findReplaceHits(pages, 'a line', plain).map((h) => h.blocked)).toEqual(['spansLines'])
    expect(findReplaceHits(pages, 'two runs', plain).map((h) => h.blocked)).toEqual(['spansLines'])
    const turned = findReplaceHits(pages, 'turned', plain)
    expect(turned.map((h) => h.blocked)).toEqual(['notHorizontal'])
    expect(buildLineReplacements(pages, turned, 'x')).toEqual([])
  })

  it('inserts the replacement literally and gives context with white space folded', () => {
    const pages = [page(0, run('Total:   price   is 5', { hasEOL: true }), run('next'))]
    const [hit] = findReplaceHits(pages, 'price', plain)
    expect([hit.before, hit.after]).toEqual(['Total: ', ' is 5 next'])
    expect(buildLineReplacements(pages, [hit], '$1')[0].replaced).toBe('Total:   $1   is 5')
    expect(findReplaceHits(pages, '   ', plain)).toEqual([])
  })

  it('sorts lines by page, then top, then left', () => {
    const low = { ...rect, y: 300 }
    const right = { ...rect, x: 300 }
    const pages = [
      page(1, run('a cat')),
      page(0, run('cat low', { rect: low }), run('cat right', { rect: right }), run('cat')),
    ]
    const lines = buildLineReplacements(pages, findReplaceHits(pages, 'cat', plain), 'dog')
    expect(lines.map((l) => l.replaced)).toEqual(['dog', 'dog right', 'dog low', 'a dog'])
  })

  it('finds in a real file, honouring case and whole words', async () => {
    const bytes = ghostscriptPdf(
      '%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (Cat and cat, category) show showpage',
    )
    const pages = await readTextRuns(bytes)
    expect(findReplaceHits(pages, 'cat', plain)).toHaveLength(3)
    expect(findReplaceHits(pages, 'cat', { matchCase: true, wholeWords: false })).toHaveLength(2)
    expect(findReplaceHits(pages, 'cat', { matchCase: false, wholeWords: true })).toHaveLength(2)
    const [line] = buildLineReplacements(
      pages,
      findReplaceHits(pages, 'cat', { matchCase: false, wholeWords: true }),
      'dog',
    )
    expect(line.replaced).toBe('dog and dog, category')
    expect(line.rect.x).toBeCloseTo(72, 3)
    expect(line.fontSize).toBeCloseTo(20, 0)
  })
})

describe('lines set along the side of the page', () => {
  // Text running up the unrotated page reads across it shown at 90 (a page
  // of /Rotate 90), text running down at 270, text upside down at 180.
  it.each([
    [90, '200 100 moveto 90 rotate', { x: 100, baseline: 200 }],
    [270, '400 692 moveto -90 rotate', { x: 100, baseline: 612 - 400 }],
    [180, '512 692 moveto 180 rotate', { x: 100, baseline: 692 }],
  ])(
    'at %i: found, measured where it reads upright, its cover on the page',
    async (turn, place, at) => {
      const bytes = ghostscriptPdf(
        `%!PS\n<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 20 scalefont setfont ${place} (Cat and cat) show showpage`,
      )
      const pages = await readTextRuns(bytes)
      const hits = findReplaceHits(pages, 'cat', plain)
      expect(hits.map((h) => h.blocked)).toEqual([undefined, undefined])
      const [line] = buildLineReplacements(pages, hits, 'dog')
      expect(line).toMatchObject({ replaced: 'dog and dog', turn })
      expect(line.baseline).toBeCloseTo(at.baseline, 0)
      // The cover, in the unrotated page: across the line's height (1.2 of
      // its size) and along its width, the long side along the text.
      const length = turn === 180 ? line.rect.width : line.rect.height
      const thick = turn === 180 ? line.rect.height : line.rect.width
      expect(thick).toBeCloseTo(24, 0)
      expect(length).toBeGreaterThan(90)
      const turned = pageBoxToDisplay(line.rect, turn, { width: 612, height: 792 })
      expect(turned.x).toBeCloseTo(at.x, 0)
      expect(turned.y + turned.height * (0.95 / 1.2)).toBeCloseTo(at.baseline, 0)
    },
  )
})

describe('setting a line again whole', () => {
  // The monospace line of a LibreOffice page as pdf.js reads it: the runs
  // of one line in one font, apart where the page spaced them.
  const at = (str: string, x: number, width: number, more: Partial<PageTextRun> = {}) =>
    run(str, {
      transform: [11, 0, 0, 11, x, 615],
      width,
      height: 11,
      fontName: 'g_d0_f3',
      rect: { x, y: 792 - 615 - 10.45, width, height: 13.2 },
      ...more,
    })
  const mono = [
    at('gauge_total = count * 2; //', 72.1, 178.2),
    at(' ', 250.3, 6.6),
    at('gadgetry', 256.9, 52.8),
    at(' ', 309.7, 6.6),
    at('again', 316.3, 33, { hasEOL: true }),
    at('next line', 72.1, 59.4, { transform: [11, 0, 0, 11, 72.1, 600] }),
  ]

  it('takes the runs around a match that continue its line in its font, as one line', () => {
    const pages = [page(0, ...mono)]
    const [line] = buildLineReplacements(pages, findReplaceHits(pages, 'gadgetry', plain), 'gizmos')
    expect(line).toMatchObject({
      original: 'gauge_total = count * 2; // gadgetry again',
      replaced: 'gauge_total = count * 2; // gizmos again',
      baseline: 792 - 615,
      fontName: 'g_d0_f3',
      fontSize: 11,
    })
    expect(line.rect.x).toBeCloseTo(72.1)
    expect(line.rect.x + line.rect.width).toBeCloseTo(349.3)
  })

  it('keeps a run of another font, a far one and the next line apart', () => {
    const other = [
      at('gauge_total', 72.1, 72.6),
      at(' bold', 144.7, 33, { fontName: 'g_d0_f4' }),
      at(' gadgetry', 177.7, 59.4),
      at('far away', 400, 52.8),
    ]
    const pages = [page(0, ...other)]
    const [line] = buildLineReplacements(pages, findReplaceHits(pages, 'gadgetry', plain), 'gizmos')
    expect(line.original).toBe(' gadgetry')
  })
})

describe('a column set down the page', () => {
  it('is found and set again as its own column at its glyphs size, never as a line its length wide', () => {
    const column = run('風の又三郎', {
      vertical: true,
      width: 9.6,
      height: 48,
      rect: { x: 508, y: 98, width: 9.6, height: 48 },
    })
    const pages = [page(0, column, run('風 beside'))]
    const hits = findReplaceHits(pages, '風', plain)
    const [line] = buildLineReplacements(pages, hits.slice(0, 1), '雨')
    expect(line).toMatchObject({
      rect: { x: 508, y: 98, width: 9.6, height: 48 },
      replaced: '雨の又三郎',
      fontSize: 9.6,
      vertical: true,
    })
  })

  it("reads the program's column box (one character a line) as one vertical run", () => {
    const box = annotation('text', { content: '雨\nの\n又', x: 506, y: 96, width: 14, height: 40 })
    const [shown] = shownPageRuns(page(0), [box]).runs
    expect(shown).toMatchObject({ str: '雨の又', vertical: true, width: 14 })
    expect(isColumnText('a line\nanother')).toBe(false)
  })
})
