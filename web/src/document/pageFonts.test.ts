// @vitest-environment node
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import { loadPDFDocument, savePDF } from './index'
import { readToUnicode } from './pageFonts'
import { annotation } from '../testing/records'
import { pdffonts, pdftotext, removeTempFolders, run, tempFolder } from '../testing/pdfTools'

afterAll(removeTempFolders)

const LINE = 'The gadget beats the widget again.'

/** A page LibreOffice Writer sets in `font` (embedded as a subset TrueType font). */
function libreOfficePage(font: string): Uint8Array {
  const dir = tempFolder()
  writeFileSync(
    join(dir, 'line.fodt'),
    `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="${font}" svg:font-family="'${font}'"/></office:font-face-decls>
<office:automatic-styles><style:style style:name="P1" style:family="paragraph">
 <style:text-properties style:font-name="${font}" fo:font-size="12pt"/></style:style></office:automatic-styles>
<office:body><office:text><text:p text:style-name="P1">${LINE}</text:p></office:text></office:body>
</office:document>`,
  )
  run('soffice', [
    '--headless',
    `-env:UserInstallation=file://${join(dir, 'profile')}`,
    '--convert-to',
    'pdf',
    '--outdir',
    dir,
    join(dir, 'line.fodt'),
  ])
  return new Uint8Array(readFileSync(join(dir, 'line.pdf')))
}

/** The page saved with a text box far below the line, asking to be drawn in the page's font. */
async function savedWith(source: Uint8Array, content: string, pageFont: string) {
  const doc = await loadPDFDocument(source, 'line.pdf')
  const box = annotation('text', {
    id: 'replaced',
    x: 72,
    y: 400,
    width: 400,
    height: 24,
    content,
    fontSize: 12,
    fontFamily: 'Consolas',
    color: '#000000',
    pageFont,
  })
  return savePDF(doc.data, doc.pages, new Map([[1, [box]]]))
}

describe("a text box drawn in the page's own font", () => {
  const source = libreOfficePage('DejaVu Sans Mono')
  const [own] = pdffonts(source)

  it("writes a line whose letters the subset holds in the file's own font, read back by poppler", async () => {
    expect(own.name).toMatch(/^[A-Z]{6}\+DejaVuSansMono$/)
    const bytes = await savedWith(source, 'The widget beats the gadget again.', own.name)
    const fonts = pdffonts(bytes)
    // The page's font alone (pdffonts lists each font object once): no Courier.
    expect(fonts.map((f) => f.name)).toEqual([own.name])
    expect(fonts.every((f) => f.embedded && f.type === 'TrueType')).toBe(true)
    const lines = pdftotext(bytes)
      .split('\n')
      .map((l) => l.trim())
    expect(lines).toContain(LINE)
    expect(lines).toContain('The widget beats the gadget again.')
  })

  it('falls back to the nearest standard font when a letter is missing from the subset', async () => {
    // No z, m or o on the page.
    const bytes = await savedWith(source, 'The gizmo beats the widget again.', own.name)
    const names = pdffonts(bytes).map((f) => f.name)
    expect(names).toContain('Courier')
    expect(names.filter((n) => n === own.name)).toHaveLength(1)
    expect(
      pdftotext(bytes)
        .split('\n')
        .map((l) => l.trim()),
    ).toContain('The gizmo beats the widget again.')
  })

  it('falls back when the page has no font of that name', async () => {
    const bytes = await savedWith(source, 'The widget beats the gadget again.', 'ABCDEF+Nowhere')
    expect(pdffonts(bytes).map((f) => f.name)).toContain('Courier')
  })
})

describe('readToUnicode', () => {
  it('reads single codes, ranges and range lists', () => {
    const map = readToUnicode(`1 beginbfchar
<01> <0054>
endbfchar
2 beginbfrange
<0010> <0012> <0061>
<0020> <0021> [<00E9> <D835DC00>]
endbfrange`)
    expect([...map]).toEqual([
      ['T', 0x01],
      ['a', 0x10],
      ['b', 0x11],
      ['c', 0x12],
      ['é', 0x20],
      ['\u{1d400}', 0x21],
    ])
  })
})
