/**
 * Paragraphs of pages pdfTeX and LuaTeX set, made at test time, read as the
 * paragraph editor reads them (pdf.js's text runs, then the letters of the
 * glyphs pdf.js could not read): the ligatures of pdfTeX's bitmap (Type 3)
 * fonts come back as letters, and those of its Type 1 fonts stay as they
 * were; glyph names are read by the glyph list's rules.
 */
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { closePdfJs, openPdfJs, type PdfJsDocument } from '../../pdfjs'
import { textItemsOf } from '../../viewer/viewCache'
import { removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import { detectParagraphs } from './layout'
import { glyphNameText, unreadGlyphLetters, withGlyphLetters, withUnreadGlyphs } from './glyphNames'

const PARAGRAPH =
  'The signifier of the office was advocated efficiently, and the fluffy waffles of the staff ' +
  'were offered first to the afflicted officers on Friday.'

let dir = ''
const docs: PdfJsDocument[] = []

function tex(name: string, body: string, engine = 'pdflatex', bitmap = false) {
  const source = join(dir, `${name}.tex`)
  writeFileSync(
    source,
    (bitmap ? '\\pdfmapfile{}\n' : '') +
      `\\documentclass{article}\n\\begin{document}\n${body}\n\\end{document}\n`,
  )
  run(engine, ['-interaction=batchmode', '-halt-on-error', `-output-directory=${dir}`, source])
  return join(dir, `${name}.pdf`)
}

async function paragraphsOf(file: string) {
  const pdf = await openPdfJs(new Uint8Array(readFileSync(file)))
  docs.push(pdf)
  const page = await pdf.getPage(1)
  const items = textItemsOf((await page.getTextContent()).items)
  const read = await withGlyphLetters(page, items)
  return { raw: detectParagraphs(items), read: detectParagraphs(read) }
}

beforeAll(() => {
  dir = tempFolder()
}, 60_000)

afterAll(async () => {
  for (const d of docs) await closePdfJs(d)
  removeTempFolders()
})

describe('letters of glyphs pdf.js could not read', () => {
  it('gives the ligatures of a pdfTeX Type 3 page their letters, and leaves a Type 1 page as it was', async () => {
    const bitmap = await paragraphsOf(tex('bitmap', PARAGRAPH, 'pdflatex', true))
    // pdf.js alone: fi is a blank, ffi its code.
    expect(bitmap.raw[0].text).not.toContain('signifier')
    expect(bitmap.read.map((p) => p.text.replace(/\s+/g, ' '))).toEqual([PARAGRAPH, '1'])
    const outline = await paragraphsOf(tex('outline', PARAGRAPH))
    expect(outline.read.map((p) => p.text)).toEqual(outline.raw.map((p) => p.text))
    expect(outline.read[0].text.replace(/\s+/g, ' ')).toBe(PARAGRAPH)
  }, 120_000)

  it('reads glyph names by the glyph list rules', () => {
    const cases: Array<[string, string | null]> = [
      ['fi', 'fi'],
      ['ffl', 'ffl'],
      ['f_f_i', 'ffi'],
      ['uni0066006C', 'fl'],
      ['u1D49C', '\u{1D49C}'],
      ['germandbls.sc', 'ß'],
      ['T_h.liga', 'Th'],
      ['uniD800', null],
      ['a12', null],
      ['.notdef', null],
    ]
    expect(cases.map(([name]) => glyphNameText(name))).toEqual(cases.map(([, text]) => text))
  })

  it('takes letters from the name, else from TeX codes for Type 3 fonts named by code', () => {
    expect(unreadGlyphLetters({ differences: { 12: 'uniFB01' } }, 12)).toBe('\uFB01')
    expect(unreadGlyphLetters({ differences: { 14: 'a14' }, isType3Font: true }, 14)).toBe('ffi')
    expect(unreadGlyphLetters({ isType3Font: true }, 12)).toBe('fi')
    expect(unreadGlyphLetters({ isType3Font: true }, 28, true)).toBe('fi')
    expect(unreadGlyphLetters({}, 12)).toBeNull()
  })

  it('leaves the runs alone when they do not match the drawn glyphs', () => {
    const glyphs = [
      { kind: 'text', text: 'a' },
      { kind: 'unread', letters: 'fi', blank: true, code: '\f' },
    ] as const
    expect(withUnreadGlyphs([{ str: 'a ' }], glyphs)).toEqual([{ str: 'afi' }])
    expect(withUnreadGlyphs([{ str: 'b ' }], glyphs)).toBeNull()
  })
})
