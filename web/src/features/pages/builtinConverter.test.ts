import { afterAll, describe, expect, it } from 'vitest'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import {
  canConvertBuiltin,
  convertBuiltinToPdf,
  guardPackage,
  markdownBlocks,
  parseCsv,
  parseRuns,
} from './builtinConverter'

afterAll(removeTempFolders)

/** A ZIP package made by Python's zipfile from a short script body (`z` is the open archive). */
function zipWith(body: string): Uint8Array {
  const out = join(tempFolder(), 'p.zip')
  run('python3', [
    '-c',
    `import zipfile,sys\nwith zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n${body
      .split('\n')
      .map((l) => '    ' + l)
      .join('\n')}`,
    out,
  ])
  return new Uint8Array(readFileSync(out))
}

function pdfText(bytes: Uint8Array): string {
  const dir = tempFolder()
  const path = join(dir, 'x.pdf')
  writeFileSync(path, bytes)
  return run('pdftotext', ['-enc', 'UTF-8', path, '-'])
}

const enc = (s: string) => new TextEncoder().encode(s)

describe('the package guard', () => {
  it.each([
    [
      '6,000 entries',
      "for i in range(6000): z.writestr(f'p{i}.xml', '')",
      'This document contains 6000 internal parts, which is far more than a real document uses.',
    ],
    [
      'inflation past 300 MiB behind small declared sizes',
      "z.writestr('word/document.xml', bytes(301 * 1024 * 1024))",
      'This document expands to more than 300 MB when opened, which is too large to convert.',
    ],
  ])('refuses %s', (_, body, message) => {
    const zip = zipWith(body)
    expect(() => guardPackage(zip)).toThrow(message)
  })

  it('refuses a package written with Zip64 markers (zip -fz)', () => {
    const dir = tempFolder()
    run('sh', ['-c', `cd ${dir} && echo hello > a.xml && zip -q -fz p.zip a.xml`])
    expect(() => guardPackage(new Uint8Array(readFileSync(join(dir, 'p.zip'))))).toThrow(
      'This document uses Zip64, which the built-in converter does not read.',
    )
  })

  it('passes a small real package and a file without a directory', () => {
    expect(() => guardPackage(zipWith("z.writestr('a.xml', '<a/>' * 1000)"))).not.toThrow()
    expect(() => guardPackage(enc('not a zip at all'))).not.toThrow()
  })

  it('refuses an 81 MiB file by its size before reading it', async () => {
    await expect(convertBuiltinToPdf(new Uint8Array(81 * 1024 * 1024), 'big.txt')).rejects.toThrow(
      /^This document is too large for the built-in converter \(file size: 84.934.656|file size: 84,934,656/,
    )
  })
})

describe('CSV and Markdown', () => {
  it.each([
    [
      '"a,b","say ""hi"""\n1,2',
      [
        ['a,b', 'say "hi"'],
        ['1', '2'],
      ],
    ],
    ['ab"c,d"e\n', [['abc,de']]],
    ['x,y\n\n1,2\n\n\n\n', [['x', 'y'], [''], ['1', '2']]],
    ['a\r\nb\rc', [['a'], ['b'], ['c']]],
    ['', []],
  ])('parses %j', (text, rows) => expect(parseCsv(text)).toEqual(rows))

  it('reads Markdown blocks', () => {
    const blocks = markdownBlocks(
      '# Title\n\n  - item\n3. third\n---\n> quoted\n```\ncode\n  more\n',
    )
    expect(blocks).toEqual([
      { kind: 'heading', level: 1, runs: [{ text: 'Title' }] },
      { kind: 'blank' },
      { kind: 'paragraph', runs: [{ text: 'item' }], indent: 30, bullet: '•' },
      { kind: 'paragraph', runs: [{ text: 'third' }], indent: 16, bullet: '3.' },
      { kind: 'rule' },
      { kind: 'paragraph', runs: [{ text: 'quoted', italic: true }], indent: 14 },
      // A fence never closed makes the rest code.
      { kind: 'code', lines: ['code', '  more', ''] },
    ])
  })

  it('reads inline marks, links and pictures', () => {
    expect(parseRuns('a ***b*** **c** _d_ `e` [f](http://x) ![g](y.png)')).toEqual([
      { text: 'a ' },
      { text: 'b', bold: true, italic: true },
      { text: ' ' },
      { text: 'c', bold: true },
      { text: ' ' },
      { text: 'd', italic: true },
      { text: ' ' },
      { text: 'e', code: true },
      { text: ' f g' },
    ])
  })

  it.each(['notes.TXT', 'a.md', 'b.markdown', 'c.docx', 'd.xlsx', 'e.csv'])('takes %s', (n) =>
    expect(canConvertBuiltin(n)).toBe(true),
  )
  it.each(['slides.pptx', 'x.odt', 'noext'])('does not take %s', (n) =>
    expect(canConvertBuiltin(n)).toBe(false),
  )
})

describe('text and Markdown into PDF', () => {
  it('sets Greek and Japanese text in the Unicode fonts, not as question marks', async () => {
    const pdf = await convertBuiltinToPdf(
      enc('Καλημέρα κόσμε\n日本語のテキスト\nplain ASCII'),
      'notes.txt',
    )
    const text = pdfText(pdf)
    expect(text).toContain('Καλημέρα κόσμε')
    expect(text).toContain('日本語のテキスト')
    expect(text).not.toContain('?')
  })

  it('lays out Markdown with real text over as many pages as it needs', async () => {
    const md =
      '# Report\n\n' +
      Array.from({ length: 120 }, (_, i) => `- item **${i}** of the list`).join('\n')
    const pdf = await convertBuiltinToPdf(enc(md), 'r.md')
    const text = pdfText(pdf)
    expect(text).toContain('Report')
    expect(text).toContain('item 119 of the list')
    const pages = Number(/Pages:\s+(\d+)/.exec(run('pdfinfo', [writeTemp(pdf)]))![1])
    expect(pages).toBeGreaterThan(1)
  })

  it('names an extension it does not support', async () => {
    await expect(convertBuiltinToPdf(enc('x'), 'a.rtf')).rejects.toThrow(
      'The built-in converter does not support .rtf files',
    )
  })
})

function writeTemp(bytes: Uint8Array): string {
  const path = join(tempFolder(), 'w.pdf')
  writeFileSync(path, bytes)
  return path
}

describe('what users are told', () => {
  it.each([
    ['de', 'tooLarge', 'Dieses Dokument ist für den eingebauten Konverter zu groß (Zeilen: '],
    ['en', 'parts', 'This document contains 6000 internal parts'],
    ['ja', 'zip64', 'この文書は Zip64 を使用しており'],
  ])(
    '%s: a %s failure is told from the catalogue, the English kept for the console',
    async (code, kind, start) => {
      const { createInterfaceI18n } = await import('../../i18n')
      const { failureText, PageWorkError } = await import('./errors')
      const { tooLarge } = await import('./builtinConverter')
      const { t } = createInterfaceI18n(code).global
      const failure =
        kind === 'tooLarge'
          ? tooLarge('rows', 20001, 20000)
          : kind === 'parts'
            ? new PageWorkError('parts', 'English', { count: 6000 })
            : new PageWorkError('zip64', 'English')
      const shown = failureText(
        failure,
        (k, p) => (p ? t(k, p) : t(k)),
        () => 'fallback',
      )
      expect(shown.startsWith(start)).toBe(true)
      expect(failure.message).toMatch(/^[\x20-\x7e]+$/)
      expect(failureText(new Error('plain'), t, (e) => (e as Error).message)).toBe('plain')
    },
  )
})
