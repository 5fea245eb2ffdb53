import { afterAll, afterEach, describe, expect, it } from 'vitest'
import { spawnSync } from 'node:child_process'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { loadPDFDocument, savePDF, type PageRecord } from '../../document'
import {
  catalogOf,
  magickPicture,
  makePdf,
  pageAnnotations,
  pagesPdf,
  qpdfJson,
  qpdfObject,
  qpdfRotate,
  removeTempFolders,
  run,
  tempFolder,
} from '../../testing/pdfTools'
import { magickRedrawer } from '../../testing/pictures'
import { annotation } from '../../testing/records'
import {
  addPagesToDocument,
  CancelledError,
  carryAnnotationsAcrossInsert,
  cropPages,
  cropPDFPages,
  extractPages,
  marginsOnPage,
  mergeFiles,
  shiftRecord,
  splitPDF,
} from './pageOperations'
import { setConversionServices, convertFileToPdf } from './conversion'
import { limitedSize, picturePageSize, imageToPDF, setPictureRedrawer } from './pictures'

afterAll(removeTempFolders)
afterEach(() => {
  setConversionServices(null)
  setPictureRedrawer(null)
})

function file(bytes: Uint8Array, name = 'in.pdf'): string {
  const path = join(tempFolder(), name)
  writeFileSync(path, bytes)
  return path
}

/** pdfinfo -box: MediaBox and CropBox of every page. */
function boxes(bytes: Uint8Array): Array<{ media: number[]; crop: number[] }> {
  const out = run('pdfinfo', ['-box', '-f', '1', '-l', '9999', file(bytes)])
  const pages: Array<{ media: number[]; crop: number[] }> = []
  for (const line of out.split('\n')) {
    const m = /^Page\s+(\d+)\s+(MediaBox|CropBox):\s+(.*)$/.exec(line)
    if (!m) continue
    const n = Number(m[1]) - 1
    pages[n] ??= { media: [], crop: [] }
    const values = m[3].trim().split(/\s+/).map(Number)
    if (m[2] === 'MediaBox') pages[n].media = values
    else pages[n].crop = values
  }
  return pages
}

/** The pages of `inputs` joined by qpdf. */
function qpdfPages(inputs: Array<{ bytes: Uint8Array; range?: string }>): Uint8Array {
  const out = join(tempFolder(), 'qpdf.pdf')
  const args = ['--empty', '--pages']
  for (const input of inputs) args.push(file(input.bytes), ...(input.range ? [input.range] : []))
  run('qpdf', [...args, '--', out])
  return new Uint8Array(readFileSync(out))
}

/** Pixels that differ between two renderings of every page (ImageMagick compare). */
function samePictures(a: Uint8Array, b: Uint8Array): void {
  const count = boxes(a).length
  expect(boxes(b).length).toBe(count)
  for (let page = 1; page <= count; page++) {
    const dir = tempFolder()
    const render = (bytes: Uint8Array, stem: string) => {
      run('pdftoppm', [
        '-r',
        '72',
        '-f',
        String(page),
        '-l',
        String(page),
        '-singlefile',
        '-png',
        file(bytes),
        join(dir, stem),
      ])
      return join(dir, `${stem}.png`)
    }
    // compare writes the count of differing pixels on standard error.
    const diff = spawnSync('compare', ['-metric', 'AE', render(a, 'a'), render(b, 'b'), 'null:'], {
      encoding: 'utf8',
    }).stderr
    expect(diff.trim(), `page ${page}`).toMatch(/^0(\s|$)/)
  }
}

const letter = () =>
  makePdf([
    { width: 612, height: 792, text: 'One' },
    { width: 612, height: 792, text: 'Two' },
    { width: 612, height: 792, text: 'Three' },
  ])
const a5 = () =>
  makePdf([
    { width: 420, height: 595, text: 'Alpha' },
    { width: 595, height: 420, text: 'Beta' },
  ])

/** Page records of bytes as the store holds them, with a highlight on the given pages. */
async function withHighlights(bytes: Uint8Array, pagesWithMarks: number[]): Promise<Uint8Array> {
  const doc = await loadPDFDocument(bytes, 'src.pdf')
  for (const n of pagesWithMarks)
    doc.pages[n - 1].annotations = [
      annotation('highlight', { id: `hl-${n}`, pageNumber: n, x: 30 + n, y: 40 }),
    ]
  const byPage = new Map(
    doc.pages.filter((p) => p.annotations.length).map((p) => [p.pageNumber, p.annotations]),
  )
  return savePDF(doc.data, doc.pages, byPage)
}

async function recordsByPage(bytes: Uint8Array): Promise<Record<number, string[]>> {
  const doc = await loadPDFDocument(bytes, 'out.pdf')
  const out: Record<number, string[]> = {}
  for (const p of doc.pages)
    if (p.annotations.length) out[p.pageNumber] = p.annotations.map((a) => a.id)
  return out
}

describe('merging, inserting, splitting and extracting beside qpdf', () => {
  it('merges like qpdf --empty --pages: page count, boxes and pictures', async () => {
    const one = letter()
    const two = a5()
    const merged = await mergeFiles([
      { name: 'a.pdf', data: one, type: 'pdf' },
      { name: 'b.pdf', data: two, type: 'pdf' },
    ])
    const reference = qpdfPages([{ bytes: one }, { bytes: two }])
    expect(boxes(merged)).toEqual(boxes(reference))
    samePictures(merged, reference)
  })

  it('splits and extracts like qpdf page ranges', async () => {
    const doc = makePdf(
      [1, 2, 3, 4, 5].map((n) => ({ width: 300 + n * 10, height: 400, text: `P${n}` })),
    )
    const [first, second] = await splitPDF(doc, [
      { start: 1, end: 2 },
      { start: 3, end: 5 },
    ])
    expect(boxes(first)).toEqual(boxes(qpdfPages([{ bytes: doc, range: '1-2' }])))
    samePictures(second, qpdfPages([{ bytes: doc, range: '3-5' }]))
    const picked = await extractPages(doc, [3, 1, 3])
    samePictures(picked, qpdfPages([{ bytes: doc, range: '3,1,3' }]))
  })

  it.each([
    ['a range past the last page', [{ start: 2, end: 6 }]],
    ['a range of page 0', [{ start: 0, end: 1 }]],
    ['From after To', [{ start: 4, end: 2 }]],
  ])('refuses %s', async (_, ranges) => {
    await expect(
      splitPDF(makePdf([1, 2, 3, 4, 5].map(() => ({ width: 200, height: 200 }))), ranges),
    ).rejects.toThrow()
  })

  it.each([
    [1, ['One', 'x1', 'x2', 'Two', 'Three']],
    [-5, ['x1', 'x2', 'One', 'Two', 'Three']],
    [99, ['One', 'Two', 'Three', 'x1', 'x2']],
    [undefined, ['One', 'Two', 'Three', 'x1', 'x2']],
  ])('inserts at position %s', async (position, order) => {
    const extra = makePdf([
      { width: 612, height: 792, text: 'x1' },
      { width: 612, height: 792, text: 'x2' },
    ])
    const out = await addPagesToDocument(
      letter(),
      [{ name: 'x.pdf', data: extra, type: 'pdf' }],
      position,
    )
    const text = run('pdftotext', [file(out), '-'])
      .split('\f')
      .map((t) => t.trim())
      .filter(Boolean)
    expect(text).toEqual(order)
  })

  it('carries the stored records of merged files to their new pages, and they survive a save', async () => {
    const a = await withHighlights(letter(), [2])
    const b = await withHighlights(a5(), [1])
    // The same file twice: the second copy's records get ids of their own.
    const merged = await mergeFiles([
      { name: 'a.pdf', data: a, type: 'pdf' },
      { name: 'b.pdf', data: b, type: 'pdf' },
      { name: 'b.pdf', data: b, type: 'pdf' },
    ])
    const records = await recordsByPage(merged)
    expect(Object.keys(records).map(Number)).toEqual([2, 4, 6])
    expect(records[2]).toEqual(['hl-2'])
    expect(records[4]).toEqual(['hl-1'])
    expect(records[6][0]).not.toBe('hl-1')

    // Saved and reopened, every highlight is still there as an annotation and a record.
    const doc = await loadPDFDocument(merged, 'merged.pdf')
    const resaved = await savePDF(
      merged,
      doc.pages,
      new Map(
        doc.pages.filter((p) => p.annotations.length).map((p) => [p.pageNumber, p.annotations]),
      ),
    )
    const json = qpdfJson(resaved)
    for (const index of [1, 3, 5]) {
      const names = pageAnnotations(json, index).map((a) => String(a['/NM'] ?? ''))
      expect(
        names.some((n) => n.includes('vellumo-')),
        `page ${index + 1}`,
      ).toBe(true)
    }
    expect(await recordsByPage(resaved)).toEqual(records)
  })

  it('brings the inserted file’s bookmarks, nested, to its pages where they were inserted, after the document’s own', async () => {
    const doc = pagesPdf(3, [612, 792], '[ /Title (Own) /Page 2 /OUT pdfmark\n')
    const extra = pagesPdf(
      2,
      [420, 595],
      '[ /Title (Part) /Count 2 /Page 1 /OUT pdfmark\n' +
        '[ /Title (Start) /Page 1 /View [/XYZ 0 500 0] /OUT pdfmark\n' +
        '[ /Title (End) /Page 2 /OUT pdfmark\n' +
        '[ /Title (Appendix) /Page 2 /OUT pdfmark\n',
    )
    const out = await addPagesToDocument(doc, [{ name: 'x.pdf', data: extra, type: 'pdf' }], 1)
    const outline = (items: ReturnType<typeof qpdfJson>['outlines']): unknown[] =>
      items.map((o) => [
        o.title,
        o.destpageposfrom1,
        ...(o.kids.length ? [outline(o.kids as never)] : []),
      ])
    expect(outline(qpdfJson(out).outlines)).toEqual([
      // The document's own bookmark follows its page past the insertion.
      ['Own', 4],
      [
        'Part',
        2,
        [
          ['Start', 2],
          ['End', 3],
        ],
      ],
      ['Appendix', 3],
    ])
    const reopened = await loadPDFDocument(out, 'o.pdf')
    expect(reopened.outline.map((o) => o.title)).toEqual(['Own', 'Part', 'Appendix'])
  })

  it('moves the document’s own records and takes those of inserted files', async () => {
    const doc = await withHighlights(letter(), [1, 2, 3])
    const extra = await withHighlights(a5(), [2])
    const out = await addPagesToDocument(doc, [{ name: 'x.pdf', data: extra, type: 'pdf' }], 1)
    const records = await recordsByPage(out)
    expect(Object.keys(records).map(Number)).toEqual([1, 3, 4, 5])
    expect([records[1], records[4], records[5]]).toEqual([['hl-1'], ['hl-2'], ['hl-3']])
    // The inserted file's own hl-2 keeps apart from the document's.
    expect(records[3]).toHaveLength(1)
    expect(records[3][0]).not.toBe('hl-2')
  })

  it('splits and extracts with the records of their pages', async () => {
    const doc = await withHighlights(letter(), [1, 3])
    const [head, tail] = await splitPDF(doc, [
      { start: 1, end: 2 },
      { start: 3, end: 3 },
    ])
    expect(await recordsByPage(head)).toEqual({ 1: ['hl-1'] })
    expect(await recordsByPage(tail)).toEqual({ 1: ['hl-3'] })
    const picked = await extractPages(doc, [3, 2, 3])
    const records = await recordsByPage(picked)
    expect(Object.keys(records).map(Number)).toEqual([1, 3])
    expect(records[1]).toEqual(['hl-3'])
    expect(records[3][0]).not.toBe('hl-3')
  })

  it('stops before the next file when cancelled and reports progress per file', async () => {
    const controller = new AbortController()
    const seen: string[] = []
    const work = mergeFiles(
      [letter(), a5(), letter()].map((data, i) => ({ name: `${i}.pdf`, data, type: 'pdf' })),
      {
        signal: controller.signal,
        onProgress: (done, total) => {
          seen.push(`${done}/${total}`)
          if (done === 1) controller.abort()
        },
      },
    )
    await expect(work).rejects.toBeInstanceOf(CancelledError)
    expect(seen).toEqual(['1/3'])
  })

  it('registers the form fields of both merged files, same names side by side', async () => {
    const form = async () => {
      const { PDFDocument } = await import('pdf-lib')
      const d = await PDFDocument.create()
      const page = d.addPage([300, 300])
      d.getForm().createTextField('Name').addToPage(page, { x: 10, y: 10, width: 100, height: 20 })
      return d.save()
    }
    const merged = await mergeFiles([
      { name: 'a.pdf', data: await form(), type: 'pdf' },
      { name: 'b.pdf', data: await form(), type: 'pdf' },
    ])
    const json = qpdfJson(merged)
    const acroForm = qpdfObject(json, catalogOf(json)['/AcroForm'])
    expect((acroForm['/Fields'] as unknown[]).length).toBe(2)
  })
})

describe('cropping', () => {
  it.each([
    ['[0 0 612 792], no CropBox', [0, 0, 612, 792], null, 0, [10, 20, 582, 752]],
    ['a non-zero origin', [100, 100, 712, 892], null, 0, [110, 120, 682, 852]],
    ['an existing CropBox', [0, 0, 612, 792], [10, 20, 582, 752], 0, [20, 40, 552, 712]],
    // Shown turned 90°: shown left/bottom/right/top are the page's bottom/right/top/left.
    ['a page with /Rotate 90', [0, 0, 612, 792], null, 90, [40, 10, 592, 762]],
    ['a page with /Rotate 180', [0, 0, 612, 792], null, 180, [30, 40, 602, 772]],
    ['a page with /Rotate 270', [0, 0, 612, 792], null, 270, [20, 30, 572, 782]],
  ])(
    'crops %s by left 10, bottom 20, right 30, top 40',
    async (_, media, crop, rotate, expected) => {
      let bytes = makePdf([{ width: 612, height: 792 }])
      const { PDFDocument } = await import('pdf-lib')
      const d = await PDFDocument.load(bytes)
      d.getPage(0).setMediaBox(media[0], media[1], media[2] - media[0], media[3] - media[1])
      if (crop) d.getPage(0).setCropBox(crop[0], crop[1], crop[2] - crop[0], crop[3] - crop[1])
      bytes = await d.save()
      if (rotate) bytes = qpdfRotate(bytes, `+${rotate}`)
      const out = await cropPDFPages(bytes, [1], { left: 10, bottom: 20, right: 30, top: 40 })
      expect(boxes(out)[0].crop).toEqual(expected)
    },
  )

  it.each([
    ['a CropBox inherited from the page tree', [50, 50, 562, 742], 'tree', [60, 70, 532, 702]],
    ['a CropBox wider than the MediaBox', [-50, -50, 700, 900], 'page', [10, 20, 582, 752]],
    [
      'an inherited CropBox wider than the MediaBox',
      [-50, 60, 700, 900],
      'tree',
      [10, 80, 582, 752],
    ],
  ] as const)('crops from the visible box for %s', async (_, crop, where, expected) => {
    const { PDFDocument, PDFName } = await import('pdf-lib')
    const d = await PDFDocument.load(makePdf([{ width: 612, height: 792 }]))
    const box = d.context.obj([...crop])
    if (where === 'tree') d.catalog.Pages().set(PDFName.of('CropBox'), box)
    else d.getPage(0).node.set(PDFName.of('CropBox'), box)
    const bytes = await d.save()
    const out = await cropPDFPages(bytes, [1], { left: 10, bottom: 20, right: 30, top: 40 })
    const [page] = boxes(out)
    expect(page.media).toEqual([0, 0, 612, 792])
    expect(page.crop).toEqual(expected)
  })

  it('clamps margins larger than the page so the box keeps a positive size', async () => {
    const out = await cropPDFPages(makePdf([{ width: 200, height: 100 }]), [1], {
      left: 300,
      right: 100,
      bottom: -50,
      top: 500,
    })
    const [x0, y0, x1, y1] = boxes(out)[0].crop
    expect(x1 - x0).toBeGreaterThan(0)
    expect(y1 - y0).toBeGreaterThan(0)
    expect(y0).toBe(0) // a negative margin counts as none
  })

  it('skips page numbers outside the document and still answers saved bytes', async () => {
    const bytes = makePdf([1, 2, 3, 4, 5].map(() => ({ width: 612, height: 792 })))
    const out = await cropPDFPages(bytes, [7], { left: 10, bottom: 10, right: 10, top: 10 })
    expect(boxes(out).map((b) => b.crop)).toEqual(boxes(bytes).map((b) => b.crop))
  })

  it('keeps a highlight over its word after the crop (pdftotext -bbox)', async () => {
    const source = makePdf([{ width: 612, height: 792, text: 'Target' }])
    // The word's box as poppler reads it, in page view space (top-left origin).
    const bbox = (bytes: Uint8Array) => {
      const html = run('pdftotext', ['-bbox', '-cropbox', file(bytes), '-'])
      const m = /xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">Target/.exec(
        html,
      )
      if (!m) throw new Error(html)
      return m.slice(1).map(Number)
    }
    const [x0, y0, x1, y1] = bbox(source)
    const record = annotation('highlight', { x: x0, y: y0, width: x1 - x0, height: y1 - y0 })
    const { bytes, shifts } = await cropPages(source, [1], {
      left: 20,
      bottom: 30,
      right: 40,
      top: 12,
    })
    const moved = shiftRecord(record, shifts.get(1)!)
    const [a0, b0, a1, b1] = bbox(bytes) // measured from the crop box's corner
    expect(moved.x).toBeCloseTo(a0, 0)
    expect(moved.y).toBeCloseTo(b0, 0)
    expect(moved.x + moved.width).toBeCloseTo(a1, 0)
    expect(moved.y + moved.height).toBeCloseTo(b1, 0)
  })

  it('maps shown margins to the page’s sides for every rotation', () => {
    const shown = { left: 1, bottom: 2, right: 3, top: 4 }
    expect(marginsOnPage(shown, 0)).toEqual(shown)
    expect(marginsOnPage(shown, 90)).toEqual({ left: 4, bottom: 1, right: 2, top: 3 })
    expect(marginsOnPage(shown, 180)).toEqual({ left: 3, bottom: 4, right: 1, top: 2 })
    expect(marginsOnPage(shown, -90)).toEqual({ left: 2, bottom: 3, right: 4, top: 1 })
  })
})

describe('carrying annotations across an insertion', () => {
  const pages = (n: number): PageRecord[] =>
    Array.from({ length: n }, (_, i) => ({
      pageNumber: i + 1,
      originalPageIndex: i,
      width: 612,
      height: 792,
      rotation: 0,
      annotations: [],
      formFields: [],
    }))

  it('moves the pages after the position and leaves inserted pages bare', () => {
    const old = pages(3)
    old.forEach(
      (p) =>
        (p.annotations = [
          annotation('highlight', { id: `a${p.pageNumber}`, pageNumber: p.pageNumber }),
        ]),
    )
    const next = pages(5)
    carryAnnotationsAcrossInsert(old, next, 1, 2)
    expect(next.map((p) => p.annotations.map((a) => `${a.id}@${a.pageNumber}`))).toEqual([
      ['a1@1'],
      [],
      [],
      ['a2@4'],
      ['a3@5'],
    ])
  })
})

describe('pictures and files into PDF', () => {
  it.each([
    [3000, 1500, 2000, { width: 2000, height: 1000 }],
    [600, 400, 2000, { width: 600, height: 400 }],
    [1, 5000, 2000, { width: 1, height: 2000 }],
  ])('limits %i × %i to %i pixels', (w, h, limit, expected) => {
    expect(limitedSize(w, h, limit)).toEqual(expected)
  })

  it.each([
    [2000, 1000, { width: 1440, height: 720 }],
    [600, 400, { width: 600, height: 400 }],
  ])('gives a %i × %i picture a page of', (w, h, expected) => {
    expect(picturePageSize(w, h)).toEqual(expected)
  })

  it('makes a one-page PDF from a redrawn picture (ImageMagick as the decoder)', async () => {
    setPictureRedrawer(magickRedrawer)
    const pdf = await imageToPDF(magickPicture('xc:red', 3000, 1500, 'jpg'))
    expect(boxes(pdf)[0].media).toEqual([0, 0, 1440, 720])
    expect(run('pdfimages', ['-list', file(pdf)])).toMatch(/\s2000\s+1000\s/)
  })

  it.each([
    ['notes.TXT', true, 'builtin'],
    ['report.docx', true, 'office'],
    ['report.docx', false, 'builtin'],
    ['report.docx', 'fails', 'builtin'],
    ['slides.odt', true, 'office'],
  ])('routes %s (office converter %s) to the %s converter', async (name, office, expected) => {
    const used: string[] = []
    setConversionServices({
      converterAvailable: async () => office !== false,
      convertWithOffice: async () => {
        if (office === 'fails') throw new Error('soffice crashed')
        used.push('office')
        return new Uint8Array([1])
      },
      builtin: async () => ({
        canConvertBuiltin: () => true,
        convertBuiltinToPdf: async () => {
          used.push('builtin')
          return new Uint8Array([2])
        },
      }),
    })
    await convertFileToPdf(new Uint8Array(), name)
    expect(used).toEqual([expected])
  })

  it('names the extension when no converter can take the file', async () => {
    setConversionServices({ converterAvailable: async () => false })
    await expect(convertFileToPdf(new Uint8Array(), 'slides.pptx')).rejects.toThrow(
      'No converter available for .pptx files. Install Microsoft Office (Windows) or LibreOffice to convert this file type.',
    )
  })
})
