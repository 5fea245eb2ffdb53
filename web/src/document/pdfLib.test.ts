import { describe, expect, it, vi } from 'vitest'

// A fresh copy of the module each time: the tests' setup has loaded the shared one.
async function freshModule() {
  vi.resetModules()
  return import('./pdfLib')
}

describe('pdf-lib loaded on first use', () => {
  it('says so when a value is used before the load, in every way a value is used', async () => {
    const lib = await freshModule()
    const uses: [string, () => unknown][] = [
      ['PDFName', () => lib.PDFName.of('Type')],
      ['PDFDict', () => ({}) instanceof lib.PDFDict],
      ['rgb', () => lib.rgb(0, 0, 0)],
      ['StandardFonts', () => lib.StandardFonts.Helvetica],
      ['PDFDocument', () => new (lib.PDFDocument as unknown as new () => unknown)()],
    ]
    for (const [name, use] of uses)
      expect(use, name).toThrow(`pdf-lib's ${name} used before loadPdfLib()`)
  })

  it('fills in the values once loaded; createPdf loads it first', async () => {
    const lib = await freshModule()
    const doc = await lib.createPdf()
    expect(doc).toBeInstanceOf(lib.PDFDocument)
    expect(lib.PDFName.of('Type').asString()).toBe('/Type')
    expect(lib.rgb(1, 0, 0)).toEqual({ type: 'RGB', red: 1, green: 0, blue: 0 })
    doc.addPage([200, 300])
    expect(doc.getPageCount()).toBe(1)
  })
})
