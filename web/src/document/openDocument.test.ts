// @vitest-environment node
import { afterAll, afterEach, describe, expect, it, vi } from 'vitest'
import {
  Arrival,
  loadArrivingDocument,
  loadPDFDocument,
  renderPageToCanvas,
  savePDF,
  setDiagnosticsSink,
} from './index'
import { isOutlineAsRead } from './outlineAsRead'
import { annotation } from '../testing/records'
import { closePdfJs, openPdfJs, type PdfJsDocument } from '../pdfjs'
import {
  darkShare,
  magickPicture,
  mutoolDraw,
  nestedOutlinePdf,
  pagesPdf,
  pdftoppm,
  qpdfJson,
  qpdfRotate,
  qpdfUpdate,
  removeTempFolders,
} from '../testing/pdfTools'

afterAll(removeTempFolders)
afterEach(() => vi.restoreAllMocks())

/** PostScript text of a string, its parentheses and backslashes escaped. */
const ps = (text: string) => `(${text.replace(/[\\()]/g, (c) => `\\${c}`)})`

describe('opening a document', () => {
  it('reads page sizes after the page rotation, and a rotation that is no multiple of 90 as 0', async () => {
    const rotated = qpdfRotate(pagesPdf(2), '+90:1')
    const tilted = qpdfUpdate(rotated, (json) => {
      const page = json.pages[1].object
      const value = json.qpdf[1][`obj:${page}`].value as Record<string, unknown>
      return { [`obj:${page}`]: { value: { ...value, '/Rotate': 45 } } }
    })
    const doc = await loadPDFDocument(tilted, 'rotated.pdf', '/tmp/rotated.pdf')
    expect(doc).toMatchObject({
      name: 'rotated.pdf',
      path: '/tmp/rotated.pdf',
      pageCount: 2,
      currentPage: 1,
      zoom: 1,
      rotation: 0,
      isModified: false,
      isXfa: false,
    })
    expect(doc.data).toBe(tilted)
    expect(
      doc.pages.map((p) => [p.pageNumber, p.originalPageIndex, p.width, p.height, p.rotation]),
    ).toEqual([
      [1, 0, 792, 612, 90],
      [2, 1, 612, 792, 0],
    ])
  })

  it('takes the records of pages that exist and ignores foreign keywords', async () => {
    const records = JSON.stringify({
      '1': [{ id: 'one', type: 'rectangle' }],
      '7': [{ id: 'seven', type: 'rectangle' }],
    })
    const doc = await loadPDFDocument(
      pagesPdf(
        5,
        [612, 792],
        `[ /Keywords ${ps(`Vellumo_Annotations:${records}`)} /DOCINFO pdfmark\n`,
      ),
      'five.pdf',
    )
    expect(doc.pages.map((p) => p.annotations.map((a) => a.id))).toEqual([['one'], [], [], [], []])
    for (const keywords of [` Vellumo_Annotations:${records}`, `vellumo_annotations:${records}`]) {
      const other = await loadPDFDocument(
        pagesPdf(1, [612, 792], `[ /Keywords ${ps(keywords)} /DOCINFO pdfmark\n`),
        'k.pdf',
      )
      expect(other.pages[0].annotations).toEqual([])
    }
  })

  it('opens a document whose stored JSON does not parse, without records', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const doc = await loadPDFDocument(
      pagesPdf(1, [612, 792], `[ /Keywords ${ps('Vellumo_Annotations:{"1":[')} /DOCINFO pdfmark\n`),
      'b.pdf',
    )
    expect(doc.pages[0].annotations).toEqual([])
    expect(warn).toHaveBeenCalledWith(
      'Failed to parse annotations from metadata:',
      expect.anything(),
    )
  })

  it('reads a long closed outline folded, asking pdf.js for each page once', async () => {
    // 3,330 entries over 20 pages, every branch closed.
    const bytes = nestedOutlinePdf([30, 10, 10])
    const probe = await openPdfJs(pagesPdf(1))
    const asked = vi.spyOn(Object.getPrototypeOf(probe) as PdfJsDocument, 'getPageIndex')
    await closePdfJs(probe)
    const doc = await loadPDFDocument(bytes, 'long.pdf')
    expect(asked.mock.calls.length).toBeLessThanOrEqual(20)
    expect(doc.outline).toHaveLength(30)
    expect(doc.outline.every((o) => !o.expanded)).toBe(true)
    const branch = doc.outline[1]
    expect([branch.title, branch.pageNumber]).toEqual(['Item 2', 1 + (111 % 20)])
    expect(branch.children.map((c) => [c.title, c.expanded]).slice(0, 2)).toEqual([
      ['Item 2.1', false],
      ['Item 2.2', false],
    ])
    const leaf = branch.children[0].children[9]
    expect([leaf.title, leaf.pageNumber, leaf.expanded]).toEqual([
      'Item 2.1.10',
      1 + (122 % 20),
      true,
    ])
  })

  it('knows the outline of a document read by ranges as the one of its bytes, once they arrive', async () => {
    const bytes = nestedOutlinePdf([3, 2])
    const arrival = new Arrival(bytes.length, async (begin, end) => bytes.slice(begin, end))
    const doc = await loadArrivingDocument(arrival, 'long.pdf')
    expect(doc.outline).toHaveLength(3)
    arrival.start()
    const arrived = await arrival.ready
    // Saving it unedited keeps the file's own outline, as for any file.
    expect(isOutlineAsRead(doc.outline, arrived)).toBe(true)
    expect(isOutlineAsRead([...doc.outline], arrived)).toBe(false)
    expect(isOutlineAsRead(doc.outline, bytes)).toBe(false)
  })

  it('points outline entries that cannot be resolved to page 1', async () => {
    const doc = await loadPDFDocument(
      pagesPdf(
        3,
        [612, 792],
        '[ /Title (Ghost) /Dest /nowhere /OUT pdfmark\n' +
          '[ /Title (Web) /Action << /Subtype /URI /URI (https://example.org) >> /OUT pdfmark\n' +
          '[ /Title (Three) /Count 1 /Page 3 /View [/XYZ null null null] /OUT pdfmark\n' +
          '[ /Title (Inside) /Page 2 /View [/XYZ null null null] /OUT pdfmark\n',
      ),
      'outline.pdf',
    )
    const shape = doc.outline.map((o) => [
      o.title,
      o.pageNumber,
      o.expanded,
      o.children.map((c) => [c.title, c.pageNumber]),
    ])
    expect(shape).toEqual([
      ['Ghost', 1, true, []],
      ['Web', 1, true, []],
      ['Three', 3, true, [['Inside', 2]]],
    ])
    expect(new Set(doc.outline.map((o) => o.id)).size).toBe(3)
  })

  it('fails for bytes that are not a PDF', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    await expect(loadPDFDocument(new TextEncoder().encode('hello'), 'x.pdf')).rejects.toThrow()
  })

  it('notes the steps of opening for the diagnostics record', async () => {
    const notes: string[] = []
    setDiagnosticsSink((stage, detail) => notes.push(`${stage}: ${detail.replace(/\d+ms/, 'Nms')}`))
    try {
      const bytes = pagesPdf(3)
      await loadPDFDocument(bytes, 'three.pdf')
      expect(notes).toEqual([
        `open: three.pdf, ${bytes.length} bytes`,
        'open/parse: started',
        'open/parse: finished in Nms',
        'open/pages: 3',
        'open/metadata: started',
        'open/metadata: finished in Nms',
        // No annotation records: no pictures of theirs to look for.
        'open/pages-read: started',
        'open/pages-read: finished in Nms',
      ])
    } finally {
      setDiagnosticsSink(null)
    }
  })

  it('renders a page upright as stored when asked for rotation 0', async () => {
    const canvas = await renderPageToCanvas(qpdfRotate(pagesPdf(1, [600, 800]), '+90'), 1, 0.5, 0)
    expect([canvas.width, canvas.height]).toEqual([300, 400])
    const turned = await renderPageToCanvas(pagesPdf(1, [600, 800]), 1, 0.5, 90)
    expect([turned.width, turned.height]).toEqual([400, 300])
  })
})

describe('pictures', () => {
  const asDataUrl = (bytes: Uint8Array, type: string) =>
    `data:${type};base64,${Buffer.from(bytes).toString('base64')}`

  it.each([
    ['GIF', 'gif', 'image/gif'],
    ['WebP', 'webp', 'image/webp'],
    ['PNG', 'png', 'image/png'],
    ['JPEG', 'jpg', 'image/jpeg'],
  ])('a %s picture is kept as it is and drawn on the page', async (_name, format, type) => {
    const picture = magickPicture('xc:#000000', 60, 30, format)
    const doc = await loadPDFDocument(pagesPdf(1), 'p.pdf')
    const record = annotation('stamp', {
      id: `pic-${format}`,
      x: 300,
      y: 400,
      width: 120,
      height: 60,
      imageData: asDataUrl(picture, type),
    })
    doc.pages[0].annotations = [record]
    const saved = await savePDF(doc.data, doc.pages, new Map([[1, [record]]]))
    const back = await loadPDFDocument(saved, 'p2.pdf')
    expect(back.pages[0].annotations[0].imageData).toBe(asDataUrl(picture, type))
    for (const raster of [pdftoppm(saved), mutoolDraw(saved)])
      expect(darkShare(raster, { x: 310, y: 410, width: 100, height: 40 })).toBeGreaterThan(0.9)
  })

  it('opens a record whose picture file is missing without a picture', async () => {
    const records = JSON.stringify({
      '1': [{ id: 'lost', type: 'image', imageAttachment: 'vellumo_img_lost' }],
    })
    const doc = await loadPDFDocument(
      pagesPdf(
        1,
        [612, 792],
        `[ /Keywords ${ps(`Vellumo_Annotations:${records}`)} /DOCINFO pdfmark\n`,
      ),
      'l.pdf',
    )
    const [record] = doc.pages[0].annotations
    expect(record.imageData).toBeUndefined()
    expect('imageAttachment' in record).toBe(false)
  })
})

describe('cropped pages', () => {
  it('places records from the top-left corner of the visible box', async () => {
    const source = pagesPdf(1, [612, 792], '[ /CropBox [100 150 500 700] /PAGE pdfmark\n')
    const doc = await loadPDFDocument(source, 'crop.pdf')
    expect([doc.pages[0].width, doc.pages[0].height]).toEqual([400, 550])
    const box = annotation('rectangle', {
      x: 20,
      y: 30,
      width: 100,
      height: 50,
      fillStyle: 'solid',
      color: '#000000',
    })
    const saved = await savePDF(doc.data, doc.pages, new Map([[1, [box]]]))
    const json = qpdfJson(saved)
    expect(json.pages).toHaveLength(1)
    // pdftoppm shows the crop box; the rectangle sits where the user drew it.
    const raster = pdftoppm(saved)
    expect([raster.width, raster.height]).toEqual([400, 550])
    expect(darkShare(raster, { x: 24, y: 34, width: 92, height: 42 })).toBeGreaterThan(0.95)
    expect(darkShare(raster, { x: 130, y: 30, width: 60, height: 50 })).toBeLessThan(0.05)
  })
})
