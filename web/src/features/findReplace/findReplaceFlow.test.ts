// Replacing found text through a stand-in viewer that adds a cover and a text
// mark per line, as the viewer's replaceTextRun does: one undo step takes all
// of them away, lines of pages no longer shown are skipped, a failing line is
// left out of the count, and the flow stops when its document is not shown.
// The back end's check of what saving takes out from under the new covers
// is asked once, for every line changed, and what it cannot take out is told.
import { beforeEach, describe, expect, it, vi } from 'vitest'

const messages: string[] = []
const checks: unknown[] = []
let report: Array<Record<string, number>> = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  isIpcAvailable: () => true,
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    if (name.startsWith('plugin:dialog|')) messages.push(String(args.message))
    if (name === 'remove_covered_text') {
      checks.push({ covers: args.covers, write: args.write })
      return report
    }
    return null
  }),
  listen: vi.fn(async () => () => {}),
}))

const { createPinia, setActivePinia } = await import('pinia')
const { useAppStore } = await import('../../store/app')
const { loadPDFDocument } = await import('../../document')
const { pagesPdf } = await import('../../testing/pdfTools')
const { annotation } = await import('../../testing/records')
const { createInterfaceI18n } = await import('../../i18n')
const { createFindReplaceFlow } = await import('./findReplaceFlow')
type Run = import('./findReplaceFlow').TextRunReplacement

const rect = { x: 72, y: 90, width: 200, height: 20 }
const line = (pageIndex: number, replaced: string, y = 90) => ({
  pageIndex,
  rect: { ...rect, y },
  baseline: y + 10,
  original: 'cat',
  replaced,
  fontSize: 12,
  fontName: 'g_d0_f1',
})

async function setUp(fail: (run: Run) => boolean = () => false) {
  setActivePinia(createPinia())
  const store = useAppStore()
  store.openDocument(await loadPDFDocument(pagesPdf(3), 'cats.pdf', '/tmp/cats.pdf'))
  const id = store.activeDocument!.id
  const i18n = createInterfaceI18n('en').global
  const runs: Run[] = []
  let n = 0
  const viewer = async (run: Run) => {
    if (fail(run)) throw new Error('no font')
    runs.push(run)
    n++
    store.addAnnotations(id, [
      annotation('rectangle', { id: `cover${n}`, pageNumber: run.pageNumber, locked: true }),
      annotation('text', { id: `text${n}`, pageNumber: run.pageNumber, content: run.text }),
    ])
  }
  const flow = createFindReplaceFlow(
    { store, t: (k, p) => (p ? i18n.t(k, p) : i18n.t(k)), flushTextEditing: () => {} },
    () => viewer,
  )
  flow.open()
  const marks = () => store.activeDocument!.pages.flatMap((p) => p.annotations).length
  return { store, id, flow, runs, marks }
}

beforeEach(() => {
  messages.length = 0
  checks.length = 0
  report = []
})

describe('replacing found text', () => {
  it('sets three lines again as one undo step that takes all six marks away', async () => {
    const { store, id, flow, runs, marks } = await setUp()
    await flow.replaceFoundText([line(0, 'dog'), line(0, 'dog and dog', 300), line(2, 'a dog')])
    expect(runs.map((r) => [r.pageNumber, r.originalPageIndex, r.text])).toEqual([
      [1, 0, 'dog'],
      [1, 0, 'dog and dog'],
      [3, 2, 'a dog'],
    ])
    expect(marks()).toBe(6)
    const history = store.getDocumentHistory(id)
    expect(history.undoStack).toHaveLength(1)
    expect(history.undoStack[0].label).toEqual({ key: 'history.findReplace', params: { count: 3 } })
    expect(messages).toEqual(['3 lines changed. Check them before you save.'])
    expect(checks).toEqual([
      {
        covers: [
          {
            pageIndex: 0,
            rects: [
              [72, 90, 200, 20],
              [72, 300, 200, 20],
            ],
          },
          { pageIndex: 2, rects: [[72, 90, 200, 20]] },
        ],
        write: false,
      },
    ])
    expect(flow.state.open).toBe(false)
    expect(store.undo()).toBe(true)
    expect(marks()).toBe(0)
    expect(store.redo()).toBe(true)
    expect(marks()).toBe(6)
  })

  it('skips lines of pages no longer shown and lines the viewer cannot set', async () => {
    const { store, id, flow, runs } = await setUp((run) => run.text === 'broken')
    // The bytes' page 2 deleted: the shown pages are the bytes' 1 and 3.
    store.updateDocument(id, {
      pages: store
        .doc(id)!
        .pages.filter((p) => p.originalPageIndex !== 1)
        .map((p, i) => ({ ...p, pageNumber: i + 1 })),
      pageCount: 2,
    })
    await flow.replaceFoundText([line(1, 'gone'), line(0, 'broken'), line(2, 'kept')])
    expect(runs.map((r) => [r.pageNumber, r.text])).toEqual([[2, 'kept']])
    expect(messages).toEqual(['1 line changed. Check it before you save.'])
  })

  it.each([
    [{ inlineImages: 1, unknownFonts: 0, formsWithText: 0 }, 'a picture inside the page'],
    [{ inlineImages: 0, unknownFonts: 2, formsWithText: 0 }, 'their font gives no widths'],
    [{ inlineImages: 0, unknownFonts: 0, formsWithText: 1 }, 'their font gives no widths'],
  ])('tells what saving cannot take out from under the covers (%o)', async (counts, says) => {
    const { flow } = await setUp()
    report = [{ pageIndex: 0, removed: 3, ...counts }]
    await flow.replaceFoundText([line(0, 'dog')])
    expect(messages).toHaveLength(1)
    expect(messages[0].startsWith('1 line changed. Check it before you save.\n\n')).toBe(true)
    expect(messages[0]).toContain(says)
  })

  it('changes nothing once its document is no longer shown, and says 0', async () => {
    const { store, flow, runs } = await setUp()
    store.openDocument(await loadPDFDocument(pagesPdf(1), 'other.pdf', '/tmp/other.pdf'))
    await flow.replaceFoundText([line(0, 'dog')])
    expect(runs).toEqual([])
    expect(messages).toEqual(['0 lines changed. Check them before you save.'])
  })
})
