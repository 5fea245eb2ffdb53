import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'

vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: vi.fn(async (name: string) => {
    if (name === 'is_flatpak') return true
    throw 'unknown'
  }),
  listen: vi.fn(),
}))

const { useAppStore } = await import('./app')
const viewCache = await import('../viewer/viewCache')
import type {
  AnnotationRecord,
  AnnotationType,
  DocumentRecord,
  PageRecord,
} from '../document/records'
import { annotation, formField } from '../testing/records'

function page(n: number, extra: Partial<PageRecord> = {}): PageRecord {
  return {
    pageNumber: n,
    originalPageIndex: n - 1,
    width: 612,
    height: 792,
    rotation: 0,
    annotations: [],
    formFields: [],
    ...extra,
  }
}

let ids = 0
function doc(extra: Partial<DocumentRecord> = {}, pageCount = 3): DocumentRecord {
  return {
    id: `doc-${++ids}`,
    name: 'report.pdf',
    path: null,
    data: new Uint8Array([1, 2, 3]),
    pageCount,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: Array.from({ length: pageCount }, (_, i) => page(i + 1)),
    outline: [],
    isXfa: false,
    ...extra,
  }
}

function note(id: string, pageNumber = 1, type: AnnotationType = 'highlight'): AnnotationRecord {
  return annotation(type, { id, pageNumber, x: 1 })
}

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

describe('documents and tabs', () => {
  it('opens with a new active tab, at the default zoom and fit mode', () => {
    const store = useAppStore()
    store.setDefaultFitMode('width')
    const a = doc()
    store.openDocument(a, 1.5)
    expect(store.activeDocument?.id).toBe(a.id)
    expect(store.activeTab?.title).toBe('report.pdf')
    expect(a.zoom).toBe(1.5)
    expect(a.fitMode).toBe('width')
  })

  it('opens each document with the default tool, not the one the last document used', () => {
    const store = useAppStore()
    store.openDocument(doc())
    store.setTool('redact')
    store.openDocument(doc())
    expect(store.currentTool).toBe('select')
  })

  it('activates the open copy of a path instead of adding the new record', () => {
    const store = useAppStore()
    const first = doc({ path: '/tmp/a.pdf' })
    store.openDocument(first)
    store.updateDocument(first.id, { currentPage: 2 })
    store.openDocument(doc({ path: '/tmp/b.pdf' }))
    store.openDocument(doc({ path: '/tmp/a.pdf' }))
    expect(store.documents).toHaveLength(2)
    expect(store.activeDocument?.id).toBe(first.id)
    expect(store.activeDocument?.isModified).toBe(true)
  })

  it.each([
    ['the active middle tab', 1, 1, 2],
    ['the active last tab', 2, 2, 1],
    ['an inactive tab', 0, 2, 2],
  ])('closing %s activates the right one', (_case, closeAt, activeAt, expectedActive) => {
    const store = useAppStore()
    const docs = [doc(), doc(), doc()]
    docs.forEach((d) => store.openDocument(d))
    store.setActiveTab(store.tabs[activeAt].id)
    store.closeDocument(docs[closeAt].id)
    const remaining = docs.filter((_, i) => i !== closeAt)
    expect(store.tabs).toHaveLength(2)
    expect(store.activeDocument?.id).toBe(docs[expectedActive].id)
    expect(remaining.map((d) => d.id)).toContain(store.activeDocument?.id)
  })

  it('closing the last tab leaves no active tab, and drops history and view cache', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    store.addAnnotation(a.id, note('n1'))
    const forget = vi.spyOn(viewCache, 'forgetCachedView')
    store.closeDocument(a.id)
    expect(store.activeTabId).toBeNull()
    expect(store.history[a.id]).toBeUndefined()
    expect(forget).toHaveBeenCalledWith(a.id)
  })

  it('updateDocument marks modified unless told otherwise, and renames the tab', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    store.updateDocument(a.id, { name: 'new.pdf' })
    expect(store.activeDocument?.isModified).toBe(true)
    expect(store.activeTab?.title).toBe('new.pdf')
    store.updateDocument(a.id, { name: 'other.pdf', isModified: false })
    expect(store.activeDocument?.isModified).toBe(false)
  })

  it('setZoom clamps and ends the fit mode unless asked to keep it', () => {
    const store = useAppStore()
    const a = doc({ fitMode: 'page' })
    store.openDocument(a)
    store.setZoom(a.id, 1.234, true)
    expect([store.activeDocument?.zoom, store.activeDocument?.fitMode]).toEqual([1.23, 'page'])
    store.setZoom(a.id, 9)
    expect([store.activeDocument?.zoom, store.activeDocument?.fitMode]).toEqual([4, undefined])
  })
})

describe('page operations', () => {
  it.each([
    [-90, 270],
    [450, 90],
    [180, 180],
  ])('rotating by %i gives %i and undo restores it', (degrees, expected) => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    store.rotatePages(a.id, [1, 9], degrees)
    expect(store.activeDocument!.pages[0].rotation).toBe(expected)
    expect(store.historyFor.undo).toEqual([{ key: 'history.rotate', params: { count: 1 } }])
    store.undo()
    expect(store.activeDocument!.pages[0].rotation).toBe(0)
  })

  it('moves pages 1 and 3 of five to the end as 2, 4, 5, 1, 3, and undo restores the order', () => {
    const store = useAppStore()
    const a = doc({}, 5)
    a.pages[0].annotations.push(note('on-first'))
    store.openDocument(a)
    store.movePages(a.id, [0, 2], 5)
    const d = store.activeDocument!
    expect(d.pages.map((p) => p.originalPageIndex + 1)).toEqual([2, 4, 5, 1, 3])
    expect(d.pages.map((p) => p.pageNumber)).toEqual([1, 2, 3, 4, 5])
    expect(d.pages[3].annotations[0].pageNumber).toBe(4)
    store.undo()
    expect(store.activeDocument!.pages.map((p) => p.originalPageIndex + 1)).toEqual([1, 2, 3, 4, 5])
  })

  it('reorders one page and renumbers the pages between', () => {
    const store = useAppStore()
    const a = doc({}, 4)
    store.openDocument(a)
    store.reorderPages(a.id, 3, 0)
    expect(store.activeDocument!.pages.map((p) => [p.originalPageIndex, p.pageNumber])).toEqual([
      [3, 1],
      [0, 2],
      [1, 3],
      [2, 4],
    ])
    store.undo()
    expect(store.activeDocument!.pages.map((p) => p.originalPageIndex)).toEqual([0, 1, 2, 3])
  })

  it('takes the bookmarks along when pages move or go, and undo brings them back', () => {
    const store = useAppStore()
    const mark = (id: string, pageNumber: number) => ({
      id,
      title: id,
      pageNumber,
      children: [],
      expanded: true,
    })
    const a = doc({ outline: [mark('one', 1), mark('three', 3), mark('four', 4)] }, 4)
    store.openDocument(a)
    const marks = () => store.activeDocument!.outline.map((o) => o.pageNumber)
    store.reorderPages(a.id, 2, 0)
    expect(marks()).toEqual([2, 1, 4])
    store.movePages(a.id, [0], 4)
    expect(marks()).toEqual([1, 4, 3])
    store.undo()
    store.undo()
    expect(marks()).toEqual([1, 3, 4])
    store.deletePage(a.id, 3)
    expect(marks()).toEqual([1, 3, 3])
    store.undo()
    expect(marks()).toEqual([1, 3, 4])
  })

  it('deletes a page, keeps the current page in range, and undo puts the page back', () => {
    const store = useAppStore()
    const a = doc({ currentPage: 3 })
    store.openDocument(a)
    store.deletePage(a.id, 9)
    expect(store.activeDocument!.pageCount).toBe(3)
    expect(store.activeDocument!.isModified).toBe(false)
    store.deletePage(a.id, 2)
    expect(store.activeDocument!.pages.map((p) => p.originalPageIndex)).toEqual([0, 2])
    expect(store.activeDocument!.currentPage).toBe(2)
    store.undo()
    expect(store.activeDocument!.pages.map((p) => [p.originalPageIndex, p.pageNumber])).toEqual([
      [0, 1],
      [1, 2],
      [2, 3],
    ])
    expect(store.activeDocument!.pageCount).toBe(3)
  })
})

describe('annotations', () => {
  it('deleting an id that no annotation has changes nothing and records nothing', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    expect(store.deleteAnnotation(a.id, 'missing')).toBe(false)
    expect(store.activeDocument!.isModified).toBe(false)
    expect(store.canUndo).toBe(false)
  })

  it('add, update and delete record steps that undo and redo', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    store.addAnnotation(a.id, note('n1'))
    store.updateAnnotation(a.id, { ...note('n1'), x: 50 })
    store.deleteAnnotation(a.id, 'n1')
    expect(store.historyFor.undo.map((l) => l?.key)).toEqual([
      'history.add',
      'history.update',
      'history.delete',
    ])
    store.undo()
    expect(store.activeDocument!.pages[0].annotations[0].x).toBe(50)
    store.undo()
    expect(store.activeDocument!.pages[0].annotations[0].x).toBe(1)
    store.redo()
    expect(store.activeDocument!.pages[0].annotations[0].x).toBe(50)
    expect(store.historyFor.redo).toHaveLength(1)
  })

  it('a new edit after an undo empties the redo stack', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    store.addAnnotation(a.id, note('n1'))
    store.addAnnotation(a.id, note('n2'))
    store.undo()
    store.undo()
    store.redo()
    expect(store.canRedo).toBe(true)
    store.addAnnotation(a.id, note('n3'))
    expect(store.canRedo).toBe(false)
  })

  it('adds and deletes several with one step labelled with the count', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    store.addAnnotations(a.id, [note('a', 1), note('b', 2), note('c', 9)])
    expect(store.historyFor.undo[0]).toEqual({
      key: 'history.addMany',
      params: { count: 2 },
      annotation: 'highlight',
    })
    store.deleteAnnotations(a.id, ['a', 'b'], true, 'history.removeRedactionMarks')
    expect(store.historyFor.undo[1]).toEqual({
      key: 'history.removeRedactionMarks',
      params: { count: 2 },
      annotation: 'highlight',
    })
    store.undo()
    expect(store.activeDocument!.pages.flatMap((p) => p.annotations.map((x) => x.id))).toEqual([
      'a',
      'b',
    ])
  })

  it('on a live office document marks the markup, not the document', () => {
    const store = useAppStore()
    const a = doc({
      shared: { docId: 'o1', version: 1, office: 'Office', folder: '', checkedOut: false },
    })
    store.openDocument(a)
    store.liveMarkup = { [a.id]: true }
    store.addAnnotation(a.id, note('n1'))
    expect(store.markupNotInFile[a.id]).toBe(true)
    expect(store.activeDocument!.isModified).toBe(false)
  })

  it('refuses an update of an item held by another computer and counts the refusal', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    store.addAnnotation(a.id, note('n1'))
    store.heldBy = { [a.id]: { n1: 'Ann' } }
    expect(store.updateAnnotation(a.id, { ...note('n1'), x: 9 })).toBe(false)
    expect(store.updateAnnotation(a.id, { ...note('n1'), x: 9 })).toBe(false)
    expect(store.heldRefusal).toEqual({ name: 'Ann', tick: 2 })
    expect(store.activeDocument!.pages[0].annotations[0].x).toBe(1)
  })

  it('an undo the store refuses stays on the undo stack and the document is unchanged', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    store.addAnnotation(a.id, note('n1'))
    store.heldBy = { [a.id]: { n1: 'Ann' } }
    expect(store.undo()).toBe(false)
    expect(store.historyFor.undo).toHaveLength(1)
    expect(store.historyFor.redo).toHaveLength(0)
    expect(store.activeDocument!.pages[0].annotations).toHaveLength(1)
    store.heldBy = {}
    expect(store.undo()).toBe(true)
    expect(store.activeDocument!.pages[0].annotations).toHaveLength(0)
  })

  it('adding is refused only while the document is checked out by someone else', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    store.heldBy = { [a.id]: { n1: 'Ann' } }
    expect(store.addAnnotation(a.id, note('n1'))).toBe(true)
    store.checkedOutBy = { [a.id]: 'Bob' }
    expect(store.addAnnotation(a.id, note('n2'))).toBe(false)
    expect(store.heldRefusal).toMatchObject({ name: 'Bob', checkedOut: true })
  })
})

describe('content changes', () => {
  it('records nothing when the bytes and pages were not replaced', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    const before = store.snapshotDocument(a.id)
    store.recordContentChange(a.id, before, { key: 'history.crop' })
    store.recordContentChange(a.id, null, { key: 'history.crop' })
    expect(store.canUndo).toBe(false)
  })

  it('undo keeps form values typed after the change and the current page in range', () => {
    const store = useAppStore()
    const a = doc()
    a.pages[0].formFields = [formField({ id: 'f', type: 'text', name: 'Name', value: '' })]
    store.openDocument(a)
    const before = store.snapshotDocument(a.id)
    const newPages = [
      page(1, { formFields: [formField({ id: 'g', type: 'text', name: 'Name', value: '' })] }),
    ]
    store.updateDocument(a.id, {
      data: new Uint8Array(10),
      pages: newPages,
      pageCount: 1,
      currentPage: 1,
    })
    store.recordContentChange(a.id, before, { key: 'history.crop' })
    expect(store.historyFor.undo).toEqual([{ key: 'history.crop' }])
    store.updateFormFieldValue(a.id, 'g', 'Ada')
    store.setCurrentPage(a.id, 1)
    store.undo()
    const d = store.activeDocument!
    expect(d.pageCount).toBe(3)
    expect(d.pages[0].formFields[0].value).toBe('Ada')
    expect(d.isModified).toBe(true)
    store.redo()
    expect(store.activeDocument!.pageCount).toBe(1)
    expect(store.activeDocument!.currentPage).toBe(1)
  })

  it('undo and redo forget the view cache entry of the document', () => {
    const store = useAppStore()
    const a = doc()
    store.openDocument(a)
    const before = store.snapshotDocument(a.id)
    store.updateDocument(a.id, { data: new Uint8Array(5) })
    store.recordContentChange(a.id, before, { key: 'history.ocr' })
    const forget = vi.spyOn(viewCache, 'forgetCachedView')
    store.undo()
    expect(forget).toHaveBeenCalledWith(a.id)
  })

  it('histories belong to their document: switching tabs switches undo', () => {
    const store = useAppStore()
    const a = doc()
    const b = doc()
    store.openDocument(a)
    store.addAnnotation(a.id, note('on-a'))
    store.openDocument(b)
    expect(store.canUndo).toBe(false)
    store.setActiveDocument(a.id)
    expect(store.canUndo).toBe(true)
    store.undo()
    expect(store.documents[0].pages[0].annotations).toHaveLength(0)
  })
})

describe('office form values', () => {
  const shared = { docId: 'o1', version: 1, office: 'Office', folder: '', checkedOut: false }

  it('setFormFields drops designer fields and applies the live values', () => {
    const store = useAppStore()
    const a = doc({ shared })
    a.pages[0].designerFields = ['Taken']
    store.openDocument(a)
    store.formLive = { [a.id]: { Name: 'Live', Colour: 'red' } }
    store.setFormFields(a.id, 1, [
      formField({ id: '1', type: 'text', name: 'Name', value: '' }),
      formField({ id: '2', type: 'text', name: 'Taken', value: '' }),
      formField({
        id: '3',
        type: 'radio',
        name: 'Colour',
        radioGroup: 'Colour',
        exportValues: ['red'],
        value: false,
      }),
      formField({
        id: '4',
        type: 'radio',
        name: 'Colour',
        radioGroup: 'Colour',
        exportValues: ['blue'],
        value: true,
      }),
    ])
    expect(store.activeDocument!.pages[0].formFields.map((f) => [f.id, f.value])).toEqual([
      ['1', 'Live'],
      ['3', true],
      ['4', false],
    ])
  })

  it('a fill of a held field is refused and raises the remote tick; a fill notes the key', () => {
    const store = useAppStore()
    const a = doc({ shared })
    a.pages[0].formFields = [formField({ id: 'f', type: 'text', name: 'Name', value: '' })]
    store.openDocument(a)
    store.heldBy = { [a.id]: { 'form:Name': 'Ann' } }
    store.updateFormFieldValue(a.id, 'f', 'x')
    expect(store.formRemoteTick).toBe(1)
    expect(store.activeDocument!.pages[0].formFields[0].value).toBe('')
    store.heldBy = {}
    store.updateFormFieldValue(a.id, 'f', 'x')
    expect(store.formTouched[a.id]).toEqual({ Name: true })
  })
})

describe('lists and preferences kept across runs', () => {
  it('recent files: a known path moves to the top, the limit cuts, limit 0 remembers nothing', () => {
    const store = useAppStore()
    store.addToRecentFiles('/a.pdf', 'a')
    store.addToRecentFiles('/b.pdf', 'b')
    store.addToRecentFiles('/a.pdf', 'a2')
    expect(store.recentFiles.map((r) => r.name)).toEqual(['a2', 'b'])
    for (let i = 0; i < 12; i++) store.addToRecentFiles(`/f${i}.pdf`, `f${i}`)
    store.setRecentFilesLimit(5)
    expect(store.recentFiles.map((r) => r.name)).toEqual(['f11', 'f10', 'f9', 'f8', 'f7'])
    store.setRecentFilesLimit(51)
    expect(store.recentFilesLimit).toBe(5)
    store.setRecentFilesLimit(0)
    store.addToRecentFiles('/c.pdf', 'c')
    expect(store.recentFiles).toEqual([])
    setActivePinia(createPinia())
    expect(useAppStore().recentFilesLimit).toBe(0)
  })

  it('the 21st clipboard item removes the oldest', () => {
    const store = useAppStore()
    for (let i = 0; i < 21; i++)
      store.addToClipboard({ type: 'text', content: `c${i}`, preview: `c${i}` })
    expect(store.clipboardItems).toHaveLength(20)
    expect(store.clipboardItems[0].content).toBe('c20')
    expect(store.clipboardItems.at(-1)!.content).toBe('c1')
  })

  it('a stamp with the same text and colour is saved once', () => {
    const store = useAppStore()
    store.addSavedStamp({ text: 'PAID', color: '#f00' })
    store.addSavedStamp({ text: 'PAID', color: '#f00' })
    store.addSavedStamp({ text: 'PAID', color: '#00f' })
    expect(store.savedStamps).toHaveLength(2)
  })

  it.each([
    ['Vellumo_ui_scale', '3', 'uiScale', 2],
    ['Vellumo_ui_scale', 'abc', 'uiScale', 1],
    ['Vellumo_ui_scale', '0', 'uiScale', 1],
    ['vellumo-sidebar-width', '150', 'sidebarWidth', 200],
    ['vellumo-sidebar-width', '321.7', 'sidebarWidth', 321],
    ['Vellumo_default_zoom', '12', 'defaultZoom', 1.25],
    ['Vellumo_default_zoom', '0.5', 'defaultZoom', 0.5],
    ['Vellumo_recent_limit', '7x', 'recentFilesLimit', 7],
    ['Vellumo_theme', 'purple', 'themePreference', 'system'],
    ['Vellumo_page_appearance', 'invert', 'pageAppearance', 'invert'],
    ['vellumo-spread-view', 'yes', 'spreadView', false],
    [
      'vellumo-tool-settings',
      '{not json',
      'toolSettings',
      expect.objectContaining({ color: '#FFEB3B' }),
    ],
    [
      'vellumo-saved-stamps',
      '[{"text":"A","color":"#000"},{"text":1}]',
      'savedStamps',
      [{ text: 'A', color: '#000' }],
    ],
    [
      'Vellumo_last_enhancement',
      '{"background":"x"}',
      'lastEnhancement',
      { background: 25, darken: 30 },
    ],
  ])('stored %s = %s reads back as %s %o', (key, stored, field, expected) => {
    localStorage.setItem(key, stored)
    const store = useAppStore()
    expect((store as unknown as Record<string, unknown>)[field]).toEqual(expected)
  })

  it('setDefaultZoom ignores values outside 0.1 to 10 and clears the default fit mode', () => {
    const store = useAppStore()
    store.setDefaultFitMode('page')
    store.setDefaultZoom(12)
    expect([store.defaultZoom, store.defaultFitMode]).toEqual([1.25, 'page'])
    store.setDefaultZoom(2)
    expect([store.defaultZoom, store.defaultFitMode]).toEqual([2, null])
    expect(localStorage.getItem('Vellumo_default_fit')).toBeNull()
  })

  it('security findings are remembered by kind; switching the warnings back on forgets them', () => {
    const store = useAppStore()
    store.skipSecurityFindings(['launch', 'document_script'])
    store.skipSecurityFindings(['launch'])
    setActivePinia(createPinia())
    const again = useAppStore()
    expect(again.skippedSecurityFindings).toEqual(['launch', 'document_script'])
    again.setSkipSecurityWarnings(false)
    expect(again.skippedSecurityFindings).toEqual([])
    expect(localStorage.getItem('Vellumo_skipped_security_findings')).toBeNull()
  })

  it('asks whether it runs in a sandbox package', async () => {
    const store = useAppStore()
    await store.initFlatpak()
    expect(store.isFlatpak).toBe(true)
  })
})
