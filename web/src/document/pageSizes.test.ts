// @vitest-environment node
import { afterAll, describe, expect, it } from 'vitest'
import { closePdfJs, openPdfJs } from '../pdfjs'
import { loadPDFDocument, savePDF } from './index'
import {
  PAGES_READ_ON_OPENING,
  hasProvisionalPages,
  readProvisionalPages,
  settledRotation,
  settlePage,
} from './pageSizes'
import type { PageRecord } from './records'
import { annotation } from '../testing/records'
import { ghostscriptPdf, pdfinfoPages, qpdfRotate, removeTempFolders } from '../testing/pdfTools'

afterAll(removeTempFolders)

const COUNT = PAGES_READ_ON_OPENING + 56

/**
 * A long document whose pages differ: every seventh page is A4 landscape
 * (stored so), the rest US letter; some pages carry their own rotation.
 */
function mixedPdf(): Uint8Array {
  const body = Array.from({ length: COUNT }, (_, i) => {
    const size = (i + 1) % 7 === 0 ? '842 595' : '612 792'
    return `<< /PageSize [${size}] >> setpagedevice 72 300 moveto (Page ${i + 1}) show showpage`
  }).join('\n')
  const made = ghostscriptPdf(`%!PS\n/Helvetica findfont 24 scalefont setfont\n${body}\n`)
  return qpdfRotate(qpdfRotate(made, `+90:${COUNT - 20}-${COUNT - 10}`), `+180:${COUNT}`)
}

/** What pdfinfo says of a page, as a record holds it: size after the rotation, and the rotation. */
function expected(bytes: Uint8Array): Array<[number, number, number]> {
  return pdfinfoPages(bytes).map(([w, h, r]) => (r % 180 ? [h, w, r] : [w, h, r]))
}

const view = (pages: PageRecord[]) =>
  pages.map((p): [number, number, number] => [p.width, p.height, p.rotation])

describe('page sizes read lazily', () => {
  const bytes = mixedPdf()
  const truth = expected(bytes)

  it('opens a long document with page 1 read and the others standing in with its size', async () => {
    const doc = await loadPDFDocument(bytes, 'long.pdf')
    expect(doc.pageCount).toBe(COUNT)
    expect(doc.pages[0]).toMatchObject({ width: 612, height: 792, rotation: 0 })
    expect(doc.pages[0].provisional).toBeUndefined()
    expect(doc.pages.slice(1).every((p) => p.provisional && p.width === 612)).toBe(true)

    // The viewer reads the rest from its pdf.js document, nearest first.
    const pdf = await openPdfJs(bytes)
    try {
      const asked: number[] = []
      const reader = {
        numPages: pdf.numPages,
        getPage: (n: number) => (asked.push(n), pdf.getPage(n)),
      }
      await readProvisionalPages(doc, reader, { from: 60 })
      expect(asked.slice(0, 3)).toEqual([61, 60, 62])
      expect(new Set(asked).size).toBe(COUNT - 1)
    } finally {
      await closePdfJs(pdf)
    }
    expect(hasProvisionalPages(doc)).toBe(false)
    expect(view(doc.pages)).toEqual(truth)
  })

  it('stops when asked to, and when the document gets new bytes', async () => {
    const doc = await loadPDFDocument(bytes, 'long.pdf')
    const pdf = await openPdfJs(bytes)
    try {
      await readProvisionalPages(doc, pdf, { stop: () => true })
      expect(doc.pages.filter((p) => p.provisional)).toHaveLength(COUNT - 1)
      let calls = 0
      const reader = {
        numPages: pdf.numPages,
        getPage: (n: number) => {
          if (++calls === 1) doc.data = new Uint8Array(0)
          return pdf.getPage(n)
        },
      }
      await readProvisionalPages(doc, reader)
      expect(doc.pages.filter((p) => p.provisional)).toHaveLength(COUNT - 1)
    } finally {
      await closePdfJs(pdf)
    }
  })

  it('saves each page with its own size and rotation before any was read, turns made meanwhile added', async () => {
    const doc = await loadPDFDocument(bytes, 'long.pdf')
    const turned = COUNT - 15 // stored turned by 90
    const plain = COUNT - 30
    for (const n of [turned, plain, COUNT]) doc.pages[n - 1].rotation += 90
    // Moved too: the page order is rebuilt, and the sizes travel with each page.
    const order = [...doc.pages].reverse()
    const saved = await savePDF(doc.data, order, new Map())

    const want = truth.map(([w, h, r], i): [number, number, number] => {
      const turn = [turned, plain, COUNT].includes(i + 1) ? 90 : 0
      const rotation = (r + turn) % 360
      const [sw, sh] = r % 180 ? [h, w] : [w, h] // as stored
      return rotation % 180 ? [sh, sw, rotation] : [sw, sh, rotation]
    })
    expect(expected(saved)).toEqual(want.reverse())
  })

  it('keeps a short document read in full on opening', async () => {
    const doc = await loadPDFDocument(
      qpdfRotate(
        ghostscriptPdf(
          '%!PS\n<< /PageSize [300 500] >> setpagedevice showpage << /PageSize [500 300] >> setpagedevice showpage\n',
        ),
        '+90:2',
      ),
      'short.pdf',
    )
    expect(hasProvisionalPages(doc)).toBe(false)
    expect(view(doc.pages)).toEqual([
      [300, 500, 0],
      [300, 500, 90],
    ])
  })

  it.each([
    // own rotation, record's rotation, rotation it was given: settled rotation
    [90, 0, 0, 90],
    [90, 90, 0, 180],
    [270, 270, 180, 0],
    [-90, 0, 0, 270],
    [45, 90, 0, 90],
    [180, 0, 90, 90],
  ])('a page of own rotation %i, turned from %i (given %i), is at %i', (own, now, given, want) => {
    const record = { rotation: now, provisional: { rotation: given } } as PageRecord
    expect(settledRotation(record, own)).toBe(want)
    expect(settledRotation({ rotation: now } as PageRecord, own)).toBe(now)
  })
})

describe('text boxes of an older file', () => {
  it('read upright on the rotation their page has in the file, once that is read', () => {
    const older = annotation('text', { id: 'old' })
    const made = annotation('text', { id: 'new', turn: 0 })
    const shape = annotation('rectangle')
    const page: PageRecord = {
      pageNumber: 2,
      originalPageIndex: 1,
      width: 612,
      height: 792,
      rotation: 90,
      annotations: [older, made, shape],
      formFields: [],
      provisional: { rotation: 0 },
    }
    settlePage(page, { width: 792, height: 612, rotation: 270 })
    expect([older.turn, made.turn, shape.turn]).toEqual([270, 0, undefined])
    expect(page.rotation).toBe(0)
  })
})
