/**
 * A drag exactly across a word, on pages pdfTeX (Type 1 and Type 3 fonts) and
 * LibreOffice wrote, takes the word's glyphs whole, placed by the page fonts'
 * own widths: from the left edge of the word poppler finds to its right edge,
 * no letter is lost at either end, and the cover laid over them is the word's.
 */
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { closePdfJs, openPdfJs, type PdfJsDocument } from '../../pdfjs'
import { textItemsOf } from '../../viewer/viewCache'
import { findLineAt, glyphsTouched, selectedText, textLines } from '../../viewer/text/textGeometry'
import { joinTextRuns, pageGlyphMeasure, readGlyphWidths, type PageTextRun } from '../text/pageText'
import { matchRects } from '../redaction/redactionTargets'
import { removeTempFolders, run, tempFolder } from '../../testing/pdfTools'

const SENTENCE =
  'The signifier of the office was advocated natively by Caisse and the efficient staff of the valley.'

const LATEX = (type3: boolean) => `${type3 ? '\\pdfmapfile{}\n' : ''}\\documentclass{article}
\\begin{document}
${SENTENCE}
\\end{document}
`

const FODT = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/></office:font-face-decls>
<office:automatic-styles><style:style style:name="B" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/></style:style></office:automatic-styles>
<office:body><office:text><text:p text:style-name="B">${SENTENCE}</text:p></office:text></office:body></office:document>`

let dir = ''
const docs: PdfJsDocument[] = []
const PAGES = {
  'pdfTeX, Type 1': 'type1.pdf',
  'pdfTeX, Type 3': 'type3.pdf',
  LibreOffice: 'writer.pdf',
}

beforeAll(() => {
  dir = tempFolder()
  for (const [name, type3] of [
    ['type1', false],
    ['type3', true],
  ] as const) {
    writeFileSync(join(dir, `${name}.tex`), LATEX(type3))
    run('pdflatex', [
      '-interaction=batchmode',
      '-halt-on-error',
      `-output-directory=${dir}`,
      join(dir, `${name}.tex`),
    ])
  }
  writeFileSync(join(dir, 'writer.fodt'), FODT)
  run('soffice', [
    `-env:UserInstallation=file://${join(dir, 'profile')}`,
    '--headless',
    '--convert-to',
    'pdf',
    '--outdir',
    dir,
    join(dir, 'writer.fodt'),
  ])
}, 240_000)

afterAll(async () => {
  for (const d of docs) await closePdfJs(d)
  removeTempFolders()
})

/** Poppler's box of a word on page 1: left, top, right, bottom (top-left origin). */
function wordBox(file: string, word: string): [number, number, number, number] {
  const html = run('pdftotext', ['-f', '1', '-l', '1', '-bbox', join(dir, file), '-'])
  const m = [
    ...html.matchAll(/xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g),
  ].find((w) => w[5] === word)
  if (!m) throw new Error(`${word} not in ${file}`)
  return [Number(m[1]), Number(m[2]), Number(m[3]), Number(m[4])]
}

async function open(file: string) {
  const pdf = await openPdfJs(new Uint8Array(readFileSync(join(dir, file))))
  docs.push(pdf)
  const page = await pdf.getPage(1)
  const items = textItemsOf((await page.getTextContent()).items)
  const widths = await readGlyphWidths(page)
  const [x0, y0, x1, y1] = page.view
  return { items, widths, frame: { width: x1 - x0, height: y1 - y0, offsetX: x0, offsetY: y0 } }
}

describe('a drag across a word', () => {
  it.each(Object.entries(PAGES))('on a %s page takes its glyphs whole', async (_producer, file) => {
    const { items, widths, frame } = await open(file)
    const lines = textLines(items, frame)
    const measure = pageGlyphMeasure(widths)
    const runs: PageTextRun[] = items.map((item) => ({ ...item, hasEOL: false }))
    const { runOf, charOf } = joinTextRuns(runs)
    const offsets: number[] = []
    runs.reduce((k, r) => (offsets.push(k), k + r.str.length), 0)
    const view = [
      frame.offsetX,
      frame.offsetY,
      frame.offsetX + frame.width,
      frame.offsetY + frame.height,
    ]
    for (const word of ['natively', 'Caisse', 'advocated']) {
      const [left, top, right, bottom] = wordBox(file, word)
      const line = findLineAt(lines, (top + bottom) / 2, undefined, (left + right) / 2)!
      for (const [a, b] of [
        [left, right],
        [right, left],
      ]) {
        const parts = glyphsTouched(items, frame, line.y, a, b, measure)
        expect(selectedText(items, frame, parts), `${word} in ${file}`).toBe(word)
        // The cover over those glyphs is the word's own: a tenth of an em
        // beside it on either side as the covers are drawn, and no more than
        // a quarter of one (not the space before or after, nor a letter less).
        const rects = parts.flatMap((p) =>
          matchRects(
            runs,
            runOf,
            charOf,
            offsets[p.index] + p.from,
            offsets[p.index] + p.to,
            view,
            widths,
          ),
        )
        const h = items[parts[0].index].height
        const coverLeft = Math.min(...rects.map((r) => r.x))
        const coverRight = Math.max(...rects.map((r) => r.x + r.width))
        expect(coverLeft - left, `${word} in ${file}`).toBeGreaterThan(-0.25 * h)
        expect(coverLeft - left, `${word} in ${file}`).toBeLessThan(0.05 * h)
        expect(coverRight - right, `${word} in ${file}`).toBeGreaterThan(-0.05 * h)
        expect(coverRight - right, `${word} in ${file}`).toBeLessThan(0.25 * h)
      }
    }
  })

  it("reads a Type 3 font's widths in thousandths of the size, as a Type 1 font's", async () => {
    const type1 = (await open('type1.pdf')).widths
    const type3 = (await open('type3.pdf')).widths
    const of = (w: Map<string, Map<string, number>>, ch: string) =>
      [...w.values()].map((f) => f.get(ch)).find((v) => v !== undefined)
    for (const ch of 'natively') {
      expect(of(type3, ch), ch).toBeCloseTo(of(type1, ch)!, -1)
    }
  })
})
