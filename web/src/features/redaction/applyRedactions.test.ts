// Applying redaction marks on real files: the marked page becomes a picture
// with black areas and without text or links, the other pages stay as they
// were, the page's rotation and the program's records carry over.
import { afterAll, afterEach, describe, expect, it } from 'vitest'
import { writeFileSync } from 'node:fs'
import { PDFArray, PDFDict, PDFDocument, PDFName, PDFString } from 'pdf-lib'
import { join } from 'node:path'
import { loadPDFDocument, savePDF } from '../../document'
import {
  damagedPdf,
  darkShare,
  pageAnnotations,
  pdfinfoPages,
  pdftoppm,
  pdftotext,
  qpdf,
  qpdfJson,
  qpdfObject,
  catalogOf,
  qpdfRotate,
  removeTempFolders,
  run,
  tempFolder,
} from '../../testing/pdfTools'
import { overSecret, popplerPageBurner, wordsPdf } from '../../testing/redaction'
import { annotation } from '../../testing/records'
import { applyRedactions, burntAreas, setPageBurner, splitRedactionMarks } from './applyRedactions'

afterAll(removeTempFolders)
afterEach(() => setPageBurner(null))

const secretArea = { x: 72, y: 70, width: 120, height: 26 }
const publicArea = { x: 72, y: 170, width: 110, height: 26 }

const images = (bytes: Uint8Array) => {
  const path = join(tempFolder(), 'i.pdf')
  writeFileSync(path, bytes)
  return run('pdfimages', ['-list', path])
    .split('\n')
    .slice(2)
    .filter(Boolean)
    .map((row) => Number(row.trim().split(/\s+/)[0]))
}

describe('applying redaction marks', () => {
  it('burns page 3 of 5 into a picture with a black area; the other pages keep text and links', async () => {
    const burnt: number[] = []
    setPageBurner(popplerPageBurner(burnt))
    const source = qpdfRotate(wordsPdf(5), '90:3')
    const out = await applyRedactions(
      source,
      new Map([
        [3, [annotation('redaction', { ...overSecret, color: '#000000' })]],
        [4, []],
      ]),
    )
    expect(burnt).toEqual([2])
    for (const n of [1, 2, 4, 5])
      expect(pdftotext(out, n).split(/\s+/).filter(Boolean)).toEqual([
        'Secret',
        `${n}`,
        'Public',
        `${n}`,
      ])
    expect(pdftotext(out, 3).trim()).toBe('')
    const json = qpdfJson(out)
    expect([0, 1, 2, 3, 4].map((i) => pageAnnotations(json, i).length)).toEqual([1, 1, 0, 1, 1])
    expect(images(out)).toEqual([3])
    expect(pdfinfoPages(out)[2]).toEqual([612, 792, 90])
    // Unrotated, the black area is where the mark was drawn; the rest is still shown.
    const raster = pdftoppm(qpdfRotate(out, '0'), 3, 72)
    expect(darkShare(raster, secretArea)).toBeGreaterThan(0.95)
    expect(darkShare(raster, publicArea)).toBeGreaterThan(0.05)
    expect(darkShare(raster, publicArea)).toBeLessThan(0.6)
  })

  it('keeps the records of the program on burnt and kept pages, with their pictures', async () => {
    setPageBurner(popplerPageBurner())
    const source = wordsPdf(2)
    const doc = await loadPDFDocument(source, 'w.pdf')
    const png =
      'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=='
    const records = new Map([
      [1, [annotation('highlight', { id: 'h1', pageNumber: 1 })]],
      [2, [annotation('image', { id: 'pic', pageNumber: 2, imageData: png })]],
    ])
    const saved = await savePDF(source, doc.pages, records)
    const out = await applyRedactions(saved, new Map([[2, [annotation('redaction', overSecret)]]]))
    const read = await loadPDFDocument(out, 'w.pdf')
    expect(read.pages.map((p) => p.annotations.map((a) => a.id))).toEqual([['h1'], ['pic']])
    expect(read.pages[1].annotations[0].imageData).toMatch(/^data:image\/png;base64,/)
    expect(pdftotext(out, 2).trim()).toBe('')
  })

  it('answers the input bytes when no page has a mark, and fails on bytes it cannot read', async () => {
    const source = wordsPdf(1)
    expect(await applyRedactions(source, new Map([[1, []]]))).toBe(source)
    setPageBurner(popplerPageBurner())
    await expect(
      applyRedactions(damagedPdf(source), new Map([[1, [annotation('redaction', overSecret)]]])),
    ).rejects.toThrow()
    await expect(
      applyRedactions(source, new Map([[2, [annotation('redaction', overSecret)]]])),
    ).rejects.toThrow('The document has no page 2 (it has 1)')
  })

  it.each([
    [
      'a plain box',
      { x: 10, y: 20, width: 30, height: 40 },
      { x: 9, y: 19, width: 32, height: 42 },
    ],
    [
      'a negative width',
      { x: 40, y: 20, width: -30, height: 40 },
      { x: 9, y: 19, width: 32, height: 42 },
    ],
    [
      'a negative height',
      { x: 10, y: 60, width: 30, height: -40 },
      { x: 9, y: 19, width: 32, height: 42 },
    ],
    [
      'a box at the edge',
      { x: 0, y: 0, width: 5, height: 5 },
      { x: -1, y: -1, width: 7, height: 7 },
    ],
  ])('blackens %s one point beyond it on every side', (_, mark, area) =>
    expect(burntAreas([mark])).toEqual([area]),
  )
})

describe('what the rebuild keeps', () => {
  it('keeps the fields of untouched pages fillable and the page labels', async () => {
    setPageBurner(popplerPageBurner())
    const doc = await PDFDocument.load(wordsPdf(2))
    const field = doc.getForm().createTextField('kept.name')
    field.setText('Ann')
    field.addToPage(doc.getPage(1), { x: 72, y: 300, width: 200, height: 24 })
    const gone = doc.getForm().createTextField('burnt.name')
    gone.addToPage(doc.getPage(0), { x: 72, y: 300, width: 200, height: 24 })
    doc.catalog.set(
      PDFName.of('PageLabels'),
      doc.context.obj({ Nums: [0, doc.context.obj({ S: 'r' })] }),
    )
    const out = await applyRedactions(
      await doc.save(),
      new Map([[1, [annotation('redaction', overSecret)]]]),
    )
    const read = await PDFDocument.load(out)
    expect(
      read
        .getForm()
        .getFields()
        .map((f) => f.getName()),
    ).toEqual(['kept.name'])
    expect(read.getForm().getTextField('kept.name').getText()).toBe('Ann')
    const labels = qpdfObject(qpdfJson(out), catalogOf(qpdfJson(out))['/PageLabels'])
    expect(JSON.stringify(labels)).toContain('/r')
  })
})

describe('attached files of the pages copied', () => {
  it('leaves out files held by a kept page, its annotations and its file attachment annotations', async () => {
    setPageBurner(popplerPageBurner())
    const doc = await PDFDocument.load(wordsPdf(2))
    const context = doc.context
    const spec = (name: string) =>
      context.register(
        context.obj({
          Type: 'Filespec',
          F: PDFString.of(`${name}.txt`),
          Desc: PDFString.of(`The ${name} ledger`),
          EF: { F: context.register(context.stream(`${name} in full`, { Type: 'EmbeddedFile' })) },
        }),
      )
    const kept = doc.getPage(1).node
    kept.set(PDFName.of('AF'), context.obj([spec('Pageheld')]))
    const annots = kept.lookup(PDFName.of('Annots'), PDFArray)
    annots.push(
      context.register(
        context.obj({
          Type: 'Annot',
          Subtype: 'Square',
          Rect: [300, 300, 320, 320],
          AF: [spec('Noteheld')],
        }),
      ),
    )
    annots.push(
      context.register(
        context.obj({
          Type: 'Annot',
          Subtype: 'FileAttachment',
          Rect: [340, 300, 360, 320],
          FS: spec('Pinheld'),
        }),
      ),
    )
    const out = await applyRedactions(
      await doc.save({ useObjectStreams: false }),
      new Map([[1, [annotation('redaction', overSecret)]]]),
    )
    const inflated = Buffer.from(qpdf(out, ['--qdf', '--object-streams=disable'])).toString(
      'latin1',
    )
    for (const name of ['Pageheld', 'Noteheld', 'Pinheld']) expect(inflated).not.toContain(name)
    // The rest of the kept page stays: its text, its link and the square.
    expect(pdftotext(out, 2)).toContain('Secret 2')
    expect(pageAnnotations(qpdfJson(out), 1).map((a) => a['/Subtype'])).toEqual([
      '/Link',
      '/Square',
    ])
  })
})

describe('what a kept page lists but never draws', () => {
  it('leaves out a form the page lists and does not draw; the one it draws stays', async () => {
    setPageBurner(popplerPageBurner())
    const doc = await PDFDocument.load(wordsPdf(2))
    const context = doc.context
    const font = context.obj({ Type: 'Font', Subtype: 'Type1', BaseFont: 'Helvetica' })
    const form = (text: string) =>
      context.register(
        context.stream(`BT /F1 12 Tf 0 0 Td (${text}) Tj ET`, {
          Type: 'XObject',
          Subtype: 'Form',
          BBox: [0, 0, 300, 40],
          Resources: { Font: { F1: font } },
        }),
      )
    const kept = doc.getPage(1)
    const resources = kept.node.lookup(PDFName.of('Resources'), PDFDict)
    resources.set(
      PDFName.of('XObject'),
      context.obj({ Listed: form('Pemberton listed'), Drawn: form('Drawn form') }),
    )
    kept.node.set(
      PDFName.of('Contents'),
      context.obj([
        kept.node.get(PDFName.of('Contents'))!,
        context.register(context.stream('q 1 0 0 1 72 300 cm /Drawn Do Q')),
      ]),
    )
    const out = await applyRedactions(
      await doc.save({ useObjectStreams: false }),
      new Map([[1, [annotation('redaction', overSecret)]]]),
    )
    const inflated = Buffer.from(qpdf(out, ['--qdf', '--object-streams=disable'])).toString(
      'latin1',
    )
    expect(inflated).not.toContain('Pemberton')
    expect(pdftotext(out, 2)).toContain('Drawn form')
    expect(pdftotext(out, 2)).toContain('Secret 2')
  })
})

describe('applying the marks of fields without a widget', () => {
  /**
   * Two pages of words; a form with a top-level field without a widget (the
   * word in its value, default and tooltip) and a group whose value (the
   * word) its kid without a widget inherits, beside a kid with a widget on
   * page 2 and a value of its own.
   */
  const formPdf = async () => {
    const doc = await PDFDocument.load(wordsPdf(2))
    const { context } = doc
    const word = () => PDFString.of('Zanzibar')
    const hidden = context.register(context.obj({ FT: 'Tx', T: PDFString.of('hidden') }))
    const h = context.lookup(hidden, PDFDict)
    h.set(PDFName.of('V'), word())
    h.set(PDFName.of('DV'), word())
    h.set(PDFName.of('TU'), word())
    const group = context.register(context.obj({ FT: 'Tx', T: PDFString.of('group') }))
    context.lookup(group, PDFDict).set(PDFName.of('V'), word())
    const note = context.register(context.obj({ T: PDFString.of('note'), Parent: group }))
    const shown = context.register(
      context.obj({
        Type: 'Annot',
        Subtype: 'Widget',
        T: PDFString.of('shown'),
        V: PDFString.of('Public'),
        Rect: [72, 500, 300, 520],
        Parent: group,
        P: doc.getPage(1).ref,
      }),
    )
    context.lookup(group, PDFDict).set(PDFName.of('Kids'), context.obj([note, shown]))
    doc.getPage(1).node.set(PDFName.of('Annots'), context.obj([shown]))
    doc.catalog.set(PDFName.of('AcroForm'), context.obj({ Fields: [hidden, group] }))
    return doc.save({ useObjectStreams: false })
  }

  it.each([
    ['no page has a mark', new Map()],
    ['page 1 is burnt', new Map([[1, [annotation('redaction', overSecret)]]])],
  ])('removes them with their values wherever the tree holds them: %s', async (_, marks) => {
    setPageBurner(popplerPageBurner([]))
    const source = await formPdf()
    expect(Buffer.from(source).toString('latin1')).toContain('Zanzibar')
    const out = await applyRedactions(source, marks, ['hidden', 'group.note'])
    const inflated = Buffer.from(qpdf(out, ['--qdf', '--object-streams=disable'])).toString(
      'latin1',
    )
    expect(inflated).not.toContain('Zanzibar')
    // The field with a widget stays, with its own value, and page 2 keeps its text.
    const form = (await PDFDocument.load(out)).getForm()
    expect(form.getFields().map((f) => f.getName())).toEqual(['group.shown'])
    expect(form.getTextField('group.shown').getText()).toBe('Public')
    expect(pdftotext(out, 2)).toContain('Secret 2')
    expect(pdfinfoPages(out)).toHaveLength(2)
  })

  it('changes nothing without marks or fields', async () => {
    const source = await formPdf()
    expect(await applyRedactions(source, new Map(), [])).toBe(source)
  })
})

describe('parting the marks from the other records', () => {
  it('counts the marks and leaves out pages without records of a side', async () => {
    const doc = await loadPDFDocument(wordsPdf(3), 'w.pdf')
    doc.pages[0].annotations = [
      annotation('redaction', { id: 'r1' }),
      annotation('text', { id: 't' }),
    ]
    doc.pages[2].annotations = [
      annotation('redaction', { id: 'r3', pageNumber: 3 }),
      annotation('redaction', { id: 'f', pageNumber: 3, fieldName: 'hidden', width: 0, height: 0 }),
    ]
    const split = splitRedactionMarks(doc)
    expect(split.count).toBe(3)
    expect(split.fieldMarks.map((a) => a.id)).toEqual(['f'])
    expect([...split.redactions].map(([n, l]) => [n, l.map((a) => a.id)])).toEqual([
      [1, ['r1']],
      [3, ['r3']],
    ])
    expect([...split.others].map(([n, l]) => [n, l.map((a) => a.id)])).toEqual([[1, ['t']]])
  })
})
