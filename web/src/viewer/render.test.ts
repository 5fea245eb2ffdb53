import { describe, expect, it, vi } from 'vitest'
import { PDFParser } from 'pdf-lib'
import { createCanvas } from '@napi-rs/canvas'
import { ghostscriptPdf, makePdf } from '../testing/pdfTools'
import { closePdfJs, openPdfJs } from '../pdfjs'
import { ownAnnotationIdsOf, savePDF } from '../document'
import { ownAnnotationsOfBytes } from '../document/standardAnnotations'
import type { PageRecord } from '../document/records'
import { annotation } from '../testing/records'
import {
  paintRecordsOver,
  releasePicture,
  renderPagePicture,
  type CanvasFactory,
  type PagePicture,
} from './render'
import { textItemsOf } from './viewCache'

const nodeCanvas: CanvasFactory = (w, h) => createCanvas(w, h) as never

function pixels(picture: PagePicture) {
  const ctx = picture.canvas.getContext('2d') as CanvasRenderingContext2D
  return { width: picture.width, data: ctx.getImageData(0, 0, picture.width, picture.height).data }
}

/** The red, green and blue of the pixel at (x, y). */
function rgb(picture: PagePicture, x: number, y: number): number[] {
  const { width, data } = pixels(picture)
  const i = (Math.round(y) * width + Math.round(x)) * 4
  return [data[i], data[i + 1], data[i + 2]]
}

describe('page pictures from a real PDF', () => {
  const bytes = makePdf([
    { width: 612, height: 792, text: 'First page' },
    { width: 2384, height: 3370, text: 'Poster' },
  ])

  it('renders a page at the zoom onto a canvas that is kept, with its text items', async () => {
    const pdf = await openPdfJs(bytes)
    try {
      const page = await pdf.getPage(1)
      const picture = await renderPagePicture(page, 1.25, 0, { createCanvas: nodeCanvas })
      expect(picture).toMatchObject({ width: 765, height: 990, scale: 1 })
      expect([picture.canvas.width, picture.canvas.height]).toEqual([765, 990])
      const { data, width } = pixels(picture)
      // White paper, black text near the top-left corner.
      expect(data[(900 * width + 700) * 4]).toBeGreaterThan(245)
      let dark = 0
      for (let y = 40; y < 90; y++)
        for (let x = 40; x < 200; x++) if (data[(y * width + x) * 4] < 100) dark++
      expect(dark).toBeGreaterThan(50)
      const text = textItemsOf((await page.getTextContent()).items)
      expect(text.map((t) => t.str).join('')).toContain('First page')
      releasePicture(picture)
      expect([picture.canvas.width, picture.canvas.height]).toEqual([0, 0])
    } finally {
      await closePdfJs(pdf)
    }
  })

  it.each([
    ['turned by the rotation it is given', 90, 1, [792, 612, 1]],
    ['at the screen pixel ratio of a high-density screen', 0, 2, [1224, 1584, 2]],
  ])('a page is drawn %s', async (_case, rotation, pixelRatio, expected) => {
    const pdf = await openPdfJs(bytes)
    try {
      const picture = await renderPagePicture(await pdf.getPage(1), 1, rotation, {
        createCanvas: nodeCanvas,
        pixelRatio,
      })
      expect([picture.width, picture.height, picture.scale]).toEqual(expected)
    } finally {
      await closePdfJs(pdf)
    }
  })

  it('draws a page larger than the pixel cap at a lower resolution, same proportions', async () => {
    const pdf = await openPdfJs(bytes)
    try {
      const cap = 1_000_000
      const picture = await renderPagePicture(await pdf.getPage(2), 4, 0, {
        createCanvas: nodeCanvas,
        maxPixels: cap,
        pixelRatio: 2,
      })
      expect(picture.width * picture.height).toBeLessThanOrEqual(cap)
      expect(picture.scale).toBeLessThan(0.1)
      expect(picture.width / picture.height).toBeCloseTo(2384 / 3370, 2)
    } finally {
      await closePdfJs(pdf)
    }
  })

  it('draws a page to the end without animation frames when asked to, the same picture', async () => {
    // A window whose frames never come: pdf.js goes on only on frames in a window.
    const pdf = await openPdfJs(bytes)
    vi.stubGlobal('window', { requestAnimationFrame: () => 0, cancelAnimationFrame: () => {} })
    try {
      const page = await pdf.getPage(1)
      const framed = renderPagePicture(page, 1, 0, { createCanvas: nodeCanvas })
      const waited = await Promise.race([
        framed.then(() => false),
        new Promise<boolean>((r) => setTimeout(() => r(true), 300)),
      ])
      expect(waited).toBe(true)
      const picture = await renderPagePicture(page, 1, 0, {
        createCanvas: nodeCanvas,
        immediate: true,
      })
      vi.unstubAllGlobals()
      const reference = await renderPagePicture(page, 1, 0, { createCanvas: nodeCanvas })
      expect(Buffer.from(pixels(picture).data).equals(Buffer.from(pixels(reference).data))).toBe(
        true,
      )
    } finally {
      vi.unstubAllGlobals()
      await closePdfJs(pdf)
    }
  })
})

describe("the file's own annotations", () => {
  // Two filled squares: a reader's own (red, left) and one the program wrote
  // for its record 3f2a (named vellumo-3f2a, blue, right), which its own
  // layers draw from the record.
  const square = (x: number, colour: string, name: string) =>
    `[ /Rect [${x} 600 ${x + 100} 700] /Subtype /Square /C [${colour}] /IC [${colour}] ` +
    `/Border [0 0 2] /NM (${name}) /ANN pdfmark`
  const bytes = ghostscriptPdf(
    `<< /PageSize [612 792] >> setpagedevice ${square(100, '1 0 0', 'reader-note')} ` +
      `${square(400, '0 0 1', 'vellumo-3f2a')} showpage`,
  )

  it('are painted from their appearance, except the ones the program draws itself', async () => {
    const pdf = await openPdfJs(bytes)
    try {
      const page = await pdf.getPage(1)
      const annotations = await page.getAnnotations()
      expect(annotations).toHaveLength(2)
      const own = await ownAnnotationIdsOf(bytes, new Map([[0, ['3f2a']]]))
      const ids = own.get(0) ?? []
      expect(ids).toHaveLength(1)
      expect(annotations.map((a: { id: string }) => a.id)).toContain(ids[0])
      // Without its record the program's annotation is the file's to show.
      expect(await ownAnnotationIdsOf(bytes, new Map([[0, ['other']]]))).toEqual(new Map())
      const picture = await renderPagePicture(page, 1, 0, {
        createCanvas: nodeCanvas,
        hidden: { storage: pdf.annotationStorage, ids },
      })
      // Page space y 650 is 142 from the top of a 792-point page.
      const [r, g, b] = rgb(picture, 150, 142)
      expect(r).toBeGreaterThan(200)
      expect(g + b).toBeLessThan(100)
      expect(rgb(picture, 450, 142)).toEqual([255, 255, 255])
    } finally {
      await closePdfJs(pdf)
    }
  })

  it("are read once per bytes, an opening's early read serving the viewer and the thumbnails", async () => {
    // Every parse of a file by pdf-lib starts with a parser for its bytes.
    const load = vi.spyOn(PDFParser, 'forBytesWithOptions')
    try {
      const copy = bytes.slice()
      void ownAnnotationsOfBytes(copy).catch(() => {})
      const [viewer, thumbnails] = await Promise.all([
        ownAnnotationIdsOf(copy, new Map([[0, ['3f2a']]])),
        ownAnnotationIdsOf(copy, new Map([[0, ['3f2a', 'other']]])),
      ])
      expect(viewer).toEqual(thumbnails)
      expect(viewer.get(0)).toHaveLength(1)
      expect(load).toHaveBeenCalledTimes(1)
      // Other bytes are read for themselves.
      expect(await ownAnnotationIdsOf(bytes.slice(), new Map([[0, ['3f2a']]]))).toEqual(viewer)
      expect(load).toHaveBeenCalledTimes(2)
    } finally {
      load.mockRestore()
    }
  })
})

describe('annotation records drawn over a page picture', () => {
  const bytes = makePdf([{ width: 612, height: 792, text: 'First page' }])
  const record = annotation('rectangle', {
    id: 'box',
    x: 100,
    y: 300,
    width: 160,
    height: 60,
    color: '#ff0000',
    fillStyle: 'solid',
  })

  /** A white picture of page 1 of `pdf` turned by `rotation` (its own rotation when absent). */
  async function pictureOf(pdf: Uint8Array, rotation?: number) {
    const doc = await openPdfJs(pdf)
    try {
      const page = await doc.getPage(1)
      const turn = rotation ?? page.rotate
      const picture = await renderPagePicture(page, 1, turn, { createCanvas: nodeCanvas })
      return { picture, view: page.view, turn }
    } finally {
      await closePdfJs(doc)
    }
  }

  it.each([0, 90, 270])(
    'a page turned %i° shows its records where the saved file shows them',
    async (rotation) => {
      const page: PageRecord = {
        pageNumber: 1,
        originalPageIndex: 0,
        width: 612,
        height: 792,
        rotation,
        annotations: [record],
        formFields: [],
      }
      const saved = await pictureOf(await savePDF(bytes, [page], new Map([[1, [record]]])))
      const drawn = await pictureOf(bytes, rotation)
      await paintRecordsOver(
        drawn.picture.canvas as unknown as HTMLCanvasElement,
        drawn.view,
        1,
        rotation,
        page,
        [record],
      )
      const a = pixels(saved.picture)
      const b = pixels(drawn.picture)
      expect([drawn.picture.width, drawn.picture.height]).toEqual([
        saved.picture.width,
        saved.picture.height,
      ])
      let red = 0
      let differ = 0
      for (let i = 0; i < b.data.length; i += 4) {
        if (b.data[i] > 200 && b.data[i + 1] < 60 && b.data[i + 2] < 60) red++
        if (Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) > 60) differ++
      }
      // The box is drawn (nearly 160 × 60 points), where the saved file has it, and the page under it kept.
      expect(red).toBeGreaterThan(9000)
      expect(differ).toBeLessThan(400)
      expect(rgb(drawn.picture, 5, 5)).toEqual([255, 255, 255])
      releasePicture(saved.picture)
      releasePicture(drawn.picture)
    },
  )
})
