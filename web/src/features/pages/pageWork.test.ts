import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'

const messages: string[] = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    if (name.startsWith('plugin:dialog|')) messages.push(String(args.message))
    return null
  }),
}))

const { makePdf, pdfinfo } = await import('../../testing/pdfTools')
const { annotation } = await import('../../testing/records')
const { loadPDFDocument } = await import('../../document')
const { useAppStore } = await import('../../store/app')
const { createInterfaceI18n } = await import('../../i18n')
const { createPageWork } = await import('./pageWork')
const { passingNotice } = await import('../../shell/messages')
const { addPagesToDocument, insertBlankPage } = await import('./pageOperations')
const { t } = createInterfaceI18n('en').global
const translate = (k: string, p?: Record<string, unknown>) => (p ? t(k, p) : t(k))

const FIVE = makePdf([1, 2, 3, 4, 5].map((n) => ({ width: 300 + n, height: 400, text: `P${n}` })))
const THREE = makePdf([1, 2, 3].map(() => ({ width: 200, height: 200 })))

beforeEach(() => {
  setActivePinia(createPinia())
  messages.length = 0
})

async function openFive() {
  const store = useAppStore()
  const record = await loadPDFDocument(FIVE, 'five.pdf', '/five.pdf')
  store.openDocument(record)
  for (const n of [1, 3, 5])
    store.addAnnotation(record.id, annotation('highlight', { id: `a${n}`, pageNumber: n }))
  const saved: Array<[string, Uint8Array]> = []
  const work = createPageWork({
    store,
    t: translate,
    savePDFFile: async (bytes, name) => {
      saved.push([name, bytes])
      return `/out/${name}`
    },
  })
  return { store, id: record.id, work, saved }
}

const marks = (store: ReturnType<typeof useAppStore>) =>
  store.activeDocument!.pages.flatMap((p) => p.annotations.map((a) => `${a.id}@${a.pageNumber}`))

describe('adding pages to the open document', () => {
  it('after page 2 of five: 3 pages at 3–5, old 3–5 with their marks at 6–8; undo restores', async () => {
    const { store, id, work } = await openFive()
    store.setCurrentPage(id, 2)
    const bytes = await work.documentBytes(store.activeDocument!)
    const added = await addPagesToDocument(bytes, [{ name: 'x.pdf', data: THREE, type: 'pdf' }], 2)
    expect(await work.takeAddedPages(id, added, 2, 3)).toBe(true)
    const doc = store.activeDocument!
    expect(doc.pageCount).toBe(8)
    expect(marks(store)).toEqual(['a1@1', 'a3@6', 'a5@8'])
    expect(doc.currentPage).toBe(2)
    expect(doc.isModified).toBe(true)

    store.undo()
    const back = store.activeDocument!
    expect([back.pageCount, back.currentPage, back.data]).toEqual([5, 2, FIVE])
    expect(marks(store)).toEqual(['a1@1', 'a3@3', 'a5@5'])
  })

  it('a blank page before page 4 has the last page’s size and moves the current page to 5', async () => {
    const { store, id, work } = await openFive()
    store.setCurrentPage(id, 4)
    const bytes = await insertBlankPage(await work.documentBytes(store.activeDocument!), 3)
    await work.takeAddedPages(id, bytes, 3, 1)
    const doc = store.activeDocument!
    expect(doc.currentPage).toBe(5)
    expect([doc.pages[3].width, doc.pages[3].height]).toEqual([305, 400])
    expect(marks(store)).toEqual(['a1@1', 'a3@3', 'a5@6'])
  })

  it('a blank page added to a document without pages is Letter', async () => {
    const { PDFDocument } = await import('pdf-lib')
    const empty = await (await PDFDocument.create()).save({ addDefaultPage: false })
    const bytes = await insertBlankPage(empty, 0)
    expect(pdfinfo(bytes)['Page size']).toMatch(/^612 x 792/)
  })

  it('does nothing to a document closed while the pages were made', async () => {
    const { store, id, work } = await openFive()
    const bytes = await insertBlankPage(FIVE, 0)
    store.closeDocument(id)
    expect(await work.takeAddedPages(id, bytes, 0, 1)).toBe(false)
    expect(messages).toEqual([])
  })
})

describe('cropping the open document', () => {
  it('crops in one undo step and keeps the marks over what they mark', async () => {
    const { store, id, work } = await openFive()
    const before = store.activeDocument!.data
    const steps = store.getDocumentHistory(id).undoStack.length
    expect(
      await work.crop({
        margins: { left: 10, bottom: 20, right: 30, top: 40 },
        pageNumbers: [1, 3],
      }),
    ).toBe(true)
    const doc = store.activeDocument!
    const mark = (n: number) => doc.pages[n - 1].annotations[0]
    expect([mark(1).x, mark(1).y]).toEqual([62, 32])
    expect([mark(5).x, mark(5).y]).toEqual([72, 72])
    expect(store.getDocumentHistory(id).undoStack).toHaveLength(steps + 1)
    store.undo()
    expect(store.activeDocument!.data).toBe(before)
    expect(store.activeDocument!.pages[0].annotations[0].x).toBe(72)
  })

  it('refuses an XFA document', async () => {
    const { store, id, work } = await openFive()
    store.updateDocument(id, { isXfa: true })
    expect(
      await work.crop({ margins: { left: 1, bottom: 1, right: 1, top: 1 }, pageNumbers: [1] }),
    ).toBe(false)
  })
})

describe('Save & Flatten of the open document', () => {
  it('offers report_flattened.pdf, says it worked, and leaves the document as it was', async () => {
    const { store, id } = await openFive()
    store.updateDocument(id, { name: 'report.PDF', isModified: false })
    const before = store.activeDocument!.data
    const offered: string[] = []
    const work = createPageWork({
      store,
      t: translate,
      savePDFFile: async (_bytes, name) => {
        offered.push(name)
        return `/out/${name}`
      },
    })
    expect(await work.saveFlattened()).toBe(true)
    expect(offered).toEqual(['report_flattened.pdf'])
    expect(passingNotice.text).toBe('Document saved and flattened successfully.')
    expect(messages).toEqual([])
    expect(store.activeDocument!.data).toBe(before)
    expect(store.activeDocument!.isModified).toBe(false)
  })

  it('writes nothing when cancelled', async () => {
    const { store } = await openFive()
    const offered: string[] = []
    const work = createPageWork({
      store,
      t: translate,
      savePDFFile: async (_bytes, name) => {
        offered.push(name)
        return name
      },
    })
    const controller = new AbortController()
    controller.abort()
    expect(await work.saveFlattened({ signal: controller.signal })).toBe(false)
    expect(offered).toEqual([])
    expect(messages).toEqual([])
  })
})

describe('splitting the open document', () => {
  it('writes several parts into one folder chosen once, each with its marks, asking no save dialog', async () => {
    const { store, id } = await openFive()
    const asked: string[] = []
    const written: string[] = []
    const work = createPageWork({
      store,
      t: translate,
      savePDFFile: async () => {
        throw new Error('no save dialog for several parts')
      },
      chooseFolder: async (title) => {
        asked.push(title)
        return '/out'
      },
      writeInFolder: async (folder, name) => {
        written.push(name)
        // The second name is taken there: numbered, as the back end does.
        return name.endsWith('p2.pdf') ? `${folder}/five p2 (2).pdf` : `${folder}/${name}`
      },
    })
    const saved = await work.split(id, [
      { pages: { start: 1, end: 2 }, suggestedName: 'five p1.pdf' },
      { pages: { start: 3, end: 4 }, suggestedName: 'five p2.pdf' },
      { pages: { start: 5, end: 5 }, suggestedName: 'five p3.pdf' },
    ])
    expect(asked).toEqual(['Choose the folder for the parts'])
    expect(written).toEqual(['five p1.pdf', 'five p2.pdf', 'five p3.pdf'])
    expect(saved.map((s) => [s.name, s.path])).toEqual([
      ['five p1.pdf', '/out/five p1.pdf'],
      ['five p2 (2).pdf', '/out/five p2 (2).pdf'],
      ['five p3.pdf', '/out/five p3.pdf'],
    ])
    const last = await loadPDFDocument(saved[2].bytes, 'p3.pdf')
    expect(last.pages[0].annotations.map((a) => a.id)).toEqual(['a5'])
  })

  it('writes nothing when the folder dialog is cancelled, and one part through the save dialog', async () => {
    const { store, id } = await openFive()
    const names: string[] = []
    const work = createPageWork({
      store,
      t: translate,
      savePDFFile: async (_bytes, name) => {
        names.push(name)
        return `/out/${name}`
      },
      chooseFolder: async () => null,
      writeInFolder: async () => {
        throw new Error('nothing is written')
      },
    })
    const parts = [
      { pages: { start: 1, end: 2 }, suggestedName: 'a.pdf' },
      { pages: { start: 3, end: 5 }, suggestedName: 'b.pdf' },
    ]
    expect(await work.split(id, parts)).toEqual([])
    const one = await work.split(id, [parts[1]])
    expect(names).toEqual(['b.pdf'])
    expect(one.map((s) => s.path)).toEqual(['/out/b.pdf'])
  })
})
