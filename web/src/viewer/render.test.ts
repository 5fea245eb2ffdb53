import { describe, expect, it } from 'vitest'
import { createCanvas, loadImage } from '@napi-rs/canvas'
import { makePdf } from '../testing/pdfTools'
import { closePdfJs, openPdfJs } from '../pdfjs'
import { renderPagePicture, textItemsOf, type CanvasFactory } from './render'

const nodeCanvas: CanvasFactory = (w, h) => createCanvas(w, h) as never

async function pixels(url: string) {
  const img = await loadImage(Buffer.from(url.split(',')[1], 'base64'))
  const c = createCanvas(img.width, img.height)
  const ctx = c.getContext('2d')
  ctx.drawImage(img, 0, 0)
  return {
    width: img.width,
    height: img.height,
    data: ctx.getImageData(0, 0, img.width, img.height).data,
  }
}

describe('page pictures from a real PDF', () => {
  const bytes = makePdf([
    { width: 612, height: 792, text: 'First page' },
    { width: 2384, height: 3370, text: 'Poster' },
  ])

  it('renders a page at the zoom as a JPEG, with its text items', async () => {
    const pdf = await openPdfJs(bytes)
    try {
      const page = await pdf.getPage(1)
      const picture = await renderPagePicture(page, 1.25, 0, nodeCanvas)
      expect(picture).toMatchObject({ width: 765, height: 990, scale: 1 })
      expect(picture.url.startsWith('data:image/jpeg;base64,')).toBe(true)
      const { data, width } = await pixels(picture.url)
      // White paper, black text near the top-left corner.
      expect(data[(900 * width + 700) * 4]).toBeGreaterThan(245)
      let dark = 0
      for (let y = 40; y < 90; y++)
        for (let x = 40; x < 200; x++) if (data[(y * width + x) * 4] < 100) dark++
      expect(dark).toBeGreaterThan(50)
      const text = textItemsOf((await page.getTextContent()).items)
      expect(text.map((t) => t.str).join('')).toContain('First page')
    } finally {
      await closePdfJs(pdf)
    }
  })

  it('turns the page by the rotation it is given', async () => {
    const pdf = await openPdfJs(bytes)
    try {
      const picture = await renderPagePicture(await pdf.getPage(1), 1, 90, nodeCanvas)
      expect([picture.width, picture.height]).toEqual([792, 612])
    } finally {
      await closePdfJs(pdf)
    }
  })

  it('draws a page larger than the pixel cap at a lower resolution, same proportions', async () => {
    const pdf = await openPdfJs(bytes)
    try {
      const cap = 1_000_000
      const picture = await renderPagePicture(await pdf.getPage(2), 4, 0, nodeCanvas, cap)
      expect(picture.width * picture.height).toBeLessThanOrEqual(cap)
      expect(picture.scale).toBeLessThan(0.1)
      expect(picture.width / picture.height).toBeCloseTo(2384 / 3370, 2)
      const { width, height } = await pixels(picture.url)
      expect([width, height]).toEqual([picture.width, picture.height])
    } finally {
      await closePdfJs(pdf)
    }
  })
})
