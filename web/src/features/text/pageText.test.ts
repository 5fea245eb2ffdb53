// Page text against real files: LibreOffice exports (columns, Greek,
// Japanese) and pages turned, cropped and moved by qpdf; search counts beside
// pdfgrep's, run rectangles beside pdftotext's word boxes; the matcher's
// cases as one table.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { libreOfficeText, SAMPLE_PAGES } from '../../testing/textDocuments'
import {
  ghostscriptPdf,
  qpdfRotate,
  qpdfUpdate,
  removeTempFolders,
  run,
  tempFolder,
} from '../../testing/pdfTools'
import {
  findMatches,
  findPagesWithoutText,
  getDocumentText,
  getPageText,
  joinTextRuns,
  readTextRuns,
  searchJoined,
  searchPDF,
  shownPageRuns,
  shownResults,
  type MatchRequest,
  type ViewRect,
} from './pageText'

let sample: Uint8Array
beforeAll(() => {
  sample = libreOfficeText(SAMPLE_PAGES)
})
afterAll(removeTempFolders)

const onFile = (bytes: Uint8Array) => {
  const path = join(tempFolder(), 'f.pdf')
  writeFileSync(path, bytes)
  return path
}

const pdfgrepCount = (bytes: Uint8Array, query: string) =>
  Number(run('pdfgrep', ['-c', '-i', '-F', query, onFile(bytes)]).trim())

/** pdftotext's text with its white space (line ends included) read as one space each. */
const pdftotextCount = (bytes: Uint8Array, phrase: string) => {
  const text = run('pdftotext', [onFile(bytes), '-'])
    .replace(/\s+/g, ' ')
    .toLowerCase()
  return text.split(phrase.toLowerCase()).length - 1
}

/** pdftotext's word boxes of page `page`, in its top-left frame. */
function wordBoxes(bytes: Uint8Array, page: number): Array<{ word: string } & ViewRect> {
  const html = run('pdftotext', [
    '-bbox-layout',
    '-f',
    String(page),
    '-l',
    String(page),
    onFile(bytes),
    '-',
  ])
  return [
    ...html.matchAll(
      /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g,
    ),
  ].map((m) => ({
    word: m[5],
    x: Number(m[1]),
    y: Number(m[2]),
    width: Number(m[3]) - Number(m[1]),
    height: Number(m[4]) - Number(m[2]),
  }))
}

const inside = (inner: ViewRect, outer: ViewRect, tolerance: number) =>
  inner.x >= outer.x - tolerance &&
  inner.y >= outer.y - tolerance &&
  inner.x + inner.width <= outer.x + outer.width + tolerance &&
  inner.y + inner.height <= outer.y + outer.height + tolerance

/** A letter page whose words sit at known places, by Ghostscript. */
const placedWords = () =>
  ghostscriptPdf(
    '%!PS\n<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 20 scalefont setfont ' +
      '100 700 moveto (Alpha beta) show 300 400 moveto (Gamma) show ' +
      'gsave 500 200 translate 90 rotate 0 0 moveto (Turned) show grestore showpage',
  )

describe('search', () => {
  it.each(['report', 'REPORT', 'column paragraph', 'αναφορά', '報告書', 'side by side', '1111'])(
    'finds "%s" as often as pdftotext reads it, and at least where pdfgrep finds it on one line',
    async (query) => {
      const results = await searchPDF(sample, query)
      expect(results.length).toBe(pdftotextCount(sample, query))
      expect(results.length).toBeGreaterThanOrEqual(pdfgrepCount(sample, query))
      for (const r of results)
        expect(r.text!.toLowerCase().replace(/\s+/g, ' ')).toBe(query.toLowerCase())
    },
  )

  it('finds overlapping occurrences, keeps the run’s letter case and never opens for a blank query', async () => {
    const bytes = ghostscriptPdf(
      '%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (aaaa HELLO world) show showpage',
    )
    const aa = await searchPDF(bytes, 'aa')
    expect(aa.map((r) => r.text)).toEqual(['aa', 'aa', 'aa'])
    expect(aa[1].x! - aa[0].x!).toBeCloseTo(aa[2].x! - aa[1].x!, 5)
    const hello = await searchPDF(bytes, 'hello')
    expect(hello).toMatchObject([{ pageNumber: 1, originalPageIndex: 0, text: 'HELLO', y: 700 }])
    expect(await searchPDF(new Uint8Array([1, 2, 3]), '   ')).toEqual([])
  })

  it('gives the pages the user sees and drops hits on pages no longer shown', () => {
    const found = [0, 1, 2].map((i) => ({ pageNumber: i + 1, originalPageIndex: i }))
    // Page 2 deleted, pages 1 and 3 swapped.
    const pages = [
      { pageNumber: 1, originalPageIndex: 2 },
      { pageNumber: 2, originalPageIndex: 0 },
    ]
    expect(shownResults(found, pages)).toEqual([
      { pageNumber: 2, originalPageIndex: 0 },
      { pageNumber: 1, originalPageIndex: 2 },
    ])
  })

  it('gives boxes in user space on a cropped, moved page', async () => {
    const cropped = qpdfUpdate(placedWords(), (json) => {
      const objects = json.qpdf[1] as Record<string, { value?: Record<string, unknown> }>
      const ref = Object.keys(objects).find((k) => objects[k].value?.['/Type'] === '/Page')!
      return { [ref]: { value: { ...objects[ref].value, '/CropBox': [50, 100, 550, 750] } } }
    })
    const [alpha] = await searchPDF(cropped, 'alpha')
    expect(alpha).toMatchObject({ x: 100, y: 700 })
    const [page] = await readTextRuns(cropped)
    const run = page.runs.find((r) => r.str.startsWith('Alpha'))!
    // View space: from the crop box's top-left corner.
    expect(run.rect!.x).toBeCloseTo(50, 5)
    expect(run.rect!.y).toBeCloseTo(750 - 700 - 0.95 * run.height, 5)
  })
})

describe('search across runs and line ends', () => {
  // A phrase in three runs of two fonts, as a file that sets words in pieces stores it.
  const pieces = () =>
    ghostscriptPdf(
      '%!PS\n<< /PageSize [612 792] >> setpagedevice ' +
        '/B /Helvetica-Bold findfont 18 scalefont def /R /Helvetica findfont 18 scalefont def ' +
        [700, 650, 600]
          .map(
            (y) =>
              `72 ${y} moveto B setfont (FREE) show R setfont ( ) show B setfont (CULTURE) show ` +
              'R setfont ( and copy) show B setfont (right) show',
          )
          .join(' ') +
        ' showpage',
    )

  it.each([
    ['free culture', 3],
    ['FREE CULTURE', 3],
    ['copyright', 3],
    ['culture and', 3],
  ])('finds "%s" stored in pieces %i times, as pdftotext reads it', async (query, count) => {
    const bytes = pieces()
    const hits = await searchPDF(bytes, query)
    expect(hits.length).toBe(count)
    expect(hits.length).toBe(pdftotextCount(bytes, query))
    expect(hits[0]).toMatchObject({ pageNumber: 1, y: 700 })
    if (query.toLowerCase().startsWith('free')) expect(hits[0].x).toBeCloseTo(72, 0)
  })

  it('finds a phrase broken at line ends in a LibreOffice paragraph as often as pdftotext', async () => {
    const long = Array.from({ length: 60 }, (_, i) => `free culture ${i}`).join(' and ')
    const bytes = libreOfficeText([{ paragraphs: [long, long] }])
    const hits = await searchPDF(bytes, 'free culture')
    expect(hits.length).toBe(pdftotextCount(bytes, 'free culture'))
    expect(hits.length).toBe(120)
    // Some of them run over a line end: one of the line's runs holds only "free".
    expect(hits.some((h) => h.text!.includes('\n'))).toBe(true)
  })

  it.each([
    ['free culture', 'FREE CULTURE', [[0, 12]]],
    ['free culture', 'free\nculture', [[0, 12]]],
    ['free  culture ', 'x free\t culture', [[2, 15]]],
    [
      'aa',
      'aaaa',
      [
        [0, 2],
        [1, 3],
        [2, 4],
      ],
    ],
    // Arabic stored as presentation forms, found by its plain letters, and the other way round.
    ['مرحبا', 'قال ﻣﺮﺣﺒﺎ', [[4, 9]]],
    ['ﻣﺮﺣﺒﺎ', 'مرحبا', [[0, 5]]],
    // A ligature and full-width letters.
    ['file', 'the ﬁle', [[4, 7]]],
    ['abc', 'ＡＢＣ', [[0, 3]]],
    ['x', 'none here', []],
    ['  ', 'a b', []],
  ])('"%s" in %j → %j', (query, text, want) => {
    expect(searchJoined(text, query)).toEqual(want)
  })
})

describe('runs with rectangles', () => {
  it('covers pdftotext’s word boxes on LibreOffice pages, columns included', async () => {
    const pages = await readTextRuns(sample)
    expect(pages.map((p) => p.pageIndex)).toEqual([0, 1, 2])
    for (const n of [1, 2]) {
      const rects = pages[n - 1].runs.map((r) => r.rect).filter((r): r is ViewRect => !!r)
      const words = wordBoxes(sample, n)
      expect(words.length).toBeGreaterThan(20)
      for (const w of words) expect(rects.some((r) => inside(w, r, 1.5))).toBe(true)
    }
    expect(pages[0].runs.every((r) => !!r.fontName)).toBe(true)
  })

  it('gives text turned a quarter its rectangle and turn, none to mirrored text, also on a page turned by qpdf', async () => {
    const [page] = await readTextRuns(qpdfRotate(placedWords(), '90'))
    const byText = (s: string) => page.runs.find((r) => r.str.includes(s))!
    // Running up from (500, 200): across 1.2 of its size left of x 500 (0.95
    // above its baseline, 0.25 below), up the page along its width.
    const turned = byText('Turned')
    expect(turned.turn).toBe(90)
    expect(turned.rect).toMatchObject({ x: 481, width: 24 })
    expect(turned.rect!.y + turned.rect!.height).toBeCloseTo(792 - 200, 3)
    expect(byText('Gamma').turn).toBeUndefined()
    // The page's own rotation is ignored: its upright text keeps its rectangle.
    expect(byText('Gamma').rect).toMatchObject({ x: 300 })
    const mirrored = ghostscriptPdf(
      '%!PS\n/Helvetica findfont [-20 0 0 20 0 0] makefont setfont 300 500 moveto (Mirror) show showpage',
    )
    expect((await readTextRuns(mirrored))[0].runs.find((r) => r.str)?.rect).toBeNull()
  })
})

describe('plain text and pages without text', () => {
  it('reads pages, the whole document, and finds the blank pages', async () => {
    const blank = ghostscriptPdf('%!PS\nshowpage showpage')
    expect(await getDocumentText(blank)).toBe('--- Page 1 ---\n\n\n--- Page 2 ---\n')
    expect(await findPagesWithoutText(blank)).toEqual([1, 2])
    const spaces = ghostscriptPdf(
      '%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (   ) show showpage ' +
        '72 700 moveto (Words) show showpage',
    )
    expect(await findPagesWithoutText(spaces)).toEqual([1])
    expect(await getPageText(sample, 3)).toContain('報告書は月曜日')
    await expect(getPageText(sample, 9)).rejects.toThrow()
  })
})

describe('matching', () => {
  const runs = (...parts: Array<[string, boolean?]>) =>
    joinTextRuns(parts.map(([str, hasEOL]) => ({ str, hasEOL: !!hasEOL })))

  it('joins runs, a line feed after each line', () => {
    const joined = runs(['Hello', true], ['World'])
    expect(joined.text).toBe('Hello\nWorld')
    expect([...joined.runOf]).toEqual([0, 0, 0, 0, 0, -1, 1, 1, 1, 1, 1])
    expect([...joined.charOf]).toEqual([0, 1, 2, 3, 4, -1, 0, 1, 2, 3, 4])
  })

  const term = (t: string, wholeWords = false, matchCase = false): MatchRequest => ({
    kinds: [],
    terms: [t],
    wholeWords,
    matchCase,
  })
  it.each<[string, string, MatchRequest, string[]]>([
    [
      'split over two runs of a line',
      runs(['Hel'], ['lo'], ['!', true]).text,
      term('Hello'),
      ['Hello'],
    ],
    ['white space across a line end', 'New\nYork', term('New  York'), ['New\nYork']],
    [
      'whole word after and in brackets',
      'art. (art) party art1 arté',
      term('art', true),
      ['art', 'art'],
    ],
    ['literal plus', 'aab a+b', term('a+b'), ['a+b']],
    ['case ignored by default', 'Report REPORT', term('report'), ['Report', 'REPORT']],
    ['case kept when asked', 'Report REPORT', term('REPORT', false, true), ['REPORT']],
    ['Greek case folding', 'ΑΝΑΦΟΡΆ αναφορά', term('αναφορά'), ['ΑΝΑΦΟΡΆ', 'αναφορά']],
    ['whole Greek word', 'αναφοράς αναφορά', term('αναφορά', true), ['αναφορά']],
    ['blank term', 'anything', term('   '), []],
    [
      'the e-mail wins over a shorter term inside it',
      'write to jane.doe@example.com',
      { kinds: ['email'], terms: ['jane.doe'], wholeWords: true },
      ['jane.doe@example.com'],
    ],
    [
      'the longer of two overlapping terms',
      'New York City',
      { kinds: [], terms: ['York', 'New York City'], wholeWords: false },
      ['New York City'],
    ],
    [
      'the earlier of two equally long',
      'abcd',
      { kinds: [], terms: ['bcd', 'abc'], wholeWords: false },
      ['abc'],
    ],
  ])('%s', (_, text, request, expected) => {
    expect(findMatches(text, request).map((m) => m.text)).toEqual(expected)
  })

  it('answers matches by start with their ranges', () => {
    expect(findMatches('b a b', term('b'))).toEqual([
      { kind: 'term', text: 'b', start: 0, end: 1 },
      { kind: 'term', text: 'b', start: 4, end: 5 },
    ])
  })
})

describe('the text as the page shows it', () => {
  it('leaves out what a cover hides and reads each text box as a run of its own', async () => {
    const [page] = await readTextRuns(
      ghostscriptPdf(
        '%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (old words) show 72 650 moveto (kept words) show showpage',
      ),
    )
    const old = page.runs.find((r) => r.str === 'old words')!.rect!
    const mark = (over: object) =>
      ({ id: 'x', pageNumber: 1, opacity: 1, content: '', fontSize: 0, ...over }) as never
    const shown = shownPageRuns(page, [
      mark({
        id: 'cover',
        type: 'rectangle',
        fillStyle: 'solid',
        locked: true,
        color: '#FFFFFF',
        ...old,
      }),
      mark({
        id: 'box',
        type: 'text',
        content: 'new\nwords',
        fontSize: 20,
        x: 70,
        y: 70,
        width: 120,
        height: 50,
      }),
      // An outlined rectangle hides nothing.
      mark({
        type: 'rectangle',
        fillStyle: 'outline',
        color: '#FF0000',
        x: 0,
        y: 120,
        width: 600,
        height: 40,
      }),
    ])
    expect(shown.runs.map((r) => [r.str, r.annotationId])).toEqual([
      ['kept words', undefined],
      ['new\nwords', 'box'],
    ])
    expect(shown.runs[1]).toMatchObject({
      hasEOL: true,
      rect: { x: 70, y: 70, width: 120, height: 50 },
      transform: [20, 0, 0, 20, 72, page.view[3] - 92],
    })
    expect(page.runs.map((r) => r.str)).toContain('old words')
  })
})
