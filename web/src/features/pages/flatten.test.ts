import { afterAll, afterEach, describe, expect, it, vi } from 'vitest'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { PDFDocument, PDFForm } from 'pdf-lib'
import { loadPDFDocument, savePDF, type AnnotationRecord, type PageRecord } from '../../document'
import {
  darkShare,
  ghostscriptPdf,
  infoOf,
  makePdf,
  pageAnnotations,
  pdftoppm,
  pdftotext,
  qpdfJson,
  qpdfText,
  removeTempFolders,
  popplerPicture,
  run,
  tempFolder,
} from '../../testing/pdfTools'
import { annotation } from '../../testing/records'
import { overSecret, wordsPdf } from '../../testing/redaction'
import {
  appearanceMatrix,
  flattenedName,
  canvasPixels,
  pictureDpi,
  saveFlattenedPDF,
  setPageRenderer,
} from './flatten'

afterAll(removeTempFolders)
afterEach(() => {
  setPageRenderer(null)
  vi.restoreAllMocks()
})

// pdftoppm as the page renderer in Node; the resolutions it was asked for.
function popplerRenderer() {
  const rendered: number[] = []
  setPageRenderer(async (source, index, dpi) => {
    rendered.push(dpi)
    return popplerPicture(source, index, dpi)
  })
  return rendered
}

async function opened(bytes: Uint8Array, marks: Record<number, AnnotationRecord[]>) {
  const doc = await loadPDFDocument(bytes, 'doc.pdf')
  for (const [n, list] of Object.entries(marks)) doc.pages[Number(n) - 1].annotations = list
  const byPage = new Map(
    doc.pages.filter((p) => p.annotations.length).map((p) => [p.pageNumber, p.annotations]),
  )
  return { pages: doc.pages, byPage }
}

const ownNames = (bytes: Uint8Array) => {
  const json = qpdfJson(bytes)
  return json.pages.flatMap((_, i) =>
    pageAnnotations(json, i).map((a) => `${String(a['/Subtype'])}:${qpdfText(a['/NM']) ?? ''}`),
  )
}

function writeTemp(bytes: Uint8Array): string {
  const path = join(tempFolder(), 'w.pdf')
  writeFileSync(path, bytes)
  return path
}

function differingShare(a: Uint8Array, b: Uint8Array): number {
  const x = pdftoppm(a, 1, 72)
  const y = pdftoppm(b, 1, 72)
  expect([x.width, x.height]).toEqual([y.width, y.height])
  let differ = 0
  for (let i = 0; i < x.pixels.length; i++) if (Math.abs(x.pixels[i] - y.pixels[i]) > 40) differ++
  return differ / x.pixels.length
}

const marks = () => [
  annotation('highlight', { id: 'h', x: 30, y: 30, width: 100, height: 20, color: '#ffff00' }),
  annotation('text', {
    id: 't',
    x: 60,
    y: 120,
    width: 120,
    height: 60,
    content: 'Flattened words stay as text',
    fontSize: 12,
  }),
  annotation('arrow', { id: 'a', x: 200, y: 300, width: 120, height: 60, strokeWidth: 6 }),
  annotation('rectangle', {
    id: 'r',
    x: 50,
    y: 400,
    width: 150,
    height: 80,
    fillStyle: 'solid',
    color: '#3366cc',
  }),
]

describe('Save & Flatten', () => {
  it.each([
    ['report.PDF', 'report_flattened.pdf'],
    ['notes', 'notes_flattened.pdf'],
    ['a.pdf.pdf', 'a.pdf_flattened.pdf'],
  ])('suggests %s → %s', (name, expected) => expect(flattenedName(name)).toBe(expected))

  it('burns the marks in (vector): no own annotation, no records, text kept, renders like the saved file', async () => {
    // A foreign link of the source stays.
    const source = ghostscriptPdf(
      '%!PS\n<< /PageSize [612 792] >> setpagedevice\n' +
        '[ /Rect [300 700 400 720] /Border [0 0 0] /Action << /Subtype /URI /URI (https://example.org) >> /Subtype /Link /ANN pdfmark\n' +
        '/Helvetica findfont 20 scalefont setfont 72 650 moveto (Body text) show showpage\n',
    )
    const { pages, byPage } = await opened(source, { 1: marks() })
    const flat = await saveFlattenedPDF(source, pages, byPage)
    expect(ownNames(flat)).toEqual(['/Link:'])
    expect(qpdfText(infoOf(qpdfJson(flat))['/Keywords']) ?? '').toBe('')
    const text = pdftotext(flat)
    expect(text).toContain('Body text')
    expect(text).toContain('Flattened words')
    const saved = await savePDF(source, pages, byPage)
    expect(differingShare(flat, saved)).toBeLessThan(0.002)
    // Something was drawn: the flattened page differs from the bare source.
    expect(differingShare(flat, source)).toBeGreaterThan(0.01)
  })

  it('leaves no mark for a pinned note or a link, keeps /Rotate, and yields only the given pages', async () => {
    const source = makePdf([
      { width: 612, height: 792, text: 'One' },
      { width: 612, height: 792, text: 'Two' },
    ])
    const doc = await loadPDFDocument(source, 'd.pdf')
    const pages: PageRecord[] = [{ ...doc.pages[1], pageNumber: 1, rotation: 90, annotations: [] }]
    const byPage = new Map([
      [
        1,
        [
          annotation('comment', { id: 'c' }),
          annotation('link', { id: 'l', linkUrl: 'https://x.org' }),
        ],
      ],
    ])
    const flat = await saveFlattenedPDF(source, pages, byPage)
    expect(ownNames(flat)).toEqual([])
    expect(pdftotext(flat).trim()).toBe('Two')
    const json = qpdfJson(flat)
    expect(json.pages).toHaveLength(1)
    const bare = await savePDF(source, pages, new Map())
    expect(differingShare(flat, bare)).toBe(0)
  })

  it('draws form values and sweeps the widgets once the form is flattened', async () => {
    const d = await PDFDocument.create()
    const page = d.addPage([300, 300])
    d.getForm().createTextField('Name').addToPage(page, { x: 20, y: 200, width: 200, height: 30 })
    const source = await d.save()
    const doc = await loadPDFDocument(source, 'form.pdf')
    doc.pages[0].formFields = [
      {
        id: 'f',
        name: 'Name',
        type: 'text',
        value: 'Ada Lovelace',
        pageNumber: 0,
        x: 20,
        y: 70,
        width: 200,
        height: 30,
      },
    ]
    const flat = await saveFlattenedPDF(source, doc.pages, new Map())
    expect(ownNames(flat).filter((n) => n.startsWith('/Widget'))).toEqual([])
    expect(pdftotext(flat)).toContain('Ada Lovelace')
  })

  it('takes the picture route when the form cannot be flattened: one 300 dpi JPEG per page, values shown', async () => {
    const rendered = popplerRenderer()
    vi.spyOn(PDFForm.prototype, 'flatten').mockImplementation(() => {
      throw new Error('broken form')
    })
    const d = await PDFDocument.create()
    const page = d.addPage([200, 100])
    const field = d.getForm().createTextField('Name')
    field.setText('Grace Hopper')
    field.addToPage(page, { x: 10, y: 40, width: 180, height: 30 })
    d.addPage([100, 100])
    const source = await d.save()
    const doc = await loadPDFDocument(source, 'form.pdf')
    doc.pages[0].formFields = [
      {
        id: 'f',
        name: 'Name',
        type: 'text',
        value: 'Grace Hopper',
        pageNumber: 0,
        x: 10,
        y: 30,
        width: 180,
        height: 30,
      },
    ]
    const flat = await saveFlattenedPDF(source, doc.pages, new Map())
    expect(rendered).toEqual([300, 300])
    const list = run('pdfimages', [
      '-list',
      join(tempFolder(), 'x') &&
        (() => {
          const p = join(tempFolder(), 'f.pdf')
          writeFileSync(p, flat)
          return p
        })(),
    ])
    const rows = list.split('\n').slice(2).filter(Boolean)
    expect(rows).toHaveLength(2)
    for (const row of rows) {
      const cols = row.trim().split(/\s+/)
      expect(cols[8]).toBe('jpeg')
      expect([cols[12], cols[13]]).toEqual(['300', '300'])
    }
    const raster = pdftoppm(flat, 1, 72)
    expect(Math.abs(raster.width - 200) + Math.abs(raster.height - 100)).toBeLessThanOrEqual(2)
    expect(raster.pixels.some((p) => p < 100)).toBe(true)
  })

  it('keeps /Rotate 90 and flattens a measurement label with a narrow no-break space', async () => {
    const source = makePdf([{ width: 612, height: 792, text: 'Plan' }])
    const doc = await loadPDFDocument(source, 'plan.pdf')
    const pages: PageRecord[] = [{ ...doc.pages[0], rotation: 90 }]
    const label = annotation('measure', {
      id: 'm',
      points: [
        { x: 100, y: 300 },
        { x: 400, y: 300 },
      ],
      measure: { kind: 'distance', scale: { paper: 1, paperUnit: 'mm', real: 1, realUnit: 'm' } },
      content: '1\u202f234,5 m',
      strokeWidth: 1.5,
    })
    const flat = await saveFlattenedPDF(source, pages, new Map([[1, [label]]]))
    expect(ownNames(flat)).toEqual([])
    expect(run('pdfinfo', [writeTemp(flat)])).toMatch(/Page rot:\s+90/)
    expect(pdftotext(flat).replace(/\s+/g, ' ')).toMatch(/1.234,5 m/)
  })

  it.each([
    [612, 792, 300],
    [14400, 14400, 81],
    [100, 20000, 58],
  ])('renders a %i × %i pt page at %i dpi', (w, h, dpi) => expect(pictureDpi(w, h)).toBe(dpi))

  it.each([
    [(300 * 150) / 72, 625],
    [(299.88 * 150) / 72, 625],
    [(612 * 150) / 72, 1275],
    [1275.4, 1275],
    [0.2, 1],
  ])('gives %d pixels of canvas as %i whole pixels', (length, pixels) =>
    expect(canvasPixels(length)).toBe(pixels),
  )

  it('places an appearance box on its rectangle through its matrix', () => {
    expect(appearanceMatrix([10, 20, 110, 70], [0, 0, 100, 50])).toEqual([1, 0, 0, 1, 10, 20])
    // Turned 90° by its own matrix: the 100 × 50 box stands 50 × 100.
    expect(appearanceMatrix([0, 0, 50, 100], [0, 0, 100, 50], [0, 1, -1, 0, 0, 0])).toEqual([
      1, 0, 0, 1, 50, 0,
    ])
    expect(appearanceMatrix([0, 0, 1, 1], [0, 0, 0, 5])).toBeUndefined()
  })

  describe.each([
    ['vector', false],
    ['picture', true],
  ])('through the %s route', (_, asImage) => {
    const secret = { x: 72, y: 70, width: 120, height: 26 }
    const outside = { x: 300, y: 70, width: 100, height: 26 }

    it('draws each redaction mark as an opaque box of its colour, over the other marks', async () => {
      if (asImage) popplerRenderer()
      const source = wordsPdf(3)
      const doc = await loadPDFDocument(source, 'w.pdf')
      // A solid blue rectangle of the program's under the mark, and a blue one beside it.
      const under = annotation('rectangle', {
        id: 'blue',
        pageNumber: 3,
        ...overSecret,
        width: 340,
        fillStyle: 'solid',
        color: '#3366cc',
      })
      const mark = annotation('redaction', {
        id: 'r',
        pageNumber: 3,
        ...overSecret,
        color: '#000000',
      })
      // Printing page 3 alone: the copy's only page.
      const flat = await saveFlattenedPDF(source, [doc.pages[2]], new Map([[3, [under, mark]]]), {
        asImage,
      })
      const raster = pdftoppm(flat, 1)
      const grey = (box: typeof secret) => {
        let sum = 0
        for (let y = box.y; y < box.y + box.height; y++)
          for (let x = box.x; x < box.x + box.width; x++) sum += raster.pixels[y * raster.width + x]
        return sum / (box.width * box.height)
      }
      expect(darkShare(raster, secret)).toBeGreaterThan(0.97)
      expect(grey(secret)).toBeLessThan(20)
      // Beside the mark the blue rectangle shows (grey about 100).
      expect(grey(outside)).toBeGreaterThan(70)
      expect(ownNames(flat)).toEqual(asImage ? [] : ['/Link:'])
      // Not applied, a mark only covers: the words are still in a vector copy.
      if (!asImage) expect(pdftotext(flat)).toContain('Secret 3')
    })

    it('writes the outline it is given', async () => {
      if (asImage) popplerRenderer()
      const source = wordsPdf(2)
      const doc = await loadPDFDocument(source, 'w.pdf')
      const flat = await saveFlattenedPDF(source, doc.pages, new Map(), {
        asImage,
        outline: [{ id: 'o1', title: 'Renamed', pageNumber: 2, expanded: true, children: [] }],
      })
      const outlines = run('qpdf', ['--json', '--json-key=outlines', writeTemp(flat)])
      expect(outlines).toContain('Renamed')
    })
  })
})
