// Redaction without review on a real file, burnt by poppler: every hit's page
// becomes a picture, the others keep their text, the title loses the word.
import { afterAll, afterEach, describe, expect, it } from 'vitest'
import { PDFDocument } from 'pdf-lib'
import { infoOf, pdftotext, qpdfJson, qpdfText, removeTempFolders } from '../../testing/pdfTools'
import { popplerPageBurner, wordsPdf } from '../../testing/redaction'
import { setPageBurner } from './applyRedactions'
import { redactDocument } from './redactDocument'

afterAll(removeTempFolders)
afterEach(() => setPageBurner(null))

describe('redacting without review', () => {
  it('burns the pages with hits and scrubs the title; nothing found gives the bytes back', async () => {
    setPageBurner(popplerPageBurner())
    const doc = await PDFDocument.load(wordsPdf(3))
    doc.setTitle('Public 2 and more')
    const source = await doc.save()
    const out = await redactDocument(source, { kinds: [], terms: ['Public 2'], wholeWords: true })
    expect(out.found).toBe(1)
    expect(out.pagesWithoutText).toEqual([])
    expect(pdftotext(out.bytes, 2).trim()).toBe('')
    expect(pdftotext(out.bytes, 1).split(/\s+/).filter(Boolean)).toEqual([
      'Secret',
      '1',
      'Public',
      '1',
    ])
    expect(qpdfText(infoOf(qpdfJson(out.bytes))['/Title'])).toBe('and more')

    const none = await redactDocument(source, { kinds: ['iban'], terms: [], wholeWords: true })
    expect(none).toEqual({ bytes: source, found: 0, pagesWithoutText: [] })
  })
})
