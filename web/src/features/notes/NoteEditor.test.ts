import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import type { DocumentRecord } from '../../document/records'
import { annotation } from '../../testing/records'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { useAppStore } = await import('../../store/app')
const { default: NoteEditorHost } = await import('./NoteEditorHost.vue')
const notes = await import('./noteEditorState')
const { createToolSession, toolSessionProvision } = await import('../drawing/toolSession')
// The slot of the viewer these tests stand in for.
const session = createToolSession()
const openNote = session.note
const closeNoteEditor = () => notes.closeNoteEditor(openNote)
const openNoteEditor = (
  ...args: Parameters<typeof notes.openNoteEditor> extends [unknown, ...infer R] ? R : never
) => notes.openNoteEditor(openNote, ...args)

function doc(): DocumentRecord {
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
        width: 612,
        height: 792,
        rotation: 0,
        annotations: [annotation('comment', { id: 'old', comment: 'before' })],
        formFields: [],
      },
    ],
    outline: [],
    isXfa: false,
  }
}

let w: VueWrapper | null = null
let store: ReturnType<typeof useAppStore>
const records = () => store.activeDocument!.pages[0].annotations
const view = { width: 1000, height: 800 }

async function host() {
  w = mount(NoteEditorHost, {
    attachTo: document.body,
    global: { plugins: [createInterfaceI18n('en')], provide: toolSessionProvision(session) },
  }) as VueWrapper
  await nextTick()
  return w
}
const key = (init: KeyboardEventInit) =>
  new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  store = useAppStore()
  store.openDocument(doc())
})
afterEach(() => {
  w?.unmount()
  w = null
  closeNoteEditor()
})

describe('the note editor', () => {
  it("is its viewer's own: another viewer shows none while this one's is open", async () => {
    openNoteEditor(
      { docId: 'doc', pageNumber: 1, target: { kind: 'anchor', anchor: { x: 40, y: 50 } } },
      { x: 10, y: 10 },
      view,
    )
    const other = mount(NoteEditorHost, {
      attachTo: document.body,
      global: {
        plugins: [createInterfaceI18n('en')],
        provide: toolSessionProvision(createToolSession()),
      },
    })
    await nextTick()
    expect(other.find('textarea').exists()).toBe(false)
    other.unmount()
    expect((await host()).find('textarea').exists()).toBe(true)
  })

  it('a sticky note: focus in the text, Ctrl+Enter saves it at the anchor as one undo step', async () => {
    openNoteEditor(
      { docId: 'doc', pageNumber: 1, target: { kind: 'anchor', anchor: { x: 40, y: 50 } } },
      { x: 990, y: 10 },
      view,
    )
    expect(openNote.value).toMatchObject({ x: 1000 - 328, y: 10 })
    const el = await host()
    const area = el.find('textarea')
    expect(document.activeElement).toBe(area.element)
    expect(el.text()).toContain('Add Note')
    expect(el.text()).toContain('Sticky note')
    await area.setValue('Call back')
    area.element.dispatchEvent(key({ key: 'Enter', ctrlKey: true }))
    await nextTick()
    expect(openNote.value).toBeNull()
    const made = records().find((a) => a.id !== 'old')!
    expect(made).toMatchObject({
      type: 'comment',
      x: 40,
      y: 50,
      width: 24,
      height: 24,
      comment: 'Call back',
    })
    store.undo()
    expect(records().map((a) => a.id)).toEqual(['old'])
  })

  it.each([
    [
      'Escape',
      (el: VueWrapper) => el.find('textarea').element.dispatchEvent(key({ key: 'Escape' })),
    ],
    ['Cancel', (el: VueWrapper) => el.find('[data-action=cancel]').trigger('click')],
  ])('%s closes and creates nothing', async (_name, close) => {
    openNoteEditor(
      { docId: 'doc', pageNumber: 1, target: { kind: 'anchor', anchor: { x: 1, y: 1 } } },
      { x: 10, y: 10 },
      view,
    )
    const el = await host()
    await el.find('textarea').setValue('dropped')
    await close(el)
    await nextTick()
    expect(openNote.value).toBeNull()
    expect(records()).toHaveLength(1)
  })

  it('the dimmed layer closes only on a press and release both on it', async () => {
    openNoteEditor(
      { docId: 'doc', pageNumber: 1, target: { kind: 'anchor', anchor: { x: 1, y: 1 } } },
      { x: 10, y: 10 },
      view,
    )
    const el = await host()
    const dim = el.find('[data-testid=note-editor]')
    await el.find('textarea').trigger('mousedown')
    await dim.trigger('mouseup')
    expect(openNote.value).not.toBeNull()
    await dim.trigger('mousedown')
    await dim.trigger('mouseup')
    expect(openNote.value).toBeNull()
  })

  it('an existing comment shows its note and Update changes it', async () => {
    openNoteEditor(
      {
        docId: 'doc',
        pageNumber: 1,
        target: { kind: 'existing', annotationId: 'old' },
        text: 'before',
      },
      { x: 10, y: 10 },
      view,
    )
    const el = await host()
    expect(el.text()).toContain('Edit Comment')
    expect((el.find('textarea').element as HTMLTextAreaElement).value).toBe('before')
    await el.find('textarea').setValue('after')
    await el.find('[data-action=save-note]').trigger('click')
    expect(records()).toHaveLength(1)
    expect(records()[0].comment).toBe('after')
  })
})
