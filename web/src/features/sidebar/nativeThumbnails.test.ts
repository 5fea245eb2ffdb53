import { describe, expect, it, vi } from 'vitest'
import type { PDFDocumentProxy } from '../../pdfjs'
import type { DrawnThumbnail } from '../../ipc/commands'
import {
  BATCH_PAGES,
  FIRST_BATCH_PAGES,
  GATHER_MS,
  NativeThumbnails,
  type ThumbnailIpc,
} from './nativeThumbnails'
import { routedDraw, thumbnailRoute, type DrawPage, type PageMarks } from './thumbnails'

/** Past the time asks are gathered in. */
const settle = () => new Promise((r) => setTimeout(r, GATHER_MS + 5))

/** A back end that draws every page asked, or answers as `answer` says. */
function backEnd(answer?: (pages: number[]) => Promise<DrawnThumbnail[]>) {
  const asked: number[][] = []
  const opened: unknown[] = []
  const closed: string[] = []
  const cancelled: string[] = []
  const ipc: ThumbnailIpc = {
    openThumbnails: vi.fn(async (data) => {
      opened.push(data)
      return { source: `s${opened.length}` }
    }),
    drawThumbnails: vi.fn(async (_source, pages: number[]) => {
      asked.push(pages)
      if (answer) return answer(pages)
      return pages.map((page) => ({ page, picture: new Uint8Array([page]) }))
    }),
    closeThumbnails: vi.fn(async (source: string) => void closed.push(source)),
    cancelExternalWork: vi.fn(async (id: string) => {
      cancelled.push(id)
      return true
    }),
  }
  const native = new NativeThumbnails(
    async () => ({ $ref: 'held' }),
    ipc,
    (bytes) => `picture:${bytes[0]}`,
  )
  return { native, ipc, asked, opened, closed, cancelled }
}

describe('thumbnailRoute', () => {
  it.each([
    { native: true, marked: false, rotation: 90, ownRotation: 90, route: 'native' },
    { native: true, marked: false, rotation: 0, ownRotation: 0, route: 'native' },
    // Annotations drawn or edited in the session: drawn with their records.
    { native: true, marked: true, rotation: 0, ownRotation: 0, route: 'pdfjs' },
    // A turn not in the file.
    { native: true, marked: false, rotation: 90, ownRotation: 0, route: 'pdfjs' },
    // No back end, or one that could not read these bytes.
    { native: false, marked: false, rotation: 0, ownRotation: 0, route: 'pdfjs' },
  ])('$route for marked $marked, turn $rotation of $ownRotation, back end $native', (c) => {
    expect(thumbnailRoute(c)).toBe(c.route)
  })
})

describe('routedDraw', () => {
  const pdf = {
    getPage: async (n: number) => ({ rotate: n === 2 ? 90 : 0 }),
  } as unknown as PDFDocumentProxy
  const marks = { page: {}, records: [], hidden: [] } as unknown as PageMarks

  it('sends pages of the bytes as they are to the back end, the others to pdf.js', async () => {
    const { native, asked } = backEnd()
    const fallback = vi.fn<DrawPage>(async (_pdf, index) => `pdfjs:${index}`)
    const key = {}
    const draw = routedDraw(native, () => key, fallback)
    const urls = await Promise.all([
      draw(pdf, 0, 0, 120),
      draw(pdf, 1, 90, 120), // turned in the file: drawn as the file has it
      draw(pdf, 2, 90, 120), // turned in the session
      draw(pdf, 3, 0, 120, marks),
      draw(pdf, 4, 0, 0), // no width
    ])
    expect(urls).toEqual(['picture:0', 'picture:1', 'pdfjs:2', 'pdfjs:3', 'pdfjs:4'])
    // The page turned in the session was asked beside reading its turn, its picture dropped.
    expect(asked).toEqual([[0, 1, 2]])
    expect(fallback.mock.calls.map((c) => c[1]).sort()).toEqual([2, 3, 4])
  })

  it('draws with pdf.js what the back end did not draw, and all once it failed', async () => {
    let calls = 0
    const { native, asked } = backEnd(async (pages) => {
      if (calls++ === 0)
        return pages.map((page) =>
          page === 1 ? { page, error: 'no' } : { page, picture: new Uint8Array([page]) },
        )
      throw 'Could not draw the thumbnails: the document could not be read'
    })
    const fallback = vi.fn<DrawPage>(async (_pdf, index) => `pdfjs:${index}`)
    const key = {}
    const draw = routedDraw(native, () => key, fallback)
    const upright = { getPage: async () => ({ rotate: 0 }) } as unknown as PDFDocumentProxy
    expect(await Promise.all([draw(upright, 0, 0, 100), draw(upright, 1, 0, 100)])).toEqual([
      'picture:0',
      'pdfjs:1',
    ])
    expect(await draw(upright, 3, 0, 100)).toBe('pdfjs:3')
    // Given up for these bytes: nothing more is asked of the back end.
    expect(await draw(upright, 4, 0, 100)).toBe('pdfjs:4')
    expect(asked).toEqual([[0, 1], [3]])
  })
})

describe('NativeThumbnails', () => {
  it('takes the document in once and asks in batches, in the order asked', async () => {
    const { native, asked, opened } = backEnd()
    const key = {}
    const order = [5, 6, 4, 7, 3, ...Array.from({ length: 30 }, (_, i) => 10 + i)]
    const urls = await Promise.all(order.map((i) => native.draw(key, i, 150)))
    expect(urls).toEqual(order.map((i) => `picture:${i}`))
    expect(opened).toEqual([{ $ref: 'held' }])
    expect(asked.flat()).toEqual(order)
    expect(Math.max(...asked.map((a) => a.length))).toBe(BATCH_PAGES)
    // The first few (those in view) come back by themselves, first.
    expect(asked[0]).toEqual(order.slice(0, FIRST_BATCH_PAGES))
    expect(asked[1]).toEqual(order.slice(FIRST_BATCH_PAGES, FIRST_BATCH_PAGES + BATCH_PAGES))
  })

  it('drops pages scrolled away before they are asked, and stops a request all of whose pages went', async () => {
    let release!: () => void
    const held = new Promise<void>((r) => (release = r))
    const { native, asked, cancelled } = backEnd(async (pages) => {
      await held
      return pages.map((page) => ({ page, picture: new Uint8Array([page]) }))
    })
    const key = {}
    const away = new AbortController()
    const gone = native.draw(key, 1, 100, away.signal)
    const kept = native.draw(key, 2, 100)
    away.abort()
    await expect(gone).rejects.toMatchObject({ name: 'RenderingCancelledException' })
    await settle()
    expect(asked).toEqual([[2]])
    // A request under way whose every page is scrolled away is cancelled.
    const later = new AbortController()
    const under = native.draw(key, 9, 100, later.signal)
    await settle()
    await settle()
    expect(asked).toEqual([[2], [9]])
    later.abort()
    await expect(under).rejects.toMatchObject({ name: 'RenderingCancelledException' })
    expect(cancelled).toHaveLength(1)
    release()
    expect(await kept).toBe('picture:2')
  })

  it('opens the document again once when the back end let it go, and closes what new bytes replace', async () => {
    let first = true
    const { native, ipc, opened, closed } = backEnd()
    ipc.drawThumbnails = vi.fn(async (source: string, pages: number[]) => {
      if (first) {
        first = false
        throw { $thumbnailsGone: source }
      }
      return pages.map((page) => ({ page, picture: new Uint8Array([page]) }))
    })
    const key = {}
    expect(await native.draw(key, 0, 100)).toBe('picture:0')
    expect(opened).toHaveLength(2)
    const other = {}
    expect(await native.draw(other, 0, 100)).toBe('picture:0')
    await settle()
    expect(closed).toEqual(['s2'])
  })
})
