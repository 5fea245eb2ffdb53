// Form values kept on the records, drawn into a real page by pdf.js from its
// annotation storage before they are saved into the file.
import { describe, expect, it } from 'vitest'
import { createCanvas } from '@napi-rs/canvas'
import { ghostscriptPdf } from '../testing/pdfTools'
import { closePdfJs, openPdfJs } from '../pdfjs'
import type { PageRecord } from '../document/records'
import { renderPagePicture, type CanvasFactory, type PagePicture } from './render'
import { putTypedValues, typedTextValues, typedValuesKey } from './typedFormValues'

const nodeCanvas: CanvasFactory = (w, h) => createCanvas(w, h) as never

/** An empty text field "Given" and one "Family" whose value has no appearance yet, made by Ghostscript. */
const formPdf = () =>
  ghostscriptPdf(
    '%!PS\n<< /PageSize [612 792] >> setpagedevice\n' +
      '[ /_objdef {helv} /type /dict /OBJ pdfmark\n' +
      '[ {helv} << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> /PUT pdfmark\n' +
      '[ /Subtype /Widget /Rect [72 700 272 720] /F 4 /DA (/Helv 12 Tf 0 g) /FT /Tx /T (Given) /_objdef {given} /ANN pdfmark\n' +
      '[ /Subtype /Widget /Rect [72 600 272 620] /F 4 /DA (/Helv 12 Tf 0 g) /FT /Tx /T (Family) /V (Byron) /_objdef {family} /ANN pdfmark\n' +
      '[ {Catalog} << /AcroForm << /Fields [{given} {family}] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv {helv} >> >> >> >> /PUT pdfmark\n' +
      'showpage\n',
  )

/** Dark pixels inside the box of the field at PDF y `bottom` (x 72..272, 20 high), at zoom 1. */
function inkIn(picture: PagePicture, bottom: number): number {
  const ctx = picture.canvas.getContext('2d') as CanvasRenderingContext2D
  const data = ctx.getImageData(72, 792 - bottom - 20, 200, 20).data
  let dark = 0
  for (let i = 0; i < data.length; i += 4) if (data[i] < 128) dark++
  return dark
}

const page = (fields: Array<[string, string | boolean, string?]>) =>
  ({
    formFields: fields.map(([name, value, type = 'text']) => ({ name, value, type })),
  }) as unknown as PageRecord

describe('form values not yet saved', () => {
  it('are the text values of text fields, by name, with a key that follows them', () => {
    const values = typedTextValues([
      page([
        ['Given', 'Ada'],
        ['Agree', true, 'checkbox'],
      ]),
      page([['Family', 'Lovelace']]),
    ])
    expect([...values]).toEqual([
      ['Given', 'Ada'],
      ['Family', 'Lovelace'],
    ])
    expect(typedValuesKey(values)).toBe(typedValuesKey(new Map([...values].reverse())))
    expect(typedValuesKey(values)).not.toBe(typedValuesKey(new Map([['Given', 'Ada']])))
  })

  it('are drawn into the page at once, and taken out again when the records lose them', async () => {
    const pdf = await openPdfJs(formPdf())
    try {
      const p = await pdf.getPage(1)
      const held = { ids: new Set<string>() }
      const draw = (fromStorage: boolean) =>
        renderPagePicture(p, 1, 0, { createCanvas: nodeCanvas, fromStorage })
      const before = await draw(false)
      expect(inkIn(before, 700)).toBe(0)
      expect(inkIn(before, 600)).toBe(0)

      const values = new Map([
        ['Given', 'Ada'],
        ['Family', 'Lovelace'],
      ])
      expect(putTypedValues(await p.getAnnotations(), values, pdf.annotationStorage, held)).toBe(
        true,
      )
      expect(held.ids.size).toBe(2)
      const filled = await draw(true)
      expect(inkIn(filled, 700)).toBeGreaterThan(20)
      expect(inkIn(filled, 600)).toBeGreaterThan(20)

      expect(putTypedValues(await p.getAnnotations(), new Map(), pdf.annotationStorage, held)).toBe(
        false,
      )
      expect(held.ids.size).toBe(0)
      const undone = await draw(true)
      expect(inkIn(undone, 700)).toBe(0)
      expect(inkIn(undone, 600)).toBe(0)
    } finally {
      await closePdfJs(pdf)
    }
  })
})
