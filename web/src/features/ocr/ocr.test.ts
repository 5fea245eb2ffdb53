import { beforeEach, describe, expect, it, vi } from 'vitest'

const invoke = vi.fn()
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: (...args: unknown[]) => invoke(...args),
}))

import {
  mergeOcrParagraphs,
  ocrPageToAnnotations,
  parseOcrPageSelection,
  shownBoxToRecord,
} from './editable'
import {
  OcrStopped,
  installedLanguages,
  isOcrAvailable,
  listAvailableOcrLanguages,
  ocrPages,
  type OcrPageResult,
  type OcrParagraph,
} from './ocrService'
import { ocrScale } from './pagePicture'

const answer = {
  confidence: 88,
  image_width: 100,
  image_height: 200,
  paragraphs: [
    {
      text: 'a b',
      x0: 1,
      y0: 2,
      x1: 30,
      y1: 12,
      lines: [
        {
          text: 'a b',
          x0: 1,
          y0: 2,
          x1: 30,
          y1: 12,
          words: [
            { text: 'a', x0: 1, y0: 2, x1: 9, y1: 12 },
            { text: 'b', x0: 12, y0: 2, x1: 30, y1: 12 },
          ],
        },
      ],
    },
  ],
}

beforeEach(() => invoke.mockReset())

describe('page selections', () => {
  it.each([
    ['5, 3, 3-4, 9-7, x, 0, 200', 10, [3, 4, 5]],
    ['8-12', 10, [8, 9, 10]],
    ['3x, 1', 5, [1, 3]],
    ['', 5, []],
  ])('%s of %i pages', (text, count, pages) => {
    expect(parseOcrPageSelection(text, count)).toEqual(pages)
  })
})

describe('the engine', () => {
  it('answers false and an empty list for answers that are not what was asked', async () => {
    invoke.mockResolvedValue({ error: 'gone' })
    expect(await isOcrAvailable()).toBe(false)
    expect(await listAvailableOcrLanguages()).toEqual([])
  })

  it('is given only codes it listed', () => {
    expect(installedLanguages(['deu', 'eng', '../../etc/x'], ['eng', 'osd'])).toEqual(['eng'])
    // Without an answer, only the offered codes go.
    expect(installedLanguages(['fra', 'eng+x'], [])).toEqual(['fra'])
  })

  it('tells of a page being recognised only once its picture is in hand', async () => {
    const steps: string[] = []
    invoke.mockImplementation(async () => {
      steps.push('recognition')
      return answer
    })
    await ocrPages(
      async (n) => {
        steps.push(`getting ${n}`)
        return n === 7 ? null : { dataUrl: 'data:image/png;base64,AAAA', width: 100, height: 200 }
      },
      {
        pageNumbers: [5, 7, 9],
        onProgress: (p) => p.phase === 'page' && steps.push(`processing ${p.pageNumber}`),
      },
    )
    expect(steps).toEqual([
      'getting 5',
      'processing 5',
      'recognition',
      'getting 7',
      'getting 9',
      'processing 9',
      'recognition',
    ])
  })

  it('recognises the pages in order, reporting the position in the run, and skips pages without a picture', async () => {
    invoke.mockResolvedValue(answer)
    const reports: Array<[string, number, number]> = []
    const results = await ocrPages(
      async (n) =>
        n === 7 ? null : { dataUrl: 'data:image/png;base64,AAAA', width: 99.6, height: 200.2 },
      {
        pageNumbers: [5, 7, 9],
        languages: ['eng'],
        onProgress: (p) => reports.push([p.phase, p.currentPage, p.totalPages]),
      },
    )
    expect(results.map((r) => r.pageNumber)).toEqual([5, 9])
    expect(results[0].words.map((w) => w.text)).toEqual(['a', 'b'])
    expect(results[0].paragraphs[0].lines[0].words[1]).toBe(results[0].words[1])
    expect(reports).toEqual([
      ['start', 0, 3],
      ['page', 1, 3],
      ['page', 3, 3],
      ['done', 3, 3],
    ])
    const args = invoke.mock.calls[0][1]
    expect(args.width).toBe(100)
    expect(args.height).toBe(200)
    expect(args.imageBase64).toBeInstanceOf(Uint8Array)
  })

  it('stops after the page in hand and answers nothing', async () => {
    invoke.mockResolvedValue(answer)
    let stop = false
    const run = ocrPages(
      async () => {
        stop = true
        return { dataUrl: 'data:image/png;base64,AAAA', width: 100, height: 200 }
      },
      { pageNumbers: [1, 2, 3], shouldStop: () => stop },
    )
    await expect(run).rejects.toBeInstanceOf(OcrStopped)
    expect(invoke).not.toHaveBeenCalled()
  })
})

describe('picture scale', () => {
  it.each([
    ['a page without pictures', 612, 792, 0, 300 / 72],
    ['a scan of 100 dpi', 612, 792, 100 / 72, 2],
    ['a scan of 200 dpi', 612, 792, 200 / 72, 200 / 72],
    ['a scan of 600 dpi', 612, 792, 600 / 72, 300 / 72],
  ])('%s', (_, w, h, native, scale) => {
    expect(ocrScale(w, h, native)).toBeCloseTo(scale, 6)
  })
  it('keeps the longer side of an A0 page at 4200 pixels', () => {
    expect(3370 * ocrScale(2384, 3370, 0)).toBeCloseTo(4200, 6)
  })
})

function paragraph(x0: number, y0: number, x1: number, y1: number, lines: string[]): OcrParagraph {
  const h = (y1 - y0) / lines.length
  return {
    text: lines.join(' '),
    bbox: { x0, y0, x1, y1 },
    lines: lines.map((text, i) => ({
      text,
      bbox: { x0, y0: y0 + i * h, x1, y1: y0 + (i + 1) * h },
      words: [],
    })),
  }
}

describe('editable text', () => {
  it('groups paragraphs standing close and overlapping, and keeps a far column apart', () => {
    const groups = mergeOcrParagraphs(
      [
        paragraph(10, 10, 200, 40, ['one', 'two']),
        paragraph(20, 50, 190, 65, ['three']),
        paragraph(400, 80, 600, 95, ['side']),
      ],
      1.5 * 15,
    )
    expect(groups.map((g) => g.text)).toEqual(['one\ntwo\nthree', 'side'])
    expect(groups[0].bbox).toEqual({ x0: 10, y0: 10, x1: 200, y1: 65 })
    expect(groups[0].lineCount).toBe(3)
  })

  it('sizes text by line height and cuts the cover at the page edge', () => {
    const result: OcrPageResult = {
      pageNumber: 1,
      confidence: 90,
      words: [],
      paragraphs: [paragraph(0, 0, 100, 42, ['a', 'b', 'c'])],
      canvasWidth: 100,
      canvasHeight: 100,
    }
    const [cover, text] = ocrPageToAnnotations(result, { pageNumber: 1, width: 100, height: 100 })
    expect(text.fontSize).toBeCloseTo(10.5)
    expect(cover).toMatchObject({ x: 0, y: 0, width: 100, locked: true, color: '#FFFFFF' })
    expect(text).toMatchObject({ x: 0, y: 0, width: 100, height: 42, content: 'a\nb\nc' })
  })

  it.each([
    [0, { x: 10, y: 20, width: 30, height: 5 }],
    [90, { x: 20, y: 800 - 40, width: 5, height: 30 }],
    [180, { x: 600 - 40, y: 800 - 25, width: 30, height: 5 }],
    [270, { x: 600 - 25, y: 10, width: 5, height: 30 }],
  ])('puts a box of a page shown turned %i° into the unturned frame', (rotation, expected) => {
    const turned = rotation === 90 || rotation === 270
    const size = { pageNumber: 1, width: turned ? 800 : 600, height: turned ? 600 : 800, rotation }
    expect(shownBoxToRecord({ x: 10, y: 20, width: 30, height: 5 }, size)).toEqual(expected)
  })
})
