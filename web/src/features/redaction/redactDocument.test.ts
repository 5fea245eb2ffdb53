// Redaction without review on a real file, burnt by poppler: every hit's page
// becomes a picture, the others keep their text, the title loses the word.
import { afterAll, afterEach, describe, expect, it } from 'vitest'
import { PDFDocument, PDFName, PDFString } from 'pdf-lib'
import {
  infoOf,
  pdftotext,
  qpdf,
  qpdfJson,
  qpdfText,
  removeTempFolders,
} from '../../testing/pdfTools'
import { namedPdf, popplerPageBurner, wordsPdf } from '../../testing/redaction'
import { setPageBurner } from './applyRedactions'
import { redactDocument } from './redactDocument'
import { findRedactionTargets } from './redactionTargets'
import { annotation } from '../../testing/records'
import { createInterfaceI18n } from '../../i18n'

afterAll(removeTempFolders)
afterEach(() => setPageBurner(null))

describe('redacting without review', () => {
  it('removes a field without a widget that is the only hit; the pages stay as they are', async () => {
    setPageBurner(async () => {
      throw new Error('no page holds a hit')
    })
    const doc = await PDFDocument.load(wordsPdf(2))
    const field = doc.context.register(
      doc.context.obj({ FT: 'Tx', T: PDFString.of('hidden'), V: PDFString.of('Zanzibar ledger') }),
    )
    doc.catalog.set(PDFName.of('AcroForm'), doc.context.obj({ Fields: [field] }))
    const out = await redactDocument(await doc.save(), {
      kinds: [],
      terms: ['Zanzibar'],
      wholeWords: true,
    })
    expect(out.found).toBe(1)
    expect(
      Buffer.from(qpdf(out.bytes, ['--qdf', '--object-streams=disable'])).toString('latin1'),
    ).not.toContain('Zanzibar')
    expect(pdftotext(out.bytes, 2).split(/\s+/).filter(Boolean)).toEqual([
      'Secret',
      '2',
      'Public',
      '2',
    ])
  })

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

describe('text drawn by form fields and annotations', () => {
  const request = { kinds: [], terms: ['Moriarty Holdings'], wholeWords: true }

  it('is found: the field value, the FreeText and the note, each covered whole', async () => {
    const { hits } = await findRedactionTargets(namedPdf(), request)
    expect(hits.map((h) => [h.pageIndex, h.text])).toEqual([
      [0, 'Moriarty Holdings'],
      [1, 'Moriarty Holdings'],
      [2, 'Moriarty Holdings'],
      [2, 'Moriarty Holdings'],
    ])
    // The field's box (72 500 300 520 on a 792 pt page), in page view space.
    expect(hits[1].rects).toEqual([{ x: 72, y: 272, width: 228, height: 20 }])
  })

  it('is gone from the file once applied, with the Author, the XMP and the bookmark', async () => {
    setPageBurner(popplerPageBurner())
    const out = await redactDocument(namedPdf(), request)
    expect(out.found).toBe(4)
    for (const page of [1, 2, 3]) expect(pdftotext(out.bytes, page)).not.toMatch(/Moriarty/)
    const decompressed = new TextDecoder('latin1').decode(
      qpdf(out.bytes, ['--qdf', '--object-streams=disable']),
    )
    expect(decompressed).not.toMatch(/Moriarty/)
    expect(JSON.stringify(qpdfJson(out.bytes))).not.toMatch(/Moriarty/)
    expect(qpdfText(infoOf(qpdfJson(out.bytes))['/Title'])).toBe('Report')
  })
})

describe('the question before applying', () => {
  it('counts the fields and annotations under the marks, which go whole', async () => {
    const { rebuildFacts, rebuildNotes } = await import('./rebuildNotes')
    const marks = new Map([
      // Over the field on page 2 (72 500 300 520), and over the FreeText and the note on page 3.
      [1, [{ x: 100, y: 280, width: 20, height: 5 }]],
      [2, [{ x: 60, y: 360, width: 380, height: 40 }]],
    ])
    expect((await rebuildFacts(namedPdf(), marks)).covered).toBe(3)
    expect(
      (await rebuildFacts(namedPdf(), new Map([[0, [{ x: 0, y: 0, width: 9, height: 9 }]]])))
        .covered,
    ).toBe(0)
    const { loadPDFDocument } = await import('../../document')
    const doc = await loadPDFDocument(namedPdf(), 'named.pdf')
    doc.pages[1].annotations.push(
      annotation('redaction', { id: 'r', pageNumber: 2, x: 100, y: 280, width: 20, height: 5 }),
    )
    const { t } = createInterfaceI18n('en').global
    expect(
      await rebuildNotes(doc, (k, p, n) => (n !== undefined ? t(k, p ?? {}, n) : t(k, p ?? {}))),
    ).toBe(
      '\n\n1 form field or annotation under the marks is removed whole, with its value and what it shows.',
    )
  })
})
