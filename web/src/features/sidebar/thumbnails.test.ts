import { describe, expect, it, vi } from 'vitest'
import type { PDFDocumentProxy } from '../../pdfjs'
import { showPdfJs, hidePdfJs } from '../../pdfjs'
import {
  MARKS_REST_MS,
  MAX_THUMBNAIL_RENDERS,
  ThumbnailMaker,
  annotationLists,
  changedAnnotationPages,
  pagesDifferingFromBytes,
  type PageMarks,
} from './thumbnails'
import type { PageRecord } from '../../document/records'
import { annotation } from '../../testing/records'

function maker(bytes: { current: Uint8Array }) {
  const drawn: string[] = []
  const seen: number[] = []
  const fake = {} as PDFDocumentProxy
  const open = vi.fn(async () => fake)
  const m = new ThumbnailMaker(
    () => bytes.current,
    (made) => seen.push(made.size),
    async (_pdf, index, rotation, width) => {
      drawn.push(width ? `${index}@${rotation}/${width}` : `${index}@${rotation}`)
      return `data:image/jpeg;base64,${index}`
    },
    open,
  )
  return { m, drawn, seen, open }
}

const settle = () => new Promise((r) => setTimeout(r, 0))

describe('ThumbnailMaker', () => {
  it('makes each page once per rotation and byte array, not per byte length', async () => {
    const bytes = { current: new Uint8Array([1, 2, 3]) }
    const { m, drawn, open } = maker(bytes)
    m.request(0, 0)
    m.request(1, 0)
    m.request(0, 0)
    await settle()
    expect(drawn).toEqual(['0@0', '1@0'])
    m.request(0, 0)
    await settle()
    expect(drawn).toHaveLength(2)
    // The same length, other bytes (an edit): all made anew from a new document.
    bytes.current = new Uint8Array([1, 2, 4])
    m.request(0, 0)
    await settle()
    expect(drawn).toEqual(['0@0', '1@0', '0@0'])
    expect(m.made.has(1)).toBe(false)
    expect(open).toHaveBeenCalledTimes(2)
  })

  it('asks again for a picture given up for a document being opened', async () => {
    const drawn: number[] = []
    let giveUp = true
    const m = new ThumbnailMaker(
      () => new Uint8Array([5]),
      undefined,
      async (_pdf, index) => {
        drawn.push(index)
        if (giveUp) {
          giveUp = false
          throw Object.assign(new Error('Rendering cancelled'), {
            name: 'RenderingCancelledException',
          })
        }
        return `data:image/jpeg;base64,${index}`
      },
      async () => ({}) as PDFDocumentProxy,
    )
    m.request(3, 0)
    await vi.waitFor(() => expect(m.made.has(3)).toBe(true))
    expect(drawn).toEqual([3, 3])
  })

  it('drops only the turned or removed pages', async () => {
    const bytes = { current: new Uint8Array([9]) }
    const { m } = maker(bytes)
    for (const i of [0, 1, 2]) m.request(i, 0)
    await settle()
    await settle()
    m.keepPages([
      { originalPageIndex: 0, rotation: 90 },
      { originalPageIndex: 2, rotation: 0 },
    ])
    expect([...m.made.keys()]).toEqual([2])
  })

  it('makes a page again only when its entry grew wider than its picture', async () => {
    const bytes = { current: new Uint8Array([7]) }
    const { m, drawn } = maker(bytes)
    m.request(0, 0, 200)
    await settle()
    m.request(0, 0, 150)
    await settle()
    expect(drawn).toEqual(['0@0/200'])
    m.request(0, 0, 400)
    await settle()
    expect(drawn).toEqual(['0@0/200', '0@0/400'])
    expect(m.made.get(0)).toMatchObject({ width: 400, url: 'data:image/jpeg;base64,0' })
    // Requests queued behind two running renders are merged at the widest.
    for (const i of [1, 2]) m.request(i, 0, 100)
    m.request(3, 0, 100)
    m.request(3, 0, 300)
    await settle()
    await settle()
    expect(drawn.filter((d) => d.startsWith('3@'))).toEqual(['3@0/300'])
  })

  it('keeps the pictures near the view and a few more, and drops requests gone from it', async () => {
    const bytes = { current: new Uint8Array([5]) }
    const drawn: number[] = []
    const m = new ThumbnailMaker(
      () => bytes.current,
      undefined,
      async (_pdf, index) => {
        drawn.push(index)
        return `data:,${index}`
      },
      async () => ({}) as PDFDocumentProxy,
      undefined,
      2,
    )
    m.setNear([0, 1, 2, 3])
    for (const i of [0, 1, 2, 3]) m.request(i, 0)
    for (let k = 0; k < 4; k++) await settle()
    expect([...m.made.keys()].sort()).toEqual([0, 1, 2, 3])
    // Scrolled on: 0 and 1 were seen before 2 and 3, so they go first.
    m.setNear([2, 3])
    m.setNear([10, 11])
    expect([...m.made.keys()].sort()).toEqual([2, 3])
    // Requests for pages scrolled past are not made: neither those queued
    // nor those under way (given up before they were drawn).
    for (const i of [10, 11, 12, 13]) m.request(i, 0)
    m.setNear([12, 13])
    for (let k = 0; k < 6; k++) await settle()
    expect(drawn).toEqual([0, 1, 2, 3, 12, 13])
    m.setNear([14, 15])
    m.request(20, 0)
    await settle()
    expect(drawn).not.toContain(20)
  })

  it('makes the pages in view first and gives up those scrolled away', async () => {
    // Every draw waits until let go; it gives up when its signal says so.
    const started: number[] = []
    const gaveUp: number[] = []
    const waiting = new Map<number, () => void>()
    const bytes = new Uint8Array([6])
    const m = new ThumbnailMaker(
      () => bytes,
      undefined,
      (_pdf, index, _rotation, _width, _marks, signal) =>
        new Promise<string>((resolve, reject) => {
          started.push(index)
          waiting.set(index, () => resolve(`data:,${index}`))
          signal?.addEventListener('abort', () => {
            gaveUp.push(index)
            reject(Object.assign(new Error('cancelled'), { name: 'RenderingCancelledException' }))
          })
        }),
      async () => ({}) as PDFDocumentProxy,
    )
    const letGo = async () => {
      for (const [index, go] of [...waiting]) {
        waiting.delete(index)
        go()
      }
      for (let k = 0; k < 4; k++) await settle()
    }
    const first = Array.from({ length: MAX_THUMBNAIL_RENDERS + 4 }, (_, i) => i)
    m.setNear(first)
    for (const i of first) m.request(i, 0)
    await settle()
    expect(started).toEqual(first.slice(0, MAX_THUMBNAIL_RENDERS))
    // Scrolled on: the view now shows 100 to 103, the last four asked before
    // are just beyond it. The renders of pages scrolled away are given up, and
    // the pages in view are made before those queued earlier.
    const view = [100, 101, 102, 103]
    const beyond = first.slice(-4)
    m.setNear([...view, ...beyond])
    for (const i of [...view, ...beyond]) m.request(i, 0)
    await settle()
    expect(gaveUp).toEqual(first.slice(0, MAX_THUMBNAIL_RENDERS))
    while (waiting.size > 0) await letGo()
    expect(started.slice(MAX_THUMBNAIL_RENDERS)).toEqual([...view, ...beyond])
    expect([...m.made.keys()].sort((a, b) => a - b)).toEqual([...beyond, ...view])
    // A page given up is made on return.
    m.setNear([0])
    m.request(0, 0)
    await settle()
    await letGo()
    expect(m.has(0, 0)).toBe(true)
  })

  it('draws from the document the viewer lends for these bytes, never closing it', async () => {
    const bytes = { current: new Uint8Array([4]) }
    const lent = { loadingTask: { destroyed: false } } as unknown as PDFDocumentProxy
    const used: PDFDocumentProxy[] = []
    const m = new ThumbnailMaker(
      () => bytes.current,
      undefined,
      async (pdf, index) => {
        used.push(pdf)
        if ((pdf.loadingTask as { destroyed: boolean }).destroyed) throw new Error('gone')
        return `data:,${index}`
      },
    )
    // Asked before the viewer opened the document: it waits for it.
    m.request(0, 0)
    await settle()
    expect(used).toEqual([])
    showPdfJs(bytes.current, lent)
    await settle()
    await settle()
    expect(used).toEqual([lent])
    // The viewer closes it and lends another of the same bytes: the next picture uses that one.
    ;(lent.loadingTask as { destroyed: boolean }).destroyed = true
    hidePdfJs(lent)
    const again = { loadingTask: { destroyed: false } } as unknown as PDFDocumentProxy
    showPdfJs(bytes.current, again)
    m.request(1, 0)
    for (let k = 0; k < 4; k++) await settle()
    m.request(1, 0)
    for (let k = 0; k < 4; k++) await settle()
    expect(used.at(-1)).toBe(again)
    expect(m.has(1, 0)).toBe(true)
    m.dispose()
    hidePdfJs(again)
  })
})

describe('pictures of pages whose annotations changed', () => {
  function marked() {
    const drawn: string[] = []
    const m = new ThumbnailMaker(
      () => bytes,
      undefined,
      async (_pdf, index, _rotation, width, marks) => {
        drawn.push(`${index}/${width}${marks ? `+${marks.records.length}` : ''}`)
        return `data:image/jpeg;base64,${drawn.length}`
      },
      async () => ({}) as PDFDocumentProxy,
    )
    const bytes = new Uint8Array([1])
    const asked: number[] = []
    m.setMarks(async (index): Promise<PageMarks> => {
      asked.push(index)
      return { page: {} as PageRecord, records: [annotation('rectangle')], hidden: ['12R'] }
    })
    return { m, drawn, asked }
  }
  const flush = async () => {
    for (let i = 0; i < 5; i++) await vi.advanceTimersByTimeAsync(0)
  }

  it('redraws once the changes rest, only the pages near the view, the old picture shown meanwhile', async () => {
    vi.useFakeTimers()
    try {
      const { m, drawn, asked } = marked()
      m.setNear([0, 1])
      m.request(0, 0, 100)
      m.request(1, 0, 100)
      await flush()
      m.setNear([1]) // page 0's picture is kept, away from the view
      expect(drawn).toEqual(['0/100', '1/100'])
      const before = m.made.get(1)!.url
      m.annotationsChanged([1])
      await vi.advanceTimersByTimeAsync(MARKS_REST_MS - 50)
      m.annotationsChanged([0, 1, 9])
      await vi.advanceTimersByTimeAsync(MARKS_REST_MS - 50)
      expect(drawn).toHaveLength(2)
      expect(m.made.get(1)!.url).toBe(before)
      await vi.advanceTimersByTimeAsync(50)
      await flush()
      // One redraw of page 1, with its records; page 0 (away) and 9 (never asked) wait.
      expect(drawn).toEqual(['0/100', '1/100', '1/100+1'])
      expect(asked).toEqual([1])
      expect(m.made.get(1)!.url).not.toBe(before)
      expect(m.has(1, 0, 100)).toBe(true)
      // Back in view, page 0 is drawn with its records, page 1 is not drawn again.
      m.setNear([0, 1])
      m.request(0, 0, 100)
      m.request(1, 0, 100)
      await flush()
      expect(drawn.slice(3)).toEqual(['0/100+1'])
      m.dispose()
    } finally {
      vi.useRealTimers()
    }
  })

  it('names the pages whose records were replaced, added or removed', () => {
    const a = annotation('rectangle', { id: 'a' })
    const b = annotation('circle', { id: 'b' })
    const page = (originalPageIndex: number, annotations: PageRecord['annotations']) =>
      ({ originalPageIndex, annotations }) as PageRecord
    const before = annotationLists([page(0, [a]), page(1, [b]), page(2, []), page(3, [a, b])])
    const after = annotationLists([
      page(0, [a]), // unchanged
      page(1, [{ ...b, x: 5 }]), // moved: a new record
      page(2, [a]), // added
      page(3, [a]), // removed
      page(4, [b]), // a page new to the list: drawn anew anyway
    ])
    expect(changedAnnotationPages(before, after)).toEqual([1, 2, 3])
  })
})

describe('pages whose records the bytes do not hold', () => {
  const page = (index: number, ...ids: string[]) => ({
    originalPageIndex: index,
    annotations: ids.map((id) => annotation('rectangle', { id })),
  })
  const own = new Map([
    [0, [{ id: 'a' }]],
    [2, [{ id: 'c' }]],
  ])
  it.each([
    // As opened: the records are the bytes' own annotations.
    ['records as the bytes hold them', [page(0, 'a'), page(1), page(2, 'c')], false, []],
    [
      'a record the bytes lack (restored, or saved elsewhere)',
      [page(0, 'a'), page(1, 'n')],
      false,
      [1],
    ],
    ['an own annotation without its record', [page(0, 'a'), page(1), page(2)], false, [2]],
    [
      'a changed document: every page with records',
      [page(0, 'a'), page(1), page(2, 'c')],
      true,
      [0, 2],
    ],
  ] as const)('%s', (_, pages, modified, expected) => {
    expect(pagesDifferingFromBytes(pages, own, modified)).toEqual(expected)
  })
})
