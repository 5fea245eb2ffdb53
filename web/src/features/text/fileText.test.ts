// The search's route through the file's text: when it is taken, what it
// reads (ranges in parallel, pdf.js not opened), what happens when it fails,
// and how a page's hits found so are placed from pdf.js's text of that page,
// the page's count becoming pdf.js's and no step landing on nothing; against
// a real Ghostscript document read by the real pdftotext, the same hits as
// pdf.js's route once placed.
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import type { DocumentRecord, PageRecord } from '../../document/records'
import type { AnnotationRecord } from '../../document'
import type { SearchResult } from '../../store/types'
import { ghostscriptPdf, removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import { readsFileText, withPlacedPage } from './fileText'
import {
  type CutPage,
  DocumentText,
  fileRange,
  type FileTextOpener,
  type ReaderOpener,
  searchPDF,
} from './searchIndex'
import type { RawItem } from './pageText'

afterAll(removeTempFolders)

describe('the route through the file’s text', () => {
  const page = (i: number, annotations: Partial<AnnotationRecord>[] = []) =>
    ({ pageNumber: i + 1, originalPageIndex: i, annotations }) as unknown as PageRecord
  const doc = (over: Partial<DocumentRecord> = {}) =>
    ({
      isModified: false,
      isXfa: false,
      pageCount: 3,
      pages: [page(0), page(1), page(2)],
      ...over,
    }) as DocumentRecord

  it.each([
    ['an unchanged document', doc(), true, true],
    ['no back end', doc(), false, false],
    [
      'changed in the session (content, paragraph, find and replace)',
      doc({ isModified: true }),
      true,
      false,
    ],
    ['an XFA form', doc({ isXfa: true }), true, false],
    ['a page removed', doc({ pages: [page(0), page(1)] }), true, false],
    [
      'pages moved',
      doc({ pages: [page(1), page(0), page(2)].map((p, i) => ({ ...p, pageNumber: i + 1 })) }),
      true,
      false,
    ],
    [
      'a cover of the program’s',
      doc({
        pages: [
          page(0),
          page(1, [{ type: 'rectangle', fillStyle: 'solid', color: '#ffffff' }]),
          page(2),
        ],
      }),
      true,
      false,
    ],
    [
      'a text box of the program’s',
      doc({ pages: [page(0), page(1), page(2, [{ type: 'text', content: 'new' }])] }),
      true,
      false,
    ],
    [
      'a highlight',
      doc({ pages: [page(0, [{ type: 'highlight' }]), page(1), page(2)] }),
      true,
      true,
    ],
  ])('%s: %s', (_what, d, backEnd, expected) => {
    expect(readsFileText(d, backEnd)).toBe(expected)
  })
})

// Hits on pages (of the bytes) 0, 2, 2, 5: the ones on page 2 from the file's text.
const hit = (page: number, x?: number): SearchResult =>
  x === undefined
    ? { pageNumber: page + 1, originalPageIndex: page, text: 'w', unplaced: true }
    : { pageNumber: page + 1, originalPageIndex: page, text: 'w', x, y: 700, width: 10, height: 10 }
const listed = () => [hit(0, 1), hit(2), hit(2), hit(5, 1)]

describe('placing a page’s hits', () => {
  it.each([
    // [what, current, placed x's, step, expected x's of the list, expected current]
    ['forward onto the page, pdf.js finds more', 1, [10, 20, 30], 1, [1, 10, 20, 30, 1], 1],
    ['backward onto the page, its last', 2, [10, 20, 30], -1, [1, 10, 20, 30, 1], 3],
    ['forward onto the page, pdf.js finds fewer', 2, [10], 1, [1, 10, 1], 1],
    ['forward, pdf.js finds none: the next hit', 1, [], 1, [1, 1], 1],
    ['backward, pdf.js finds none: the hit before', 2, [], -1, [1, 1], 0],
    ['the current hit elsewhere stays current', 3, [10], 1, [1, 10, 1], 2],
  ] as const)('%s', (_what, current, xs, step, expected, expectedCurrent) => {
    const placed = xs.map((x) => hit(2, x))
    const out = withPlacedPage(listed(), current, 2, placed, step)
    expect(out.results.map((r) => r.x)).toEqual(expected)
    expect(out.current).toBe(expectedCurrent)
    expect(out.results.some((r) => r.unplaced)).toBe(false)
  })

  it('pdf.js finding none on the last page goes round to the first hit, and an empty list to 0', () => {
    const last = [hit(0, 1), hit(4)]
    expect(withPlacedPage(last, 1, 4, [], 1)).toEqual({ results: [hit(0, 1)], current: 0 })
    expect(withPlacedPage([hit(4)], 0, 4, [], 1)).toEqual({ results: [], current: 0 })
  })
})

/** A document of `words` (one per page) read by a fake pdf.js and a fake file reader. */
function twoRoutes(words: string[], fileWords = words) {
  const pdfReads: number[] = []
  const ranges: Array<[number, number]> = []
  let opened = 0
  let inFlight = 0
  let mostInFlight = 0
  let failAt = -1
  // Ranges after the first wait for `gate` while it is set.
  let gate: Promise<void> | null = null
  const open: ReaderOpener = async () => {
    opened++
    return {
      total: words.length,
      read: async (index) => {
        pdfReads.push(index)
        return [
          { str: words[index], transform: [10, 0, 0, 10, 72, 700], width: 60, height: 10 },
        ] as RawItem[]
      },
      close: async () => {},
    }
  }
  const fileText: FileTextOpener = async () => ({
    total: fileWords.length,
    parallel: 3,
    read: async (first, last) => {
      ranges.push([first, last])
      inFlight++
      mostInFlight = Math.max(mostInFlight, inFlight)
      await new Promise((done) => setTimeout(done, 1))
      inFlight--
      if (first > 0 && gate) await gate
      if (failAt >= 0 && first >= failAt) throw new Error('pdftotext failed')
      return { texts: fileWords.slice(first, last + 1) }
    },
    close: async () => {},
  })
  return {
    open,
    fileText,
    pdfReads,
    ranges,
    opened: () => opened,
    mostInFlight: () => mostInFlight,
    failFrom: (first: number) => (failAt = first),
    hold: (until: Promise<void>) => (gate = until),
  }
}

const words = (n: number) =>
  Array.from({ length: n }, (_, i) => (i % 10 === 3 ? `a secret ${i}` : `nothing ${i}`))

describe('searching the file’s text', () => {
  it('reads ranges in parallel from the page given, reports as they come, and never opens pdf.js', async () => {
    const d = twoRoutes(words(200))
    const text = new DocumentText(new Uint8Array(1), { open: d.open })
    const updates: Array<[number, number]> = []
    const hits = await text.search('secret', {
      fileText: d.fileText,
      fromPage: 150,
      onUpdate: (found, done) => updates.push([found.length, done]),
    })
    expect(hits.map((h) => h.originalPageIndex)).toEqual(
      Array.from({ length: 20 }, (_, k) => 10 * k + 3),
    )
    expect(hits.every((h) => h.unplaced && h.x === undefined && h.text === 'secret')).toBe(true)
    expect(d.opened()).toBe(0)
    expect(d.ranges[0][0]).toBe(150)
    const size = fileRange(200, 3)
    expect(d.ranges.every(([a, b]) => b - a + 1 <= size)).toBe(true)
    expect(d.ranges.reduce((n, [a, b]) => n + b - a + 1, 0)).toBe(200)
    expect(d.mostInFlight()).toBe(3)
    // The first hit shows before the count is complete; the count grows to all.
    const first = updates.find(([found]) => found > 0)!
    expect(first[1]).toBeLessThan(200)
    expect(updates.at(-1)).toEqual([20, 200])
    // The next query read by pdf.js (the route not offered) reads pages again
    // with pdf.js: the file's texts kept go; no range is read again.
    const before = d.ranges.length
    expect(await text.search('secret 53')).toHaveLength(1)
    expect(d.opened()).toBe(1)
    expect(d.ranges.length).toBe(before)
  })

  it('falls back to pdf.js when the file cannot be opened, or for what is left when a range fails', async () => {
    const d = twoRoutes(words(100))
    const refused: FileTextOpener = async () => {
      throw new Error('Could not read the document’s text: Incorrect password')
    }
    const all = await new DocumentText(new Uint8Array(1), { open: d.open }).search('secret')
    const viaRefused = await new DocumentText(new Uint8Array(1), { open: d.open }).search(
      'secret',
      {
        fileText: refused,
      },
    )
    expect(viaRefused).toEqual(all)
    // Every range from page 40 on fails.
    d.failFrom(40)
    d.pdfReads.length = 0
    const mixed = await new DocumentText(new Uint8Array(1), { open: d.open }).search('secret', {
      fileText: d.fileText,
    })
    expect(mixed.map((h) => h.originalPageIndex)).toEqual(all.map((h) => h.originalPageIndex))
    // pdf.js read only what the file's reading had not given.
    expect(d.pdfReads.length).toBeGreaterThan(0)
    expect(d.pdfReads.length).toBeLessThan(100 - 32)
    expect(Math.min(...d.pdfReads)).toBeGreaterThanOrEqual(40)
    // A file that counts other pages than pdf.js is not used.
    const other = twoRoutes(words(100), words(99))
    const text = new DocumentText(new Uint8Array(1), { open: other.open })
    await text.search('nothing')
    expect(await text.search('zz', { fileText: other.fileText })).toEqual([])
    expect(other.ranges).toEqual([])
  })

  it('a placed page counts pdf.js’s hits, in the search running and in the next one', async () => {
    // The file's text finds "secret" twice on page 3; pdf.js's text finds it once.
    const pdfWords = words(60)
    const fileWords = pdfWords.map((w, i) => (i === 3 ? 'a secret secret 3' : w))
    const d = twoRoutes(pdfWords, fileWords)
    const text = new DocumentText(new Uint8Array(1), { open: d.open })
    let placedWhileRunning: Promise<SearchResult[]> | null = null
    const reports: SearchResult[][] = []
    // The search waits for the placement to be told before reading on.
    let go: () => void = () => {}
    d.hold(new Promise((done) => (go = done)))
    const searching = text.search('secret', {
      fileText: d.fileText,
      onUpdate: (found) => {
        reports.push(found)
        if (!placedWhileRunning && found.length > 0) {
          expect(found.filter((h) => h.originalPageIndex === 3)).toHaveLength(2)
          placedWhileRunning = text.place(3, 'secret')
          void placedWhileRunning.then(() => setTimeout(go, 5))
        }
      },
    })
    const hits = await searching
    const placed = await placedWhileRunning!
    expect(placed).toHaveLength(1)
    // Placed inside its run (no font widths here: typical ones).
    expect(placed[0]).toMatchObject({ originalPageIndex: 3, x: expect.closeTo(84, -0.5), y: 700 })
    expect(placed[0].unplaced).toBeUndefined()
    // The running search's reports and answer count page 3 as pdf.js does.
    expect(reports.at(-1)!.filter((h) => h.originalPageIndex === 3)).toEqual(placed)
    expect(hits.filter((h) => h.originalPageIndex === 3)).toEqual(placed)
    expect(hits).toHaveLength(6)
    const again = await text.search('secret', { fileText: d.fileText })
    expect(again.filter((h) => h.originalPageIndex === 3)).toEqual(placed)
    expect(again).toHaveLength(6)
  })
})

describe('pages the back end sends cut', () => {
  it('count the hits the back end found in their full text, are not kept, and are read again for the next query', async () => {
    // Pages 5 and 20 are long: sent cut to their first words, the rest of
    // them holding "secret" 1,000 times and "nothing" 7 times.
    const full = words(40).map((w, i) =>
      i === 5 || i === 20 ? `${w} ${'secret and '.repeat(1000)} ${'nothing '.repeat(7)}` : w,
    )
    const count = (text: string, query: string) => text.toLowerCase().split(query).length - 1
    const asked: string[] = []
    const reads: number[] = []
    const fileText: FileTextOpener = async () => ({
      total: 40,
      parallel: 3,
      read: async (first, last, query) => {
        asked.push(query)
        const cut = new Map<number, CutPage>()
        for (let i = first; i <= last; i++) {
          reads.push(i)
          if (i === 5 || i === 20)
            cut.set(i, { count: count(full[i], query), hits: [[query, count(full[i], query)]] })
        }
        const texts = full
          .slice(first, last + 1)
          .map((t, k) => (cut.has(first + k) ? t.slice(0, 9) : t))
        return { texts, cut }
      },
      close: async () => {},
    })
    const text = new DocumentText(new Uint8Array(1), {
      open: () => Promise.reject(new Error('no pdf.js')),
    })
    const hits = await text.search('secret', { fileText })
    expect(hits).toHaveLength(4 + 2 * 1000)
    expect(hits.filter((h) => h.originalPageIndex === 20)).toHaveLength(1000)
    expect(hits.every((h) => h.unplaced && h.text === 'secret')).toBe(true)
    // Only the pages sent whole are kept.
    expect(text.keptPages).toBe(38)
    expect(asked).toEqual(asked.map(() => 'secret'))
    reads.length = 0
    const again = await text.search('nothing', { fileText })
    // Of the ranges (16 pages each), the one holding only kept pages is not read.
    expect(reads.sort((a, b) => a - b)).toEqual(Array.from({ length: 32 }, (_, i) => i))
    expect(asked.at(-1)).toBe('nothing')
    expect(again).toHaveLength(36 + 2 * 7)
  })
})

describe('a Ghostscript document through the real pdftotext', () => {
  it('finds what pdf.js finds, page by page, and places to pdf.js’s hits', async () => {
    const body = Array.from(
      { length: 24 },
      (_, i) =>
        `/Helvetica findfont 12 scalefont setfont 72 700 moveto (Page ${i + 1} ${i % 4 === 0 ? 'holds the Secret word' : 'holds nothing'}) show ` +
        `72 680 moveto (and SECRET ${i % 2 ? 'twice secret' : ''}) show 72 660 moveto (of\\256ce \\(ligature\\)) show showpage`,
    ).join('\n')
    const bytes = ghostscriptPdf(
      `%!PS\n/Helvetica findfont dup length dict begin {def} forall /Encoding StandardEncoding def currentdict end /Helvetica exch definefont pop\n${body}\n`,
    )
    const file = join(tempFolder(), 'doc.pdf')
    writeFileSync(file, bytes)
    const pdftotext: FileTextOpener = async () => ({
      total: 24,
      parallel: 2,
      read: async (first, last) => ({
        texts: run('pdftotext', [
          '-q',
          '-raw',
          '-enc',
          'UTF-8',
          '-f',
          `${first + 1}`,
          '-l',
          `${last + 1}`,
          file,
          '-',
        ])
          .split('\f')
          .slice(0, last - first + 1),
      }),
      close: async () => {},
    })
    for (const query of ['secret', 'office', 'nothing and', 'page 1']) {
      const viaPdfJs = await searchPDF(bytes, query)
      const text = new DocumentText(bytes)
      const viaFile = await text.search(query, { fileText: pdftotext })
      const pagesOf = (r: SearchResult[]) => r.map((h) => h.originalPageIndex)
      expect(pagesOf(viaFile), query).toEqual(pagesOf(viaPdfJs))
      expect(viaFile.every((h) => h.unplaced)).toBe(true)
      const first = viaPdfJs[0].originalPageIndex!
      expect(await text.place(first, query)).toEqual(
        viaPdfJs.filter((h) => h.originalPageIndex === first),
      )
    }
  })
})
