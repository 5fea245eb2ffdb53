// @vitest-environment node
import { afterAll, afterEach, describe, expect, it, vi } from 'vitest'
import { createCanvas } from '@napi-rs/canvas'
import { loadPDFDocument } from '../document'
import { closePdfJs, openPdfJs, takeKeptPdfJs, type PdfJsDocument } from '../pdfjs'
import { nestedOutlinePdf, removeTempFolders } from '../testing/pdfTools'
import { drawAhead, takeDrawnAhead } from './drawnAhead'
import type { CanvasFactory } from './render'

afterAll(removeTempFolders)
afterEach(() => vi.restoreAllMocks())

const nodeCanvas: CanvasFactory = (w, h) => createCanvas(w, h) as never

interface Handler {
  sendWithPromise(action: string, data?: unknown): Promise<unknown>
  sendWithStream(action: string, data?: unknown): unknown
}

/** Every request pdf.js's documents send their worker from now on: its action and page index. */
async function workerRequests(): Promise<string[]> {
  const probe = await openPdfJs(nestedOutlinePdf([1], 1))
  const handler = Object.getPrototypeOf(
    (probe as unknown as { _transport: { messageHandler: Handler } })._transport.messageHandler,
  ) as Handler
  await closePdfJs(probe)
  const asked: string[] = []
  const note = (action: string, data: unknown) => {
    const page = (data as { pageIndex?: number } | undefined)?.pageIndex
    asked.push(page === undefined ? action : `${action} ${page + 1}`)
  }
  const promised = handler.sendWithPromise
  vi.spyOn(handler, 'sendWithPromise').mockImplementation(function (this: Handler, action, data) {
    note(action, data)
    return promised.call(this, action, data)
  })
  const streamed = handler.sendWithStream
  vi.spyOn(handler, 'sendWithStream').mockImplementation(function (this: Handler, action, data) {
    note(action, data)
    return streamed.call(this, action, data)
  })
  return asked
}

describe('page 1 drawn ahead on opening', () => {
  it('asks pdf.js for page 1 drawn before the outline and the other pages', async () => {
    // 20 pages (each read on opening), an outline of 30 entries.
    const bytes = nestedOutlinePdf([30])
    const asked = await workerRequests()
    let drawn: PdfJsDocument | null = null
    const record = await loadPDFDocument(bytes, 'outline.pdf', null, {
      drawFirstPage: (doc) => {
        drawn = doc
        return drawAhead(doc, 1.25, { createCanvas: nodeCanvas })
      },
    })
    expect(drawn).not.toBeNull()
    const drawing = asked.indexOf('GetOperatorList 1')
    expect(drawing).toBeGreaterThan(-1)
    const others = asked.slice(drawing + 1)
    const before = asked.slice(0, drawing)
    // Before the drawing only the parse, the metadata (whether the file keeps
    // annotation records) and page 1 itself.
    expect(
      before.filter(
        (a) =>
          !/^(GetDocRequest|GetMetadata|GetPage 1|GetAnnotations 1|GetOptionalContentConfig)$/.test(
            a,
          ),
      ),
    ).toEqual([])
    expect(others).toEqual(expect.arrayContaining(['GetOutline', 'GetPage 2', 'GetPage 20']))
    // Without annotation records there are no pictures of theirs to look for.
    expect(asked).not.toContain('GetAttachments')

    // The viewer takes the picture for the state it was drawn for, once.
    const doc = takeKeptPdfJs(bytes)!
    expect(doc).toBe(drawn)
    const state = { zoom: 1.25, rotation: 0, pixelRatio: 1, hidden: [] }
    const picture = await takeDrawnAhead(doc, 0, state)
    expect(picture && [picture.width, picture.height]).toEqual([
      Math.floor(612 * 1.25),
      Math.floor(792 * 1.25),
    ])
    expect(await takeDrawnAhead(doc, 0, state)).toBeNull()
    expect(record.pageCount).toBe(20)
    await closePdfJs(doc)
  })

  it('gives nothing to a viewer showing another state, nor for another page', async () => {
    const doc = await openPdfJs(nestedOutlinePdf([1], 2))
    try {
      await drawAhead(doc, 1, { createCanvas: nodeCanvas })
      expect(
        await takeDrawnAhead(doc, 1, { zoom: 1, rotation: 0, pixelRatio: 1, hidden: [] }),
      ).toBeNull()
      expect(
        await takeDrawnAhead(doc, 0, { zoom: 1.5, rotation: 0, pixelRatio: 1, hidden: [] }),
      ).toBeNull()
    } finally {
      await closePdfJs(doc)
    }
  })
})
