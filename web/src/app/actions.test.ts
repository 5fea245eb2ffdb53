import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'

const invoked: string[] = []
const messages: string[] = []
vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: vi.fn(async (name: string, args: { message?: string } = {}) => {
    invoked.push(name)
    if (args.message) messages.push(args.message)
    return null
  }),
}))

const { createActionDispatcher, registerActions } = await import('./actions')
const { useAppStore } = await import('../store/app')
const { provideFeature } = await import('./pendingFeatures')
const { createInterfaceI18n } = await import('../i18n')
const i18n = createInterfaceI18n('en').global
const t = (key: string, params?: Record<string, unknown>) =>
  params ? i18n.t(key, params) : i18n.t(key)
import type { DocumentRecord } from '../document/records'

function doc(extra: Partial<DocumentRecord> = {}): DocumentRecord {
  return {
    id: 'd',
    name: 'a.pdf',
    path: null,
    data: new Uint8Array(1),
    pageCount: 9,
    currentPage: 2,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: Array.from({ length: 9 }, (_, i) => ({
      pageNumber: i + 1,
      originalPageIndex: i,
      width: 1,
      height: 1,
      rotation: 0,
      annotations: [],
      formFields: [],
    })),
    outline: [],
    isXfa: false,
    ...extra,
  }
}

let store: ReturnType<typeof useAppStore>
let dispatch: (action: string, arg?: unknown) => boolean
const flows = { openFromDialog: vi.fn(), closeDocumentTab: vi.fn(), saveActive: vi.fn() }
const editMetadata = vi.fn()

beforeEach(() => {
  setActivePinia(createPinia())
  store = useAppStore()
  invoked.length = 0
  messages.length = 0
  ;({ dispatch } = createActionDispatcher({
    store,
    flows: flows as never,
    t,
    quit: vi.fn(),
    openUndoHistory: vi.fn(),
    editMetadata,
    repairDocument: vi.fn(),
  }))
})

describe('small actions of the hub', () => {
  it('steps through search results around the ends and shows each hit page', () => {
    store.openDocument(doc())
    store.setSearchResults([{ pageNumber: 3 }, { pageNumber: 5 }, { pageNumber: 8 }])
    store.setCurrentSearchIndex(2)
    dispatch('find-next')
    expect([store.currentSearchIndex, store.activeDocument!.currentPage]).toEqual([0, 3])
    dispatch('find-previous')
    expect([store.currentSearchIndex, store.activeDocument!.currentPage]).toEqual([2, 8])
  })

  it.each([
    [1.0, 'zoom-in', 1.1],
    [1.24, 'zoom-in', 1.25],
    [4, 'zoom-in', 4],
    [0.1, 'zoom-out', 0.1],
    [2.2, 'actual-size', 1],
  ])('from %f, %s gives %f and ends any fit mode', (zoom, action, expected) => {
    store.openDocument(doc({ zoom, fitMode: 'width' }))
    dispatch(action)
    expect([store.activeDocument!.zoom, store.activeDocument!.fitMode]).toEqual([
      expected,
      undefined,
    ])
  })

  it('fit modes, and the default zoom from the fit mode or else the zoom', () => {
    store.openDocument(doc({ zoom: 1.5 }))
    dispatch('set-default-zoom')
    expect([store.defaultZoom, store.defaultFitMode]).toEqual([1.5, null])
    dispatch('fit-width')
    dispatch('set-default-zoom')
    expect(store.defaultFitMode).toBe('width')
  })

  it('rotates the current page by 90; an XFA form gets the notice and nothing turns', () => {
    store.openDocument(doc())
    dispatch('rotate-page')
    expect(store.activeDocument!.pages[1].rotation).toBe(90)
    store.updateDocument('d', { isXfa: true })
    dispatch('rotate-page')
    expect(store.activeDocument!.pages[1].rotation).toBe(90)
    expect(invoked).toEqual(['plugin:dialog|message'])
  })

  it('Ctrl+M twice returns to the select tool; without a document nothing happens', () => {
    dispatch('toggle-comment')
    expect(store.currentTool).toBe('select')
    store.openDocument(doc())
    dispatch('toggle-comment')
    expect(store.currentTool).toBe('comment')
    dispatch('toggle-comment')
    expect(store.currentTool).toBe('select')
  })

  it('routes file actions to the flows and leaves unknown ones alone', () => {
    dispatch('open-document')
    dispatch('close-document')
    dispatch('edit-metadata')
    expect(flows.openFromDialog).toHaveBeenCalled()
    expect(editMetadata).toHaveBeenCalled()
    expect(flows.closeDocumentTab).not.toHaveBeenCalled()
    expect(dispatch('compress')).toBe(false)
  })

  it('takes the actions features register, and says which actions it handles', () => {
    const about = vi.fn()
    const hub = createActionDispatcher({
      store,
      flows: flows as never,
      t,
      quit: vi.fn(),
      openUndoHistory: vi.fn(),
      editMetadata,
      repairDocument: vi.fn(),
      more: { about },
    })
    expect(hub.dispatch('about')).toBe(true)
    expect(about).toHaveBeenCalled()
    expect([hub.handles('about'), hub.handles('save-as'), hub.handles('compress')]).toEqual([
      true,
      true,
      false,
    ])
    expect(hub.handles('toString')).toBe(false)
    expect(hub.handles('print')).toBe(false)
    const withdraw = provideFeature('print', vi.fn())
    expect(hub.handles('print')).toBe(true)
    withdraw()
    expect(hub.handles('print')).toBe(false)
    // A feature folder's action registered after the hub was made.
    const compress = vi.fn()
    const unregister = registerActions({ compress })
    expect(hub.handles('compress')).toBe(true)
    expect(hub.dispatch('compress', 7)).toBe(true)
    expect(compress).toHaveBeenCalledWith(7)
    unregister()
    expect(hub.handles('compress')).toBe(false)
  })
})

describe('controls whose feature has not landed', () => {
  it.each([
    ['new-document', 'New Blank Document is not available yet in this version of Vellumo.'],
    ['merge-pdfs', 'Merge PDFs is not available yet in this version of Vellumo.'],
    ['print', 'Printing is not available yet in this version of Vellumo.'],
    ['preferences', 'Preferences is not available yet in this version of Vellumo.'],
    ['find-replace', 'Find and Replace is not available yet in this version of Vellumo.'],
    [
      'images-to-pdf',
      'Making a PDF from pictures is not available yet in this version of Vellumo.',
    ],
  ])('%s says it is not available yet', async (action, text) => {
    expect(dispatch(action)).toBe(true)
    await vi.waitFor(() => expect(messages).toEqual([text]))
  })

  it('a feature that lands replaces its entry, and leaves it again', async () => {
    const printed = vi.fn()
    const withdraw = provideFeature('print', printed)
    dispatch('print', 'arg')
    expect(printed).toHaveBeenCalledWith('arg')
    withdraw()
    dispatch('print')
    await vi.waitFor(() => expect(messages).toHaveLength(1))
    expect(printed).toHaveBeenCalledTimes(1)
  })
})
