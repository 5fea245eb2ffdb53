import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import {
  ghostscriptPdf,
  pagesPdf,
  qpdfCheck,
  removeTempFolders,
  run,
  tempFolder,
} from '../../testing/pdfTools'
import { popplerPageBurner } from '../../testing/redaction'
import { setPageBurner } from '../redaction/applyRedactions'
import {
  BATCH_ACTIONS,
  batchOutputName,
  runBatch,
  sortByFileName,
  summariseBatch,
  type BatchAction,
  type BatchFile,
} from './batchService'

afterAll(removeTempFolders)
afterEach(() => setPageBurner(null))

/** Writes into the folder without replacing anything, numbering a name taken as the back end does. */
function writeNew(folder: string, name: string, bytes: Uint8Array): Promise<string> {
  const dot = name.lastIndexOf('.')
  const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, '']
  for (let n = 1; n < 1000; n++) {
    const path = join(folder, n === 1 ? name : `${stem} (${n})${ext}`)
    if (!existsSync(path)) {
      writeFileSync(path, bytes, { flag: 'wx' })
      return Promise.resolve(path)
    }
  }
  return Promise.reject(new Error('all names taken'))
}

const read = async (path: string) => new Uint8Array(readFileSync(path))

describe('batch actions', () => {
  let source: string
  let files: BatchFile[]
  const originals = new Map<string, Uint8Array>()
  beforeAll(() => {
    source = tempFolder()
    files = Array.from({ length: 20 }, (_, i) => {
      const name = `File ${i + 1}.pdf`
      originals.set(name, pagesPdf(1 + (i % 3)))
      writeFileSync(join(source, name), originals.get(name)!)
      return { path: join(source, name), name }
    })
  })

  it('names results after their source and orders Bates files by number', () => {
    expect(batchOutputName('Report.final.pdf', 'docx')).toBe('Report.final.docx')
    expect(batchOutputName('Report.final.pdf', 'compress')).toBe('Report.final.pdf')
    expect(batchOutputName('.pdf', 'txt')).toBe('.pdf.txt')
    expect(
      sortByFileName(files.slice(0, 12))
        .map((f) => f.name)
        .slice(0, 3),
    ).toEqual(['File 1.pdf', 'File 2.pdf', 'File 3.pdf'])
  })

  it("orders Bates files in the interface language's order whatever the process locale", () => {
    // A web view started under C.UTF-8 takes the POSIX order for a collator of no language.
    const Collator = Intl.Collator
    const posix = function (locales?: string | string[], options?: Intl.CollatorOptions) {
      return new Collator(locales ?? 'en-US-u-va-posix', options)
    } as unknown as typeof Intl.Collator
    Intl.Collator = posix
    try {
      const named = ['Test.pdf', 'File 10.pdf', 'annotation.pdf', 'file 2.pdf', 'Éclair.pdf']
      const listed = named.map((name) => ({ path: `/x/${name}`, name }))
      expect(sortByFileName(listed, 'en').map((f) => f.name)).toEqual([
        'annotation.pdf',
        'Éclair.pdf',
        'file 2.pdf',
        'File 10.pdf',
        'Test.pdf',
      ])
      expect(sortByFileName(listed).map((f) => f.name)).toEqual(
        sortByFileName(listed, 'en').map((f) => f.name),
      )
    } finally {
      Intl.Collator = Collator
    }
  })

  it.each(['docx', 'odt', 'xlsx', 'ods'] as BatchAction[])(
    'converts twenty files to %s, each a package LibreOffice and unzip read',
    async (action) => {
      const out = tempFolder()
      const results = await runBatch(files, action, out, { read, write: writeNew })
      expect(summariseBatch(results)).toEqual({ done: 20, failed: 0 })
      const written = readdirSync(out)
      expect(written).toHaveLength(20)
      for (const f of written) expect(run('unzip', ['-t', join(out, f)])).toMatch(/No errors/)
    },
    120_000,
  )

  it('numbers Bates labels on from one file to the next, in file-name order, into the source folder without replacing it', async () => {
    const chosen = sortByFileName([files[9], files[0], files[1]])
    const results = await runBatch(chosen, 'bates', source, {
      read,
      write: writeNew,
      bates: {
        prefix: 'ACME-',
        suffix: '',
        start: 7,
        digits: 4,
        position: 'footer',
        align: 'right',
        fontSize: 10,
      },
    })
    expect(results.map((r) => ('detail' in r ? r.detail : r))).toEqual([
      { kind: 'bates', first: 'ACME-0007', last: 'ACME-0007' },
      { kind: 'bates', first: 'ACME-0008', last: 'ACME-0009' },
      { kind: 'bates', first: 'ACME-0010', last: 'ACME-0010' },
    ])
    // The result took a numbered name; the source is untouched.
    const first = results[0] as { outputPath: string }
    expect(first.outputPath).toBe(join(source, 'File 1 (2).pdf'))
    expect(readFileSync(join(source, 'File 1.pdf'))).toEqual(
      Buffer.from(originals.get('File 1.pdf')!),
    )
    const out = new Uint8Array(readFileSync(first.outputPath))
    expect(qpdfCheck(out)).toMatch(/No syntax or stream encoding errors/)
    expect(run('pdftotext', [first.outputPath, '-'])).toContain('ACME-0007')
  })

  it("writes each file's text, page by page, as pdftotext reads it", async () => {
    const out = tempFolder()
    const results = await runBatch(files.slice(0, 6), 'txt', out, { read, write: writeNew })
    expect(summariseBatch(results)).toEqual({ done: 6, failed: 0 })
    for (const f of files.slice(0, 6)) {
      const written = readFileSync(join(out, batchOutputName(f.name, 'txt')), 'utf8')
      const pages = written.split(/\n\n(?=--- Page \d+ ---\n)/)
      const theirs = run('pdftotext', ['-layout', f.path, '-']).split('\f').slice(0, -1)
      expect(pages).toHaveLength(theirs.length)
      pages.forEach((page, i) => {
        const [heading, ...body] = page.split('\n')
        expect(heading).toBe(`--- Page ${i + 1} ---`)
        expect(body.join(' ').split(/\s+/).filter(Boolean)).toEqual(
          theirs[i].split(/\s+/).filter(Boolean),
        )
      })
    }
  })

  it('redacts a phrase in every file: its pages are burnt, the rest keep their text', async () => {
    const burnt: number[] = []
    setPageBurner(popplerPageBurner(burnt))
    const out = tempFolder()
    const chosen = files.slice(0, 3) // one, two and three pages
    const results = await runBatch(chosen, 'redact', out, {
      read,
      write: writeNew,
      redact: { kinds: [], terms: ['', 'Page 2'], wholeWords: true },
    })
    expect(results.map((r) => ('detail' in r ? r.detail : r))).toEqual([
      { kind: 'redact', found: 0, pagesWithoutText: [] },
      { kind: 'redact', found: 1, pagesWithoutText: [] },
      { kind: 'redact', found: 1, pagesWithoutText: [] },
    ])
    for (const f of chosen) {
      const path = join(out, f.name)
      expect(run('qpdf', ['--check', path])).toMatch(/No syntax or stream encoding errors/)
      const text = run('pdftotext', [path, '-'])
      expect(text).not.toMatch(/Page 2/)
      expect(text).toMatch(/Page 1/)
      if (f.name !== 'File 1.pdf') expect(run('pdfimages', ['-list', path])).toMatch(/jpeg/)
    }
    expect(run('pdftotext', ['-f', '3', '-l', '3', join(out, 'File 3.pdf'), '-'])).toMatch(/Page 3/)
  })

  it('stops a file between its pages and writes nothing of it, and says what is missing', async () => {
    let stop = false
    const out = tempFolder()
    const results = await runBatch(files, 'ods', out, {
      read,
      write: writeNew,
      onProgress: (p) => (stop = p.done >= 2),
      shouldStop: () => stop,
    })
    // Stop came while the third file was in hand: it is reported stopped and nothing of it is written.
    expect(results.map((r) => r.name)).toEqual(['File 1.pdf', 'File 2.pdf', 'File 3.pdf'])
    expect(results[2]).toMatchObject({ stopped: true })
    expect(readdirSync(out).sort()).toEqual(['File 1.ods', 'File 2.ods'])
    const missing = await runBatch(files.slice(0, 2), 'redact', out, { read, write: writeNew })
    expect(missing.every((r) => 'error' in r && /Nothing was chosen to redact/.test(r.error))).toBe(
      true,
    )
    const blank = await runBatch(files.slice(0, 1), 'redact', out, {
      read,
      write: writeNew,
      redact: { kinds: [], terms: [' '], wholeWords: true },
    })
    expect(blank[0]).toMatchObject({ error: 'Nothing was chosen to redact.' })
    // Text of a long file stops between its pages too.
    let pagesRead = 0
    const long = join(source, 'Long.pdf')
    writeFileSync(long, pagesPdf(30))
    const textStopped = await runBatch([{ path: long, name: 'Long.pdf' }], 'txt', out, {
      read: async (p) => {
        pagesRead = 0
        return read(p)
      },
      write: writeNew,
      shouldStop: () => ++pagesRead > 3,
    })
    expect(textStopped[0]).toMatchObject({ stopped: true })
    expect(existsSync(join(out, 'Long.txt'))).toBe(false)
    const bates = await runBatch(files.slice(0, 1), 'bates', out, { read, write: writeNew })
    expect(bates[0]).toMatchObject({ error: 'No Bates numbering was set up.' })
  })
})

describe('files a batch cannot work on', () => {
  const ALL: BatchAction[] = [...BATCH_ACTIONS]
  const bates = {
    prefix: '',
    suffix: '',
    start: 1,
    digits: 6,
    position: 'footer' as const,
    align: 'right' as const,
    fontSize: 10,
  }
  let source: string
  let good: BatchFile
  let truncated: BatchFile
  let locked: BatchFile
  let restricted: BatchFile
  beforeAll(() => {
    source = tempFolder()
    const put = (name: string, bytes: Uint8Array) => {
      writeFileSync(join(source, name), bytes)
      return { path: join(source, name), name }
    }
    const three = pagesPdf(3)
    good = put('Good.pdf', three)
    truncated = put('Truncated.pdf', three.slice(0, Math.floor(three.length / 2)))
    run('qpdf', ['--encrypt', 'user', 'owner', '256', '--', good.path, join(source, 'Locked.pdf')])
    locked = { path: join(source, 'Locked.pdf'), name: 'Locked.pdf' }
    // No password to open it, one to change it: pdf.js reads it, pdf-lib refuses it.
    run('qpdf', ['--encrypt', '', 'owner', '256', '--', good.path, join(source, 'Restricted.pdf')])
    restricted = { path: join(source, 'Restricted.pdf'), name: 'Restricted.pdf' }
  })

  it.each(ALL)(
    '%s says in the interface words that a file needs a password or is no readable PDF, and writes nothing of it',
    async (action) => {
      const out = tempFolder()
      const results = await runBatch([truncated, locked], action, out, {
        read,
        write: writeNew,
        bates,
        redact: { kinds: ['email'], terms: [], wholeWords: true },
      })
      expect(results).toEqual([
        {
          name: 'Truncated.pdf',
          error: 'not a readable PDF: it is damaged, or not a PDF at all',
          stopped: false,
        },
        {
          name: 'Locked.pdf',
          error:
            'needs a password: open it with its password, save a copy without one and try that',
          stopped: false,
        },
      ])
      expect(readdirSync(out)).toEqual([])
    },
  )

  it('Bates numbering tells of a file it may not change in the same words', async () => {
    const results = await runBatch([restricted, good], 'bates', tempFolder(), {
      read,
      write: writeNew,
      bates,
    })
    expect(results[0]).toEqual({
      name: 'Restricted.pdf',
      error: 'needs a password: open it with its password, save a copy without one and try that',
      stopped: false,
    })
    // The failed file used no numbers.
    expect(results[1]).toMatchObject({ detail: { first: '000001', last: '000003' } })
  })

  it('fails a compressed result that does not read back with the source page count, writing nothing', async () => {
    // What Ghostscript answers for a source it could not make sense of: a blank page, or less.
    const blank = ghostscriptPdf('%!PS\nshowpage\n')
    for (const answer of [blank, blank.slice(0, 200)]) {
      const out = tempFolder()
      const results = await runBatch([good], 'compress', out, {
        read,
        write: writeNew,
        convert: async () => answer,
      })
      expect(results).toEqual([
        {
          name: 'Good.pdf',
          error: "the result did not read back with the document's 3 pages, so nothing was written",
          stopped: false,
        },
      ])
      expect(readdirSync(out)).toEqual([])
    }
    // A real compression of the same file is kept.
    const out = tempFolder()
    const kept = await runBatch([good], 'compress', out, {
      read,
      write: writeNew,
      convert: async (bytes) => {
        const dir = tempFolder()
        writeFileSync(join(dir, 'in.pdf'), bytes)
        run('gs', [
          '-q',
          '-dNOPAUSE',
          '-dBATCH',
          '-dSAFER',
          '-sDEVICE=pdfwrite',
          '-dPDFSETTINGS=/ebook',
          `-sOutputFile=${join(dir, 'out.pdf')}`,
          join(dir, 'in.pdf'),
        ])
        return new Uint8Array(readFileSync(join(dir, 'out.pdf')))
      },
    })
    expect(summariseBatch(kept)).toEqual({ done: 1, failed: 0 })
    expect(run('pdfinfo', [join(out, 'Good.pdf')])).toMatch(/Pages:\s+3/)
  })
})
