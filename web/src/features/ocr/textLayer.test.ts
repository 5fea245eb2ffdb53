import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { PDFDocument } from 'pdf-lib'
import * as fontkit from '@pdf-lib/fontkit'
import { pdffonts, pdftoppm, qpdfCheck, removeTempFolders } from '../../testing/pdfTools'
import {
  officePdf,
  pdfgrepFinds,
  popplerWords,
  scanOf,
  shownPicture,
  tesseractResult,
} from '../../testing/ocr'
import { glyphlessFontProgram } from './glyphlessFont'
import type { OcrPageResult } from './ocrService'
import { addOCRTextLayer } from './textLayer'

afterAll(removeTempFolders)

async function cropped(bytes: Uint8Array, crop?: [number, number, number, number]) {
  if (!crop) return bytes
  const doc = await PDFDocument.load(bytes)
  doc.getPage(0).setCropBox(...crop)
  return doc.save()
}

/** Recognises page 1 as shown and writes the layer. */
function recognised(bytes: Uint8Array, languages = ['eng']): OcrPageResult {
  const picture = shownPicture(bytes)
  return { ...tesseractResult(picture.path, languages), pageNumber: 1 }
}

describe('the glyphless font', () => {
  it('is a TrueType font a font reader takes, of two glyphs without outlines', () => {
    const font = (fontkit as unknown as { create(b: Uint8Array): any }).create(
      glyphlessFontProgram(),
    )
    expect(font.numGlyphs).toBe(2)
    expect(font.unitsPerEm).toBe(1000)
    expect(font.getGlyph(1).advanceWidth).toBe(500)
    expect(font.getGlyph(1).path.commands).toHaveLength(0)
  })
})

describe('the invisible text layer', () => {
  let text: Uint8Array
  beforeAll(() => {
    text = officePdf([
      'Quarterly report of the harbour office',
      'Shipments arrived late in November',
      'Invoice number 4471 was paid twice',
    ])
  })

  it.each([
    ['upright', 0, undefined],
    ['turned a quarter', 90, undefined],
    ['upside down', 180, undefined],
    ['turned three quarters', 270, undefined],
    ['cropped away from the origin', 0, [30, 60, 400, 190] as [number, number, number, number]],
    ['cropped and turned', 90, [10, 30, 140, 400] as [number, number, number, number]],
  ])(
    'lays each word of a page %s on the box the engine found, and the page looks the same',
    async (_, rotation, crop) => {
      const page = await cropped(scanOf(text, rotation), crop)
      const result = recognised(page)
      expect(result.words.length).toBeGreaterThan(5)
      const out = await addOCRTextLayer(page, [result])
      expect(qpdfCheck(out)).toMatch(/No syntax or stream encoding errors/)
      const found = popplerWords(out)
      const k = 72 / 300
      let matched = 0
      for (const w of result.words) {
        const hit = found.find(
          (f) =>
            f.text === w.text &&
            Math.abs(f.xMin - w.bbox.x0 * k) < 1.5 &&
            Math.abs(f.xMax - w.bbox.x1 * k) < 1.5,
        )
        if (!hit) continue
        matched++
        // Vertically the word fills its line, which holds the word's own box.
        expect(hit.yMin).toBeLessThanOrEqual(w.bbox.y0 * k + 1)
        expect(hit.yMax).toBeGreaterThanOrEqual(w.bbox.y1 * k - 1)
      }
      expect(matched).toBe(result.words.length)
      const before = pdftoppm(page, 1, 50)
      const after = pdftoppm(out, 1, 50)
      expect(after.width).toBe(before.width)
      expect(Buffer.compare(Buffer.from(after.pixels), Buffer.from(before.pixels))).toBe(0)
    },
    180_000,
  )

  it('keeps words of every script: Russian and Japanese pages are found by pdfgrep', async () => {
    const russian = scanOf(officePdf(['Отчёт о поставках за ноябрь', 'Счёт оплачен дважды'], 24))
    const japanese = scanOf(officePdf(['東京都の会議は明日です', '請求書を確認してください'], 28))
    const ru = await addOCRTextLayer(russian, [recognised(russian, ['rus'])])
    const ja = await addOCRTextLayer(japanese, [recognised(japanese, ['jpn'])])
    expect(pdfgrepFinds(ru, 'поставках')).toBe(true)
    expect(pdfgrepFinds(ru, 'дважды')).toBe(true)
    const jaWords = recognised(japanese, ['jpn']).words.map((w) => w.text)
    const longest = jaWords.reduce((a, b) => (b.length > a.length ? b : a), '')
    expect(longest.length).toBeGreaterThan(1)
    expect(pdfgrepFinds(ja, longest)).toBe(true)
    expect(pdffonts(ja)[0]).toMatchObject({ type: 'CID TrueType', embedded: true })
  })

  it('passes over pages out of range, without words or without a picture size', async () => {
    const doc = await PDFDocument.create()
    doc.addPage([200, 200])
    const bytes = await doc.save()
    const word = { text: 'x', bbox: { x0: 1, y0: 1, x1: 5, y1: 5 } }
    const base = { confidence: 90, paragraphs: [], canvasWidth: 100, canvasHeight: 100 }
    const out = await addOCRTextLayer(bytes, [
      { ...base, pageNumber: 0, words: [word] },
      { ...base, pageNumber: 2, words: [word] },
      { ...base, pageNumber: 1, words: [] },
      { ...base, pageNumber: 1, words: [word], canvasWidth: 0 },
    ])
    expect(out).toBe(bytes)
  })

  it('writes the layer on a page without content of its own', async () => {
    const doc = await PDFDocument.create()
    doc.addPage([200, 200])
    const bytes = await doc.save()
    const out = await addOCRTextLayer(bytes, [
      {
        pageNumber: 1,
        confidence: 90,
        paragraphs: [],
        canvasWidth: 200,
        canvasHeight: 200,
        words: [{ text: 'Ελληνικά', bbox: { x0: 20, y0: 20, x1: 120, y1: 40 } }],
      },
    ])
    const words = popplerWords(out)
    expect(words.map((w) => w.text)).toEqual(['Ελληνικά'])
    expect(words[0].xMin).toBeCloseTo(20, 0)
    expect(words[0].xMax).toBeCloseTo(120, 0)
  })
})
