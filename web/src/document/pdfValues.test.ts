// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { PDFHexString } from 'pdf-lib'
import { decodeText, hexStringBytes } from './pdfValues'

describe('hex strings read in one pass', () => {
  it.each([
    ['', []],
    ['48656C6c6F', [0x48, 0x65, 0x6c, 0x6c, 0x6f]],
    ['901FA', [0x90, 0x1f, 0xa0]],
    ['48 65\r\n6C\t6C', [0x48, 0x65, 0x6c, 0x6c]],
  ])('<%s>', (hex, bytes) => {
    expect([...hexStringBytes(PDFHexString.of(hex))]).toEqual(bytes)
  })

  it('decodes UTF-16 with its mark and PDFDocEncoding as pdf-lib does', () => {
    for (const text of ['Größe ✓ 𝄞 Ελληνικά 日本語', 'plain words', 'bullet \u2022 dash \u2014'])
      expect(decodeText(PDFHexString.fromText(text))).toBe(text)
    const docEncoded = PDFHexString.of('A0808D')
    expect(decodeText(docEncoded)).toBe(docEncoded.decodeText())
  })
})
