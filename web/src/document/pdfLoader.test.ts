import { beforeAll, describe, expect, it, vi } from 'vitest'
import { PDFDocument, PDFHexString, PDFName, PDFObjectParser, PDFContext } from 'pdf-lib'
import { loadPdfDocument } from './pdfLoader'

type Reading = { next(): number; assertNext(c: number): number; peek(): number; done(): boolean }

/** pdf-lib's own reading of a hex string, a byte at a time (what the loader replaces). */
function byteAtATime(this: { bytes: Reading }): PDFHexString {
  let value = ''
  this.bytes.assertNext(0x3c)
  while (!this.bytes.done() && this.bytes.peek() !== 0x3e)
    value += String.fromCharCode(this.bytes.next())
  this.bytes.assertNext(0x3e)
  return PDFHexString.of(value)
}

/** An object parsed from `text` by pdf-lib's object reader (as loaded here, or byte at a time). */
function parse(text: string, reference = false) {
  const proto = PDFObjectParser.prototype as unknown as { parseHexString: unknown }
  const loaded = proto.parseHexString
  if (reference) proto.parseHexString = byteAtATime
  try {
    const parser = PDFObjectParser.forBytes(new TextEncoder().encode(text), PDFContext.create())
    const reading = parser as unknown as {
      bytes: Reading & { line: number; column: number; idx: number }
    }
    const next = vi.spyOn(reading.bytes, 'next')
    const value = parser.parseObject()
    const b = reading.bytes
    return { value, next: next.mock.calls.length, at: [b.line, b.column, b.idx] }
  } finally {
    proto.parseHexString = loaded
  }
}

describe('hex strings', () => {
  // The loader's own reading is put in place by its first load.
  beforeAll(async () => {
    await loadPdfDocument(await (await PDFDocument.create()).save())
  })

  it.each([
    ['<>', ''],
    ['<48656C6C6F>', '48656C6C6F'],
    ['<48 65\n6C 6C\r\n6F> 1', '48 65\n6C 6C\r\n6F'],
    ['<4\n\n8>', '4\n\n8'],
    ['[<41> <42\n>]', null],
  ])('reads %j as pdf-lib does, counting its lines and columns', (text, hex) => {
    const r = parse(text)
    const own = parse(text, true)
    if (hex !== null) {
      expect(r.value).toBeInstanceOf(PDFHexString)
      expect((r.value as PDFHexString).asString()).toBe(hex)
    }
    expect(r.value.toString()).toBe(own.value.toString())
    expect(r.at).toEqual(own.at)
  })

  it('reads a long one in slices, not a byte at a time', () => {
    const hex = 'FEFF' + '0041'.repeat(50_000)
    const r = parse(`<${hex}>`)
    expect((r.value as PDFHexString).asString()).toBe(hex)
    expect(r.next).toBeLessThan(10)
    expect(parse(`<${hex}>`, true).next).toBeGreaterThan(hex.length)
  })

  it('fails on one that never ends, as pdf-lib does', () => {
    expect(() => parse('<4142', true)).toThrow()
    expect(() => parse('<4142')).toThrow()
  })

  it('gives the same text back from a saved file, an object stream included', async () => {
    const doc = await PDFDocument.create()
    doc.addPage()
    const long = 'Records ' + 'é'.repeat(20_000)
    doc.setKeywords([long])
    doc.catalog.set(PDFName.of('Probe'), PDFHexString.fromText('Grüße'))
    for (const useObjectStreams of [true, false]) {
      const bytes = await doc.save({ useObjectStreams })
      const back = await loadPdfDocument(bytes, { updateMetadata: false })
      expect(back.getKeywords()).toBe(long)
      expect((back.catalog.lookup(PDFName.of('Probe')) as PDFHexString).decodeText()).toBe('Grüße')
    }
  })
})
