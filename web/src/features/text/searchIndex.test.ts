// The header's kept page text: each page read once per document's bytes, hits
// reported as pages are read (from the page the user is on), a stopped search
// stopping its reading, the text dropped with changed bytes or a closed
// document, and the kept bytes bounded; against a real Ghostscript document,
// the same hits as the one-off search.
import { afterAll, describe, expect, it } from 'vitest'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { ghostscriptPdf, removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import {
  documentText,
  DocumentText,
  hitBox,
  pageTextOf,
  keepDocumentTexts,
  keptDocumentText,
  PLACED_PAST_BUDGET,
  REOPEN_EVERY,
  SearchCancelled,
  searchPDF,
  type ReaderOpener,
} from './searchIndex'
import { joinTextRuns, type RawItem } from './pageText'

afterAll(removeTempFolders)

/** A made-up document: page i says `words[i]`, read through a counting, gated reader. */
function fakeDocument(words: string[]) {
  const reads: number[] = []
  let opened = 0
  let gate: Promise<void> = Promise.resolve()
  let release: () => void = () => {}
  const open: ReaderOpener = async () => {
    opened++
    return {
      total: words.length,
      read: async (index) => {
        reads.push(index)
        await gate
        const items: RawItem[] = [
          {
            str: words[index],
            transform: [10, 0, 0, 10, 72, 700],
            width: 60,
            height: 10,
            hasEOL: false,
          },
        ]
        return items
      },
      close: async () => {},
    }
  }
  return {
    open,
    reads,
    opened: () => opened,
    hold() {
      gate = new Promise((done) => (release = done))
    },
    release: () => release(),
  }
}

const pageWords = (n: number, hitEvery: number) =>
  Array.from({ length: n }, (_, i) => (i % hitEvery === 0 ? `secret ${i}` : `nothing ${i}`))

describe('kept page text', () => {
  it('keeps the text joinTextRuns makes and each run’s place in it', () => {
    const items: RawItem[] = [
      { str: 'Hello ', transform: [1, 0, 0, 1, 10, 20], width: 30, height: 8, hasEOL: false },
      {},
      { str: 'world', transform: [1, 0, 0, 1, 40, 20], width: 25, height: 0, hasEOL: true },
      { str: '', hasEOL: true },
      { str: 'again', transform: [1, 0, 0, 1, 10, 8], width: 20, height: 8 },
    ]
    const page = pageTextOf(items)
    const runs = items.filter((i) => typeof i.str === 'string') as Array<{
      str: string
      hasEOL?: boolean
    }>
    expect(page.text).toBe(joinTextRuns(runs.map((r) => ({ str: r.str, hasEOL: !!r.hasEOL }))).text)
    expect(page.text).toBe('Hello world\n\nagain')
    expect([...page.spans]).toEqual([0, 6, 6, 5, 12, 0, 13, 5])
    // A missing height reads as 12; a hit on "world" across nothing but its run.
    expect(hitBox(page, 6, 11)).toEqual({ x: 40, y: 20, width: 25, height: 12 })
  })

  it('reads each page once: a second query reads nothing again', async () => {
    const fake = fakeDocument(pageWords(50, 10))
    const text = new DocumentText(new Uint8Array(1), { open: fake.open })
    expect((await text.search('secret')).map((h) => h.pageNumber)).toEqual([1, 11, 21, 31, 41])
    expect(fake.reads.length).toBe(50)
    // Page 41 says "secret 40".
    expect((await text.search('nothing 4')).map((h) => h.pageNumber)).toEqual([
      5, 42, 43, 44, 45, 46, 47, 48, 49, 50,
    ])
    expect(fake.reads.length).toBe(50)
    expect(fake.opened()).toBe(1)
  })

  it('reports the hits as pages are read, from the page given, the count growing to the total', async () => {
    const fake = fakeDocument(pageWords(400, 7))
    const text = new DocumentText(new Uint8Array(1), { open: fake.open })
    const seen: Array<{ hits: number; done: number; total: number; pages: number[] }> = []
    const all = await text.search('secret', {
      fromPage: 200,
      onUpdate: (hits, done, total) =>
        seen.push({ hits: hits.length, done, total, pages: hits.map((h) => h.pageNumber) }),
    })
    // Read from page 201 to the last, then from page 1.
    expect(fake.reads.slice(0, 3)).toEqual([200, 201, 202])
    expect(fake.reads.at(-1)).toBe(199)
    // The first hit (page 204, index 203) is reported as soon as it is read.
    const first = seen.find((s) => s.hits > 0)!
    expect(first.hits).toBe(1)
    expect(first.pages).toEqual([204])
    expect(first.done).toBe(4)
    // Counts and pages read only grow; the last report is the answer.
    for (let i = 1; i < seen.length; i++) {
      expect(seen[i].hits).toBeGreaterThanOrEqual(seen[i - 1].hits)
      expect(seen[i].done).toBeGreaterThanOrEqual(seen[i - 1].done)
    }
    expect(seen.every((s) => s.total === 400)).toBe(true)
    expect(seen.at(-1)!.done).toBe(400)
    expect(seen.at(-1)!.hits).toBe(all.length)
    // The answer is in page order.
    expect(all.map((h) => h.pageNumber)).toEqual(Array.from({ length: 58 }, (_, k) => 7 * k + 1))
  })

  it('a stopped search stops reading; the next query keeps the pages read and reads the rest', async () => {
    const fake = fakeDocument(pageWords(100, 3))
    const text = new DocumentText(new Uint8Array(1), { open: fake.open })
    const stop = new AbortController()
    const first = text.search('secret', {
      signal: stop.signal,
      // At the first hit (page 1), reported at once.
      onUpdate: (hits) => {
        if (hits.length > 0) stop.abort()
      },
    })
    await expect(first).rejects.toBeInstanceOf(SearchCancelled)
    const readBefore = fake.reads.length
    // Pages asked ahead of the stop at most: not the whole document.
    expect(readBefore).toBeLessThan(20)
    const kept = text.keptPages
    expect(kept).toBeGreaterThanOrEqual(1)
    expect((await text.search('nothing')).length).toBe(66)
    // Each page read once over both searches.
    expect(new Set(fake.reads).size).toBe(100)
    expect(fake.reads.length).toBe(100 + (readBefore - kept))
  })

  it('a search stopped while the worker is still reading rejects without waiting for it', async () => {
    const fake = fakeDocument(pageWords(20, 2))
    const text = new DocumentText(new Uint8Array(1), { open: fake.open })
    fake.hold()
    const stop = new AbortController()
    const running = text.search('secret', { signal: stop.signal })
    await new Promise((r) => setTimeout(r, 10))
    stop.abort()
    fake.release()
    await expect(running).rejects.toBeInstanceOf(SearchCancelled)
  })

  it.each([1, 2])(
    'reads a long document on %i fresh pdf.js document(s) every REOPEN_EVERY pages each, closed with nothing pending',
    async (parallel) => {
      const words = pageWords(2 * parallel * REOPEN_EVERY + 500, 100)
      const readers: Array<{ reads: number; pending: number; closedWithPending: number | null }> =
        []
      const open: ReaderOpener = async () => {
        const me = { reads: 0, pending: 0, closedWithPending: null as number | null }
        readers.push(me)
        return {
          total: words.length,
          read: async (index) => {
            me.reads++
            me.pending++
            await new Promise((r) => setTimeout(r, 0))
            me.pending--
            return [
              { str: words[index], transform: [10, 0, 0, 10, 72, 700], width: 60, height: 10 },
            ]
          },
          close: async () => {
            me.closedWithPending = me.pending
          },
          ...(parallel > 1 ? { parallel } : {}),
        }
      }
      const text = new DocumentText(new Uint8Array(1), { open })
      expect((await text.search('secret')).length).toBe(words.length / 100)
      const each = parallel * REOPEN_EVERY
      expect(readers.map((r) => r.reads)).toEqual([each, each, 500])
      expect(readers.map((r) => r.closedWithPending)).toEqual([0, 0, 0])
    },
  )

  it('asks a page whose reading failed once more; a second failure fails the search', async () => {
    for (const failures of [1, 2]) {
      const fake = fakeDocument(pageWords(30, 10))
      let failed = 0
      const open: ReaderOpener = async (bytes) => {
        const inner = await fake.open(bytes)
        return {
          ...inner,
          read: async (index) => {
            if (index === 12 && failed < failures) {
              failed++
              throw new Error('page gone')
            }
            return inner.read(index)
          },
        }
      }
      const search = new DocumentText(new Uint8Array(1), { open }).search('secret')
      if (failures === 1) expect((await search).length).toBe(3)
      else await expect(search).rejects.toThrow('page gone')
    }
  })

  it('keeps no more than its budget: pages past it are searched but read again next time', async () => {
    const fake = fakeDocument(pageWords(100, 5))
    const text = new DocumentText(new Uint8Array(1), { open: fake.open, budget: 2000 })
    expect((await text.search('secret')).length).toBe(20)
    expect(text.keptBytes).toBeLessThanOrEqual(2000)
    expect(text.keptPages).toBeGreaterThan(0)
    expect(text.keptPages).toBeLessThan(100)
    expect((await text.search('secret')).length).toBe(20)
    expect(fake.reads.length).toBe(200 - text.keptPages)
    // Pages stepped to are kept past the budget, the last PLACED_PAST_BUDGET of them.
    const full = text.keptPages
    const stepped = Array.from({ length: 20 }, (_, k) => 95 - 5 * k)
    for (const index of stepped) expect(await text.place(index, 'secret')).toHaveLength(1)
    expect(text.keptPages).toBe(full + PLACED_PAST_BUDGET)
    const reads = fake.reads.length
    await text.place(stepped.at(-1)!, 'secret')
    await text.place(stepped[0], 'secret')
    expect(fake.reads.length).toBe(reads + 1)
  })

  it('is dropped when the document’s bytes change and when the document is closed', () => {
    const a = new Uint8Array(1)
    const kept = documentText('doc-a', a)
    expect(documentText('doc-a', a)).toBe(kept)
    const changed = documentText('doc-a', new Uint8Array(1))
    expect(changed).not.toBe(kept)
    expect(keptDocumentText('doc-a')).toBe(changed)
    documentText('doc-b', new Uint8Array(1))
    keepDocumentTexts(new Set(['doc-b']))
    expect(keptDocumentText('doc-a')).toBeUndefined()
    expect(keptDocumentText('doc-b')).toBeDefined()
  })

  it('on a Ghostscript document: the kept search answers as the one-off one, twice', async () => {
    const body = Array.from(
      { length: 30 },
      (_, i) =>
        `/Helvetica findfont 12 scalefont setfont 72 700 moveto (Page ${i + 1} ${i % 4 === 0 ? 'holds the Secret word' : 'holds nothing'}) show ` +
        `72 680 moveto (and SECRET ${i % 2 ? 'twice secret' : ''}) show showpage`,
    ).join('\n')
    const bytes = ghostscriptPdf(`%!PS\n${body}\n`)
    const once = await searchPDF(bytes, 'secret')
    const text = new DocumentText(bytes)
    const kept = await text.search('secret', { fromPage: 17 })
    expect(kept).toEqual(once)
    expect(await text.search('secret')).toEqual(once)
    expect(once.length).toBe(8 + 30 + 15)
  })

  it('on a page of proportional type each hit spans its word’s glyphs as pdftotext places them', async () => {
    // Narrow and wide letters in long runs: an even share of a run's width per
    // character puts a word late in the line letters away from where it is drawn.
    const lines = [
      'illicit illumination fills WWW MOMENTUM with minimal width, then target',
      'Mmmm WWWWW lillil Wombat iiii jiji MAMMOTH little wall, then quality',
    ]
    const body = lines.map((line, i) => `72 ${700 - 30 * i} moveto (${line}) show`).join(' ')
    const bytes = ghostscriptPdf(
      `%!PS\n<< /PageSize [612 792] >> setpagedevice /Times-Roman findfont 16 scalefont setfont ${body} showpage\n`,
    )
    const path = join(tempFolder(), 'p.pdf')
    writeFileSync(path, bytes)
    const html = run('pdftotext', ['-bbox', '-f', '1', '-l', '1', path, '-'])
    const words = [
      ...html.matchAll(
        /<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g,
      ),
    ].map((m) => ({ word: m[3].replace(/,$/, ''), left: Number(m[1]), right: Number(m[2]) }))
    const text = new DocumentText(bytes)
    // Each query twice: read from the worker, then from the kept page.
    for (const query of [
      'target',
      'MOMENTUM',
      'quality',
      'Wombat',
      'MAMMOTH',
      'target',
      'little',
    ]) {
      const [hit] = await text.search(query)
      const word = words.find((w) => w.word === query)!
      expect(hit, query).toBeDefined()
      expect(Math.abs(hit.x! - word.left), query).toBeLessThan(0.6)
      expect(Math.abs(hit.x! + hit.width! - word.right), query).toBeLessThan(0.6)
    }
    // Part of a word: from its first letter's left edge to its last one's right edge.
    const [part] = await searchPDF(bytes, 'ombat')
    const wombat = words.find((w) => w.word === 'Wombat')!
    expect(part.x!).toBeGreaterThan(wombat.left + 8)
    expect(Math.abs(part.x! + part.width! - wombat.right)).toBeLessThan(0.6)
  })
})
