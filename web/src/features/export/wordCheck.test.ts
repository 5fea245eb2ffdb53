// The words of an exported file against the PDF's: a LibreOffice paper of
// two columns through the built-in route keeps its words; the same file with
// its words cut at the end is told; the plain text keeps the page's lines as
// pdftotext reads them.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import JSZip from 'jszip'
import { libreOfficeText } from '../../testing/textDocuments'
import { removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { getDocumentText } from '../text/pageText'
import { exportPdfToOpenDocumentText, exportPdfToWord } from './pdfToOffice'
import { lostWordsPercent, wordLoss, wordProcessorText } from './wordCheck'

const SENTENCES = [
  'Two decades of measurements show that the river carries less sediment every spring.',
  'The survey teams walked each transect twice and wrote their counts in waterproof notebooks.',
  'Where the banks were steep, samples were taken from boats anchored against the current.',
  'Nobody expected the northern tributary to dominate the totals after the dam was opened.',
]
let paper: Uint8Array

beforeAll(() => {
  const pages = Array.from({ length: 4 }, (_, n) => ({
    columns: true,
    paragraphs: Array.from({ length: 6 }, (_, i) =>
      [
        SENTENCES[(n + i) % 4],
        SENTENCES[(n + i + 1) % 4],
        `Section ${n + 1}.${i + 1} ends here.`,
      ].join(' '),
    ),
  }))
  paper = libreOfficeText(pages)
})
afterAll(removeTempFolders)

describe('words kept by an export', () => {
  it.each([
    ['the same words', 'alpha beta gamma', 'gamma beta alpha', 0],
    ['words cut at line ends', 'two decades now', 'two decad now', 1 / 3],
    ['a word hyphenated at a line end', 'river sedi-\nment', 'river sediment', 0],
    ['a word counted as often as it comes', 'the the the cat', 'the cat', 0.5],
  ])('%s', (_, source, result, loss) => {
    const times = 10 // enough words to judge
    const got = wordLoss(Array(times).fill(source).join(' '), Array(times).fill(result).join(' '))
    expect(got).toBeCloseTo(loss, 5)
  })

  it('does not judge a handful of words', () => {
    expect(wordLoss('one two three', '')).toBeNull()
  })

  it('finds nothing lost in the built-in Word and OpenDocument files of a two-column paper', async () => {
    const docx = (await exportPdfToWord(paper)).bytes
    const odt = (await exportPdfToOpenDocumentText(paper)).bytes
    expect(await lostWordsPercent(paper, docx, 'docx')).toBeNull()
    expect(await lostWordsPercent(paper, odt, 'odt')).toBeNull()
    expect(await wordProcessorText(docx, 'docx')).toContain('northern tributary to dominate')
  })

  it('tells the share lost when the file cuts its words', async () => {
    const zip = await JSZip.loadAsync((await exportPdfToWord(paper)).bytes)
    const xml = await zip.file('word/document.xml')!.async('string')
    // Every word of six letters or more loses its last two.
    const cut = xml.replace(
      /(<w:t(?:\s[^>]*)?>)([^<]*)/g,
      (_, open, text: string) => open + text.replace(/(\p{L}{4})\p{L}{2,}/gu, '$1'),
    )
    zip.file('word/document.xml', cut)
    const damaged = await zip.generateAsync({ type: 'uint8array' })
    const percent = await lostWordsPercent(paper, damaged, 'docx')
    expect(percent).toBeGreaterThan(20)
    expect(percent).toBeLessThan(80)
  })
})

describe('plain text', () => {
  it("keeps the page's lines, as pdftotext reads them", async () => {
    const dir = tempFolder()
    writeFileSync(join(dir, 'paper.pdf'), paper)
    const theirs = run('pdftotext', [join(dir, 'paper.pdf'), '-'])
      .split('\f')
      .slice(0, -1)
      .map((page) => page.split('\n').filter((l) => l.trim()))
    const ours = (await getDocumentText(paper))
      .split(/\n\n(?=--- Page \d+ ---\n)/)
      .map((page) => page.split('\n').slice(1))
    expect(ours).toHaveLength(4)
    ours.forEach((lines, i) => {
      expect(lines.length).toBeGreaterThan(20)
      expect(lines.every((l) => l.trim() !== '')).toBe(true)
      expect(lines.map((l) => l.trim())).toEqual(theirs[i].map((l) => l.trim()))
    })
  })
})
