import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { PDFDocument, StandardFonts } from 'pdf-lib'
import { removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import { buildDocx, buildOds, buildOdt, escapeXml, type OfficeTextModel } from './officePackages'
import {
  buildSheet,
  buildTextModel,
  exportPdfToExcel,
  exportPdfToOpenDocumentSpreadsheet,
} from './pdfToOffice'

afterAll(removeTempFolders)

// Every character XML 1.0 forbids, beside text of several scripts.
const HOSTILE = 'A\u0001B\u000cC\uFFFE\uFFFFD\uD800E\uDC00F & <G> 😀 Ωμέγα 東京\ttab'

const model: OfficeTextModel = {
  bodySize: 11,
  bodyGeneric: 'serif',
  paragraphs: [
    {
      kind: 'h1',
      align: 'center',
      pageBreakBefore: false,
      cells: [[{ text: 'Title', bold: true, italic: false, size: 20 }]],
    },
    {
      kind: 'body',
      align: 'left',
      pageBreakBefore: false,
      cells: [
        [
          { text: HOSTILE, bold: true, italic: true, size: 11 },
          { text: 'three   spaces', bold: false, italic: false, size: 12 },
        ],
        [{ text: 'second cell', bold: false, italic: false, size: 11 }],
      ],
    },
    {
      kind: 'body',
      align: 'left',
      pageBreakBefore: true,
      cells: [[{ text: 'Next page', bold: false, italic: false, size: 11 }]],
    },
  ],
}

/** Unpacks the archive and checks it with unzip, zipinfo and xmllint; answers zipinfo's listing. */
function checkPackage(bytes: Uint8Array, name: string): { listing: string; dir: string } {
  const dir = tempFolder()
  const file = join(dir, name)
  writeFileSync(file, bytes)
  expect(run('unzip', ['-t', file])).toMatch(/No errors detected/)
  const listing = run('zipinfo', ['-v', file])
  mkdirSync(join(dir, 'x'))
  run('unzip', ['-q', file, '-d', join(dir, 'x')])
  const parts = run('find', [join(dir, 'x'), '-type', 'f', '-name', '*.xml'])
    .trim()
    .split('\n')
  for (const part of parts.concat(
    run('find', [join(dir, 'x'), '-name', '*.rels'])
      .trim()
      .split('\n')
      .filter(Boolean),
  ))
    run('xmllint', ['--noout', part])
  return { listing, dir }
}

describe('office packages', () => {
  it('escapes &, < and > and removes every character XML forbids', () => {
    expect(escapeXml(HOSTILE)).toBe('ABCDEF &amp; &lt;G&gt; 😀 Ωμέγα 東京\ttab')
  })

  it('writes stored archives, mimetype first, names in UTF-8, that unzip, zipinfo, xmllint and LibreOffice take', () => {
    const docx = checkPackage(buildDocx(model), 'a.docx')
    const odt = checkPackage(buildOdt(model), 'b.odt')
    const ods = checkPackage(
      buildOds([
        buildSheet(
          [
            [
              { x: 72, text: HOSTILE },
              { x: 200, text: 'x' },
            ],
          ],
          1,
        ),
        { name: 'Page 2', rows: [], columnCount: 0 },
      ]),
      'c.ods',
    )
    for (const { listing } of [docx, odt, ods]) {
      expect(listing).not.toMatch(/compression method:\s+(deflated|shrunk)/)
      expect(listing).toMatch(/compression method:\s+none \(stored\)/)
      expect(listing).toMatch(/file system or operating system of origin:\s+MS-DOS/)
    }
    // Python's zipfile as a second reader: every entry stored, its name flagged UTF-8, mimetype first.
    for (const [dir, name] of [
      [docx.dir, 'a.docx'],
      [odt.dir, 'b.odt'],
      [ods.dir, 'c.ods'],
    ]) {
      const entries = JSON.parse(
        run('python3', [
          '-c',
          'import json,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); z.testzip(); ' +
            'print(json.dumps([[i.filename, i.compress_type, i.flag_bits & 0x800] for i in z.infolist()]))',
          join(dir, name),
        ]),
      ) as Array<[string, number, number]>
      for (const [, method, utf8] of entries) expect([method, utf8]).toEqual([0, 0x800])
      if (name !== 'a.docx') expect(entries[0][0]).toBe('mimetype')
    }
    const content = readFileSync(join(odt.dir, 'x', 'content.xml'), 'utf8')
    expect(content).toContain('three <text:s text:c="2"/>spaces')
    expect(content).toContain('fo:break-before="page"')
    const word = readFileSync(join(docx.dir, 'x', 'word', 'document.xml'), 'utf8')
    expect(word).toContain('<w:pageBreakBefore/>')
    expect(word).toContain('<w:r><w:tab/></w:r>')

    // LibreOffice opens each and prints it.
    const out = tempFolder()
    const files = [join(docx.dir, 'a.docx'), join(odt.dir, 'b.odt'), join(ods.dir, 'c.ods')]
    run('soffice', [
      `-env:UserInstallation=file://${out}/profile`,
      '--headless',
      '--convert-to',
      'pdf',
      '--outdir',
      out,
      ...files,
    ])
    for (const n of ['a', 'b', 'c']) {
      const text = run('pdftotext', [join(out, `${n}.pdf`), '-'])
      expect(text).toContain('ABCDEF & <G>')
      // A spreadsheet's page shows as much of a cell as its column holds.
      if (n !== 'c') expect(text).toContain('Title')
      if (n !== 'c') expect(text).toContain('東京')
    }
  })
})

describe('the built-in conversion', () => {
  let pdf: Uint8Array
  beforeAll(async () => {
    const doc = await PDFDocument.create()
    const regular = await doc.embedFont(StandardFonts.Helvetica)
    const bold = await doc.embedFont(StandardFonts.HelveticaBold)
    const page = doc.addPage([612, 792])
    page.drawText('Annual Report', { x: 72, y: 720, size: 20, font: bold })
    page.drawText('The year brought more infor-', { x: 72, y: 680, size: 11, font: regular })
    page.drawText('mation than any before it.', { x: 72, y: 666, size: 11, font: regular })
    for (const [i, row] of [
      ['Item', 'Count', 'Price'],
      ['Pens', '12', '3.50'],
      ['Ink', '4', '9.00'],
    ].entries())
      row.forEach((cell, j) =>
        page.drawText(cell, { x: 72 + j * 150, y: 600 - i * 16, size: 11, font: regular }),
      )
    doc.addPage([612, 792]).drawText('Second page', { x: 72, y: 700, size: 11, font: regular })
    pdf = await doc.save()
  })

  it('rebuilds headings, joined hyphenation, table rows and page breaks', async () => {
    const m = await buildTextModel(pdf)
    expect(m.bodySize).toBe(11)
    expect(m.paragraphs[0]).toMatchObject({ kind: 'h1' })
    const texts = m.paragraphs.map((p) =>
      p.cells.map((c) => c.map((r) => r.text).join('')).join('\t'),
    )
    expect(texts).toContain('The year brought more information than any before it.')
    expect(texts).toContain('Item\tCount\tPrice')
    expect(m.paragraphs[m.paragraphs.length - 1]).toMatchObject({ pageBreakBefore: true })
  })

  it('writes spreadsheets LibreOffice reads back row by row', async () => {
    const dir = tempFolder()
    writeFileSync(join(dir, 'book.xlsx'), await exportPdfToExcel(pdf))
    writeFileSync(join(dir, 'sheet.ods'), await exportPdfToOpenDocumentSpreadsheet(pdf))
    run('soffice', [
      `-env:UserInstallation=file://${dir}/profile`,
      '--headless',
      '--convert-to',
      'csv',
      '--outdir',
      join(dir, 'csv'),
      join(dir, 'book.xlsx'),
      join(dir, 'sheet.ods'),
    ])
    for (const f of readdirSync(join(dir, 'csv'))) {
      const csv = readFileSync(join(dir, 'csv', f), 'utf8')
      expect(csv).toContain('Item,Count,Price')
      expect(csv).toContain('Pens,12,3.50')
    }
  })
})
