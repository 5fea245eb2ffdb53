import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import type { DocumentRecord, PageRecord } from '../../document/records'
import type { TextItem } from '../../viewer/viewCache'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { useAppStore } = await import('../../store/app')
const { useParagraphEditing, resolveFontKey } = await import('./paragraphEditing')

/** Pages of 600 × 800 shown at zoom 1, their view boxes starting at (ox, oy). */
function doc(rotations: number[], viewBox = { ox: 0, oy: 0 }): DocumentRecord {
  const pages: PageRecord[] = rotations.map((rotation, i) => ({
    pageNumber: i + 1,
    originalPageIndex: i,
    width: 600,
    height: 800,
    rotation,
    annotations: [],
    formFields: [],
  }))
  return {
    id: 'doc',
    name: 'a.pdf',
    path: null,
    data: new Uint8Array([1]),
    pageCount: pages.length,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages,
    outline: [],
    isXfa: false,
    ...{ viewBox },
  }
}

const run = (str: string, x: number, y: number, size = 10, fontName = 'g_d0_f1'): TextItem => ({
  str,
  transform: [size, 0, 0, size, x, y],
  width: str.length * size * 0.5,
  height: size,
  fontName,
})

/** Three lines of a paragraph, 12 apart, starting at (x, top), 200 wide. */
function paragraph(x: number, top: number): TextItem[] {
  return ['first line of it', 'second line here', 'third line ends'].map((s, i) => ({
    ...run(s, x, top - 12 * i),
    width: 200,
  }))
}

/** A pdf.js document whose pages name one bold Times font under key "g_d0_f1". */
const pdf = {
  getPage: async () => ({
    getTextContent: async () => ({ items: [], styles: { g_d0_f1: { fontFamily: 'serif' } } }),
    commonObjs: {
      has: (k: string) => k === 'g_d0_f1',
      get: () => ({ name: 'ABCDEF+TimesNewRomanPS-BoldMT', bold: true, italic: false }),
    },
  }),
}

let store: ReturnType<typeof useAppStore>
let items: Map<number, TextItem[]>
let selected: string | null

function setUp(record: DocumentRecord, offset = { ox: 0, oy: 0 }) {
  store.openDocument(record)
  const d = () => store.activeDocument!
  return useParagraphEditing({
    store,
    document: d,
    pdfDocument: async () => pdf as never,
    textItems: (i) => items.get(i),
    viewport: (i) => {
      const p = d().pages.find((x) => x.originalPageIndex === i)!
      const side = p.rotation % 180 !== 0
      return {
        width: side ? 800 : 600,
        height: side ? 600 : 800,
        offsetX: offset.ox,
        offsetY: offset.oy,
      }
    },
    select: (id) => (selected = id),
    selectedId: () => selected,
    contentKey: () => d().data,
  })
}

const selection = (pageNum: number, x: number, y: number, width = 20, height = 10) => ({
  pageNum,
  text: 'line',
  x,
  y,
  width,
  height,
  fontSize: 10,
  fontName: 'g_d0_f1',
})

beforeEach(() => {
  setActivePinia(createPinia())
  store = useAppStore()
  items = new Map()
  selected = null
})

describe('paragraph editing', () => {
  it('replaces a whole paragraph with one text box as wide as it, in one undo step', async () => {
    items.set(0, [...paragraph(72, 700), ...paragraph(72, 600)])
    const editing = setUp(doc([0]))
    store.setTool('edit-text')
    // The middle of the upper paragraph: its second line's baseline is 688 up, 112 down.
    const box = await editing.editWholeParagraph(selection(1, 100, 104))
    const marks = store.activeDocument!.pages[0].annotations
    expect(marks.map((a) => a.type)).toEqual(['rectangle', 'text'])
    const [cover, text] = marks
    expect(cover).toMatchObject({ locked: true, fillStyle: 'solid', color: '#FFFFFF' })
    expect(text).toMatchObject({
      id: box!.id,
      content: 'first line of it second line here third line ends',
      fontFamily: 'Times New Roman',
      fontWeight: 'bold',
      fontSize: 10,
      color: '#000000',
      turn: 0,
    })
    // The cover: 0.9 em above the first baseline (700) to 0.3 em below the last (676).
    expect(cover).toMatchObject({ x: 72, width: 200 })
    expect(cover.y).toBeCloseTo(800 - 709)
    expect(cover.height).toBeCloseTo(709 - 673)
    // The text box: its first baseline on the paragraph's, wrapping at the
    // paragraph's width inside its margins, three lines and their descenders tall.
    expect(text.x).toBeCloseTo(70)
    expect(text.y).toBeCloseTo(800 - 700 - 2 - 10)
    expect(text.width).toBeCloseTo(204)
    expect(text.height).toBeCloseTo(2 + 10 + 2 * 12 + 3 + 2)
    expect(selected).toBe(box!.id)
    expect(store.currentTool).toBe('select')
    expect(editing.paragraphFit.value).toMatchObject({ maxWidth: 200, leading: 12, maxHeight: 24 })
    const over = editing.linesOver(() => store.activeDocument!.pages[0].annotations)
    expect(over.value).toBe(0)
    store.updateAnnotation('doc', {
      ...text,
      content: `${text.content} ${'more words '.repeat(12)}`,
    })
    expect(over.value).toBeGreaterThan(0)
    store.undo()
    expect(store.activeDocument!.pages[0].annotations).toHaveLength(2)
    store.undo()
    expect(store.activeDocument!.pages[0].annotations).toHaveLength(0)
  })

  it('adds nothing and says why between two paragraphs', async () => {
    items.set(0, [...paragraph(72, 700), ...paragraph(72, 640)])
    const editing = setUp(doc([0]))
    // Between 676 and 640: inside both paragraphs' hit margins.
    expect(await editing.editWholeParagraph(selection(1, 100, 800 - 663))).toBeNull()
    expect(editing.markProblem.value).toBe('viewer.noParagraphHere')
    expect(store.activeDocument!.pages[0].annotations).toHaveLength(0)
  })

  it('lines up with the text on a view box that does not start at 0 and on a turned page', async () => {
    items.set(0, paragraph(1072, 2700))
    const shifted = setUp(doc([0]), { ox: 1000, oy: 2000 })
    const a = await shifted.editWholeParagraph(selection(1, 100, 104))
    expect({ x: a!.x, y: a!.y }).toEqual({ x: expect.closeTo(70), y: expect.closeTo(88) })

    setActivePinia(createPinia())
    store = useAppStore()
    items.set(0, paragraph(72, 700))
    const turned = setUp(doc([90]))
    // On a page shown at 90°, the paragraph's middle (100, 104) of the paper is (696, 100) on screen.
    const b = await turned.editWholeParagraph(selection(1, 800 - 104 - 5, 95, 10, 10))
    expect(b).toMatchObject({
      x: expect.closeTo(70),
      y: expect.closeTo(88),
      width: expect.closeTo(204),
    })
  })

  it('makes the text box as tall as the lines its text wraps to, more than the paragraph had', async () => {
    // Two lines whose text, in the box's font (half an em a letter here), wraps to four.
    items.set(0, [
      { ...run('a paragraph of two lines', 72, 700), width: 60 },
      { ...run('that wraps to more lines', 72, 688), width: 60 },
    ])
    const editing = setUp(doc([0]))
    const box = await editing.editWholeParagraph(selection(1, 80, 104))
    const [cover] = store.activeDocument!.pages[0].annotations
    expect(cover.height).toBeCloseTo(9 + 12 + 3)
    // "a paragraph" / "of two lines" / "that wraps" / "to more" / "lines"
    const lines = 5
    expect(box!.height).toBeCloseTo(2 + 10 + (lines - 1) * 12 + 3 + 2)
    const over = editing.linesOver(() => store.activeDocument!.pages[0].annotations)
    expect(over.value).toBe(lines - 2)
  })

  it("keeps the paragraph's own line spacing, and a line's box the usual one", async () => {
    // Double spaced: 10 pt lines 20 apart.
    items.set(0, [
      ...['first line of it', 'second line here', 'third line ends'].map((s, i) => ({
        ...run(s, 72, 700 - 20 * i),
        width: 200,
      })),
      run('alone', 72, 400),
    ])
    const editing = setUp(doc([0]))
    const single = await editing.editWholeParagraph(selection(1, 74, 800 - 404, 10, 8))
    expect(single!.content).toBe('alone')
    expect(single).not.toHaveProperty('lineSpacing')
    const box = await editing.editWholeParagraph(selection(1, 100, 800 - 680))
    expect(box!.lineSpacing).toBeCloseTo(2)
    // Three lines 20 apart, and the descenders.
    expect(box!.height).toBeCloseTo(2 + 10 + 2 * 20 + 3 + 2)
    expect(editing.paragraphFit.value).toMatchObject({ leading: 20, maxHeight: 40 })
  })

  it('grows a text box typed into to the lines it holds, at its largest size, and never shrinks one', () => {
    const editing = setUp(doc([0]))
    const box = {
      id: 'tb',
      type: 'text',
      pageNumber: 1,
      x: 72,
      y: 72,
      width: 200,
      height: 24,
      color: '#000000',
      opacity: 1,
      content: 'first line\nsecond line',
      fontSize: 14,
      fontFamily: 'Arial',
      strokeWidth: 0,
      createdAt: new Date(),
      updatedAt: new Date(),
    } as const
    expect(editing.fitTyped({ ...box }).height).toBeCloseTo(2 + 14 + 1.2 * 14 + 0.3 * 14 + 2)
    const mixed = {
      ...box,
      richContent: [
        { text: 'first line\n', fontSize: 10 },
        { text: 'second line', fontSize: 20 },
      ],
    }
    expect(editing.fitTyped(mixed).height).toBeCloseTo(2 + 20 + 1.2 * 20 + 0.3 * 20 + 2)
    expect(editing.fitTyped({ ...box, content: 'one', height: 80 }).height).toBe(80)
  })

  it('clamps an "Edit" selection to the last page and carries it into the unrotated frame', async () => {
    const editing = setUp(doc([0, 90]))
    const box = await editing.editSelection(selection(2, 780, -5, 60, 30))
    // Shown 800 × 600: x 780..800 (cut at the edge), y from 0, 30 high → paper x 0..30, y 0..20.
    expect(box).toMatchObject({ pageNumber: 2, x: 0, y: 0, width: 30, height: 20 })
  })

  it('grows an "Edit" box along its line as a longer word is typed, up to the page edge', async () => {
    const editing = setUp(doc([0]))
    const box = (await editing.editSelection(selection(1, 500, 100, 40, 14)))!
    const typed = (content: string) => editing.fitTyped({ ...box, content })
    expect(typed('Q').width).toBe(box.width)
    const longer = typed('Quokkaberry')
    expect(longer.width).toBeGreaterThan(box.width)
    expect(longer.height).toBe(box.height)
    // Far longer: no further than the page's right edge, wrapped there.
    const widest = typed('Quokkaberry and a great many more words besides')
    expect(widest.x + widest.width).toBeCloseTo(600, 3)
    expect(widest.height).toBeGreaterThan(box.height)
  })

  it('keeps a line set again near the page edge within the page, wrapping it there', async () => {
    const editing = setUp(doc([0]))
    await editing.replaceTextRun({
      pageNumber: 1,
      originalPageIndex: 0,
      rect: { x: 500, y: 60, width: 40, height: 12 },
      text: 'A replacement far longer than the room left on its line',
      fontSize: 10,
      fontName: '',
    })
    const text = store.activeDocument!.pages[0].annotations.find((a) => a.type === 'text')!
    expect(text.x + text.width).toBeCloseTo(600, 3)
    expect(text.height).toBeGreaterThan(30)
  })

  it('replaces a run found by its page index, resolving the font by its "_f" end and widening the box', async () => {
    // The pages in another order than in the bytes.
    const record = doc([0, 0])
    record.pages = [
      { ...record.pages[1], pageNumber: 1 },
      { ...record.pages[0], pageNumber: 2 },
    ]
    const editing = setUp(record)
    await editing.replaceTextRun({
      pageNumber: 1,
      originalPageIndex: 1,
      rect: { x: 50, y: 60, width: 10, height: 12 },
      text: 'A much longer replacement',
      fontSize: 11.6,
      fontName: 'g_d9_f1',
    })
    const page = store.activeDocument!.pages.find((p) => p.originalPageIndex === 1)!
    expect(page.pageNumber).toBe(1)
    const text = page.annotations.find((a) => a.type === 'text')!
    expect(text).toMatchObject({ fontSize: 12, fontFamily: 'Times New Roman', fontWeight: 'bold' })
    expect(text.width).toBeGreaterThan(10)
    expect(page.annotations.find((a) => a.type === 'rectangle')!.width).toBe(10)
  })

  it('reads the paragraph as the page shows it and takes an earlier replacement into its box', async () => {
    items.set(0, paragraph(72, 700))
    const editing = setUp(doc([0]))
    const now = new Date()
    const mark = { pageNumber: 1, opacity: 1, strokeWidth: 0, createdAt: now, updatedAt: now }
    // The second line (baseline 688, 112 from the top) replaced earlier.
    store.addAnnotations('doc', [
      {
        ...mark,
        id: 'cover',
        type: 'rectangle',
        x: 72,
        y: 102,
        width: 200,
        height: 13,
        color: '#FFFFFF',
        fillStyle: 'solid',
        locked: true,
        content: '',
        fontSize: 0,
        fontFamily: '',
      },
      {
        ...mark,
        id: 'line',
        type: 'text',
        x: 70,
        y: 100,
        width: 120,
        height: 18,
        color: '#000000',
        content: 'second line changed',
        fontSize: 10,
        fontFamily: 'Arial',
      },
    ])
    const box = await editing.editWholeParagraph(selection(1, 100, 104))
    expect(box!.content).toBe('first line of it second line changed third line ends')
    const ids = () => store.activeDocument!.pages[0].annotations.map((a) => a.id)
    expect(ids()).toEqual(['cover', expect.any(String), box!.id])
    store.undo()
    expect(ids()).toEqual(['cover', 'line'])
    store.redo()
    expect(ids()).toHaveLength(3)
    expect(ids()).not.toContain('line')
  })

  it('takes a word set again earlier into the paragraph where the word was', async () => {
    // One run a line, as pdfTeX's are; "natively" (14 letters in, 5 units a letter) set again.
    items.set(0, [
      run('The signifier of the office', 72, 700),
      run('was advocated natively by Caisse', 72, 688),
      run('and the staff.', 72, 676),
    ])
    const editing = setUp(doc([0]))
    const now = new Date()
    const mark = { pageNumber: 1, opacity: 1, strokeWidth: 0, createdAt: now, updatedAt: now }
    store.addAnnotations('doc', [
      {
        ...mark,
        id: 'cover',
        type: 'rectangle',
        x: 142,
        y: 102,
        width: 40,
        height: 13,
        color: '#FFFFFF',
        fillStyle: 'solid',
        locked: true,
        content: '',
        fontSize: 0,
        fontFamily: '',
      },
      {
        ...mark,
        id: 'word',
        type: 'text',
        x: 140,
        y: 100,
        width: 62,
        height: 17,
        color: '#000000',
        content: 'Quokkaberry',
        fontSize: 10,
        fontFamily: 'Times New Roman',
      },
    ])
    const box = await editing.editWholeParagraph(selection(1, 100, 800 - 690))
    expect(box!.content).toBe(
      'The signifier of the office was advocated Quokkaberry by Caisse and the staff.',
    )
  })

  it('changes the text of an earlier replacement instead of covering it again', async () => {
    const editing = setUp(doc([0]))
    const line = { pageNumber: 1, rect: { x: 50, y: 60, width: 40, height: 12 }, fontSize: 10 }
    await editing.replaceTextRun({ ...line, text: 'first', fontName: 'g_d0_f1' })
    const [, box] = store.activeDocument!.pages[0].annotations
    await editing.replaceTextRun({
      ...line,
      text: 'a second and much longer text',
      fontName: '',
      annotationId: box.id,
    })
    const marks = store.activeDocument!.pages[0].annotations
    expect(marks).toHaveLength(2)
    expect(marks[1]).toMatchObject({ id: box.id, content: 'a second and much longer text' })
    // Still one line, as wide as its text (half an em a letter here) and its margins.
    expect(marks[1].width).toBeCloseTo(29 * 5 * 1.02 + 4)
    expect(marks[1].height).toBe(box.height)
  })

  it.each([
    ['g_d0_f3', ['g_d0_f3'], 'g_d0_f3'],
    ['g_d1_f3', ['g_d0_f2', 'g_d0_f3'], 'g_d0_f3'],
    ['g_d1_f4', ['g_d0_f3'], ''],
    ['Helvetica', ['g_d0_f3'], ''],
  ])('font key %s among %j is %j', (name, keys, found) => {
    expect(resolveFontKey(name, keys)).toBe(found)
  })
})
