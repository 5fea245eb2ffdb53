/**
 * Paragraphs of pages pdfTeX and LuaTeX set, made at test time, read as the
 * paragraph editor reads them (pdf.js's text runs, then the letters of the
 * glyphs pdf.js could not read): the ligatures of pdfTeX's bitmap (Type 3)
 * fonts come back as letters, and those of its Type 1 fonts stay as they
 * were; glyph names are read by the glyph list's rules; lines broken on
 * purpose stay lines; on a two-column paper under a title and an abstract,
 * a word in mid-paragraph finds its own paragraph, in its own column.
 */
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { closePdfJs, openPdfJs, type PdfJsDocument } from '../../pdfjs'
import { textItemsOf } from '../../viewer/viewCache'
import { removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import { detectParagraphs } from './layout'
import { paragraphAt } from './paragraphEditing'
import { glyphNameText, unreadGlyphLetters, withGlyphLetters, withUnreadGlyphs } from './glyphNames'

const PARAGRAPH =
  'The signifier of the office was advocated efficiently, and the fluffy waffles of the staff ' +
  'were offered first to the afflicted officers on Friday.'

let dir = ''
const docs: PdfJsDocument[] = []

function tex(name: string, body: string, engine = 'pdflatex', bitmap = false, preamble = '') {
  const source = join(dir, `${name}.tex`)
  writeFileSync(
    source,
    (bitmap ? '\\pdfmapfile{}\n' : '') +
      (preamble || '\\documentclass{article}\n') +
      `\\begin{document}\n${body}\n\\end{document}\n`,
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

const LIST = [
  'Alpha gauge at the ford',
  'Bravo gauge by the mill',
  'Charlie gauge on the ridge',
  'Delta gauge in the orchard near the old stone wall',
  'Echo gauge',
  'Foxtrot gauge at the school',
  'Golf gauge under the bridge',
]
const BEFORE =
  'The list below names the gauges of the valley, one to a line, as they were read on Friday.'
const AFTER =
  'After the list the text runs on as an ordinary paragraph again, long enough to wrap over two lines of the page at least.'

/** Paragraphs of words of the filler list, the same in every run, each with a word "wN" in its middle. */
function paperParagraphs(count: number): string[] {
  const words =
    'the valley records gauge rainfall ridge harvest barley office notes morning evening river mill ford orchard were kept with care and counted during spring by volunteers who walked along paths'.split(
      ' ',
    )
  let seed = 7
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648
  return Array.from({ length: count }, (_, i) => {
    const n = 60 + Math.floor(next() * 50)
    const list = Array.from({ length: n }, () => words[Math.floor(next() * words.length)])
    list[n >> 1] = `w${100 + i}`
    const text = list.join(' ')
    return text[0].toUpperCase() + text.slice(1) + '.'
  })
}

describe('lines and paragraphs of TeX pages', () => {
  it('keeps lines broken on purpose as lines, on a LuaTeX page', async () => {
    const body = `${BEFORE}\n\n\\noindent ${LIST.join('\\\\\n')}\n\n${AFTER}`
    const { read } = await paragraphsOf(tex('list', body, 'lualatex'))
    expect(read.map((p) => p.text.replace(/\s+/g, ' ').trim())).toEqual([
      BEFORE,
      ...LIST,
      AFTER,
      '1',
    ])
  }, 120_000)

  it('finds the paragraph of a word in mid-paragraph on a two-column pdfTeX paper', async () => {
    const texts = paperParagraphs(6)
    const file = tex(
      'paper',
      `\\maketitle\n\\begin{abstract}\n${texts[0]}\n\\end{abstract}\n\\section{Introduction}\n${texts.slice(1).join('\n\n')}`,
      'pdflatex',
      false,
      '\\documentclass[twocolumn]{article}\n\\title{On the Keeping of Valley Records}\n\\author{A. Writer \\and B. Reader}\n',
    )
    const { read } = await paragraphsOf(file)
    const html = run('pdftotext', ['-f', '1', '-l', '1', '-bbox', file, '-'])
    const { width, height } = (await docs[docs.length - 1].getPage(1)).getViewport({ scale: 1 })
    const frame = { width, height, offsetX: 0, offsetY: 0 }
    const joined = (t: string) => t.replace(/- /g, '').replace(/\s+/g, ' ')
    texts.forEach((text, i) => {
      const token = `w${100 + i}`
      const m = new RegExp(
        `xMin="([\\d.]+)" yMin="([\\d.]+)" xMax="([\\d.]+)" yMax="([\\d.]+)">${token}<`,
      ).exec(html)
      expect(m, token).not.toBeNull()
      const [x0, y0, x1, y1] = m!.slice(1).map(Number)
      const found = paragraphAt(read, { x: x0, y: y0, width: x1 - x0, height: y1 - y0 }, frame)
      expect(found, token).not.toBeNull()
      // Its own paragraph (or the part of it in one column), nothing of another.
      const got = joined(found!.text)
      expect(got).toContain(token)
      expect(joined(text)).toContain(got.trim())
      expect(found!.lines.length).toBeGreaterThanOrEqual(2)
      const column = found!.lines[0].left < 306
      expect(found!.lines.every((l) => l.left < 306 === column)).toBe(true)
    })
  }, 120_000)
})
