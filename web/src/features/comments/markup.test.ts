import { shallowRef } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import type { AnnotationRecord, DocumentRecord } from '../../document/records'
import type { TextLine } from '../../viewer/text/textGeometry'
import { annotation } from '../../testing/records'
import type { PagePlacement } from '../../viewer/pageFrame'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { useAppStore } = await import('../../store/app')
const comments = await import('./comments')
const { markupRows, rowAscent } = await import('./markup')

const rect = (left: number, top: number, width: number, height: number) => ({
  left,
  top,
  width,
  height,
})

describe('rows of a selection', () => {
  // A 600 × 800 page whose wrapper starts at (100, 50), at zoom 2: rows of the
  // same line lie within max(8, 12 / 2) = 8 units of each other's top.
  const place: PagePlacement = {
    origin: { left: 100, top: 50 },
    zoom: 2,
    rotation: 0,
    size: { width: 600, height: 800 },
  }
  // A rectangle given in page units.
  const at = (x: number, y: number, width: number, height: number) =>
    rect(100 + 2 * x, 50 + 2 * y, 2 * width, 2 * height)

  it.each([
    [
      'words of one line join; the next line 18 below is a row of its own; sorted by top',
      [at(200, 118, 40, 12), at(50, 100, 40, 12), at(95, 101, 60, 13)],
      [
        { x: 50, y: 100, width: 105, height: 14 },
        { x: 200, y: 118, width: 40, height: 12 },
      ],
    ],
    [
      'tops 7.5 apart without overlap are one row; 8 apart are two',
      [at(10, 100, 20, 5), at(40, 107.5, 20, 5), at(10, 200, 20, 5), at(40, 208, 20, 5)],
      [
        { x: 10, y: 100, width: 50, height: 12.5 },
        { x: 10, y: 200, width: 20, height: 5 },
        { x: 40, y: 208, width: 20, height: 5 },
      ],
    ],
    [
      'an overlap of more than half the lower height joins, of exactly half does not',
      [at(10, 300, 20, 20), at(40, 311, 20, 10), at(10, 400, 20, 20), at(40, 415, 20, 10)],
      [
        { x: 10, y: 300, width: 50, height: 21 },
        { x: 10, y: 400, width: 20, height: 20 },
        { x: 40, y: 415, width: 20, height: 10 },
      ],
    ],
    [
      'slivers: below 1 unit dropped, up to 2 wide start no row but join one',
      [at(10, 100, 0.5, 12), at(10, 150, 2, 12), at(10, 200, 30, 12), at(45, 200, 1.5, 12)],
      [{ x: 10, y: 200, width: 36.5, height: 12 }],
    ],
    [
      'rectangles of the next page (below this 800-unit page) are left out',
      [at(10, 780, 40, 12), at(10, 815, 40, 12), at(10, 1600, 40, 12)],
      [{ x: 10, y: 780, width: 40, height: 12 }],
    ],
    [
      'rows that grow onto one line are merged afterwards',
      // The third joins the first (tops 6 apart) and grows it down to 126,
      // which now overlaps the second row by 8 > 6.
      [at(10, 100, 20, 12), at(50, 118, 20, 12), at(90, 106, 20, 20)],
      [{ x: 10, y: 100, width: 100, height: 30 }],
    ],
  ])('%s', (_name, rects, rows) => {
    expect(markupRows(rects, place)).toEqual(rows)
  })

  it('the ascent of the matching text line, else the row height', () => {
    const line = (y: number, height: number, ascent: number): TextLine => ({
      y,
      height,
      ascent,
      minX: 0,
      maxX: 500,
      items: [],
    })
    const row = { x: 10, y: 100, width: 50, height: 12 }
    expect(rowAscent(row, [line(50, 12, 8), line(101.5, 13.9, 9)])).toBe(9)
    expect(rowAscent(row, [line(102.5, 12, 9)])).toBe(12) // top 2.5 away
    expect(rowAscent(row, [line(100, 14.5, 9)])).toBe(12) // height 2.5 away
    expect(rowAscent(row, [line(100, 12, 0)])).toBe(12)
    expect(rowAscent(row, [line(100, 11, 12.5)])).toBe(12) // above the row height
  })
})

// The selection handed to a text-mark tool, on a 600 × 800 page shown at zoom 1
// whose wrapper is at (100, 50) in the window.
function doc(rotation: number, annotations: AnnotationRecord[] = []): DocumentRecord {
  return {
    id: 'doc',
    name: 'a.pdf',
    path: null,
    data: new Uint8Array([1]),
    pageCount: 1,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: [
      {
        pageNumber: 1,
        originalPageIndex: 0,
        width: 600,
        height: 800,
        rotation,
        annotations,
        formFields: [],
      },
    ],
    outline: [],
    isXfa: false,
  }
}

let store: ReturnType<typeof useAppStore>
let wrapper: HTMLElement
const records = () => store.activeDocument!.pages[0].annotations
// The first line's text line (its top and height match the row); none for the second.
const lines: TextLine[] = [{ y: 100, height: 12, ascent: 9, minX: 72, maxX: 200, items: [0] }]

function context(rotation: number): import('./comments').HandOverContext {
  const turned = rotation % 180 !== 0
  return {
    docId: () => 'doc',
    zoom: () => 1,
    note: shallowRef(null),
    link: shallowRef(null),
    shownPage: () =>
      comments.shownPageOf(
        rotation,
        turned ? { width: 800, height: 600 } : { width: 600, height: 800 },
        1,
      ),
    setTool: (t) => store.setTool(t),
    marks: {
      lines: () => lines,
      records: () => records(),
      settings: () => ({ color: store.toolSettings.color, opacity: store.toolSettings.opacity }),
      add: (r) => store.addAnnotations('doc', r),
    },
  }
}

/** Selects the page's words; the range's rectangles are `rects` (window pixels). */
function select(rects: Array<ReturnType<typeof rect>>): void {
  vi.spyOn(Range.prototype, 'getClientRects').mockReturnValue(
    rects.map((r) => ({
      ...r,
      right: r.left + r.width,
      bottom: r.top + r.height,
    })) as unknown as DOMRectList,
  )
  const [a, b] = wrapper.querySelectorAll('.text-layer-item')
  document.getSelection()!.setBaseAndExtent(a.firstChild!, 0, b.firstChild!, 5)
}

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  store = useAppStore()
  wrapper = document.createElement('div')
  wrapper.className = 'pdf-page-wrapper'
  wrapper.dataset.page = '1'
  wrapper.innerHTML =
    '<div class="text-layer"><div class="text-layer-frame">' +
    '<span class="text-layer-item" data-text-index="0">Hello </span>' +
    '<span class="text-layer-item" data-text-index="1">world</span></div></div>'
  wrapper.getBoundingClientRect = () => ({ left: 100, top: 50 }) as DOMRect
  document.body.append(wrapper)
})
afterEach(() => {
  vi.restoreAllMocks()
  document.getSelection()?.removeAllRanges()
  wrapper.remove()
})

// Two words on each of two lines, at unrotated (72, 100) and (72, 130), as
// each rotation shows them: on the page turned by 90 the lines are columns
// whose rectangles share their tops on the screen.
const twoLines: Record<number, Array<ReturnType<typeof rect>>> = {
  0: [
    rect(172, 150, 30, 12),
    rect(204, 150, 30, 12),
    rect(172, 180, 30, 12),
    rect(204, 180, 20, 12),
  ],
  90: [
    rect(100 + 688, 50 + 72, 12, 30),
    rect(100 + 688, 50 + 104, 12, 30),
    rect(100 + 658, 50 + 72, 12, 30),
    rect(100 + 658, 50 + 104, 12, 20),
  ],
}

describe('text marks from a selection', () => {
  it.each([0, 90])(
    'at %i degrees: one unrotated record per line, one group, one undo step, selection cleared',
    (rotation) => {
      store.openDocument(doc(rotation))
      store.setToolSettings({ color: '#00FF00', opacity: 0.4 })
      select(twoLines[rotation])
      comments.toolChanged(context(rotation), 'highlight', 'select')
      const made = records()
      expect(made.map((r) => [r.type, r.x, r.y, r.width, r.height, r.textAscent])).toEqual([
        ['highlight', 72, 100, 62, 12, 9],
        ['highlight', 72, 130, 52, 12, 12],
      ])
      expect(made[0]).toMatchObject({ color: '#00FF00', opacity: 0.4, pageNumber: 1 })
      expect(made[0].groupId).toBeTruthy()
      expect(made[1].groupId).toBe(made[0].groupId)
      expect(document.getSelection()!.isCollapsed).toBe(true)
      expect(store.historyFor.undo).toEqual([
        { key: 'history.addMany', annotation: 'highlight', params: { count: 2 } },
      ])
      store.undo()
      expect(records()).toHaveLength(0)
    },
  )

  it('marking the same words again adds nothing; another type over them does', () => {
    store.openDocument(doc(0))
    select(twoLines[0])
    comments.toolChanged(context(0), 'underline', 'select')
    expect(records()).toHaveLength(2)

    select(twoLines[0])
    expect(comments.markupFromSelection(context(0), 'underline')).toBe(true)
    expect(records()).toHaveLength(2)
    expect(store.historyFor.undo).toHaveLength(1)
    expect(document.getSelection()!.isCollapsed).toBe(true)

    // A single new line beside a covered one: only it is added, alone in no group.
    select([...twoLines[0], rect(172, 250, 40, 12)])
    comments.toolChanged(context(0), 'underline', 'strikethrough')
    expect(records()).toHaveLength(3)
    expect(records()[2]).toMatchObject({ y: 200, width: 40 })
    expect(records()[2].groupId).toBeUndefined()

    select(twoLines[0])
    comments.toolChanged(context(0), 'strikethrough', 'select')
    expect(records().map((r) => r.type)).toEqual([
      'underline',
      'underline',
      'underline',
      'strikethrough',
      'strikethrough',
    ])
  })

  it('an existing mark covering less than 0.7 of a row does not stop it', () => {
    // 40 of the first row's 62 units (0.65) already highlighted.
    store.openDocument(doc(0, [annotation('highlight', { x: 72, y: 100, width: 40, height: 12 })]))
    select(twoLines[0])
    comments.toolChanged(context(0), 'highlight', 'select')
    expect(records()).toHaveLength(3)
  })

  it('no row: nothing added and the selection kept; other tools leave it alone', () => {
    store.openDocument(doc(0))
    // Rows no wider than 2 units.
    select([rect(172, 150, 1.5, 12), rect(172, 180, 2, 12)])
    expect(comments.markupFromSelection(context(0), 'highlight')).toBe(false)
    expect(document.getSelection()!.isCollapsed).toBe(false)

    select(twoLines[0])
    comments.toolChanged(context(0), 'freehand', 'select')
    comments.toolChanged(context(0), 'select', 'highlight')
    expect(records()).toHaveLength(0)
    expect(document.getSelection()!.isCollapsed).toBe(false)
  })

  it('a refused addition keeps the selection', () => {
    store.openDocument(doc(0))
    select(twoLines[0])
    const ctx = context(0)
    ctx.marks = { ...ctx.marks!, add: () => false }
    expect(comments.markupFromSelection(ctx, 'highlight')).toBe(false)
    expect(document.getSelection()!.isCollapsed).toBe(false)
  })
})
