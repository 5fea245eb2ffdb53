import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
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
const notes = await import('../notes/noteEditorState')
const links = await import('../links/pendingLink')
const { createToolSession, toolSessionProvision } = await import('../drawing/toolSession')
// The slots of the viewer these tests stand in for.
const session = createToolSession()
const { note: openNote, link: pendingLink } = session
const closeNoteEditor = () => notes.closeNoteEditor(openNote)
const saveNote = (store: Parameters<typeof notes.saveNote>[1], text: string) =>
  notes.saveNote(openNote, store, text)
const confirmPendingLink = (store: Parameters<typeof links.confirmPendingLink>[1], entry: string) =>
  links.confirmPendingLink(pendingLink, store, entry)
const cancelPendingLink = () => links.cancelPendingLink(pendingLink)
const comments = await import('./comments')
const { default: CommentMarks } = await import('./CommentMarks.vue')

// A 600 × 800 page shown at zoom 1 with the given rotation; its wrapper at (100, 50).
function doc(rotation: number): DocumentRecord {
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
        annotations: [],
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
const view = { width: 2000, height: 2000 }

function context(rotation: number): import('./comments').HandOverContext {
  const turned = rotation % 180 !== 0
  return {
    docId: () => 'doc',
    zoom: () => 1,
    note: openNote,
    link: pendingLink,
    shownPage: () =>
      comments.shownPageOf(
        rotation,
        turned ? { width: 800, height: 600 } : { width: 600, height: 800 },
        1,
      ),
    setTool: (t) => store.setTool(t),
    view: () => view,
  }
}

/** Selects the two words of the page; the range's rectangles are `rects`. */
function selectWords(rects: Array<[number, number, number, number]>): void {
  vi.spyOn(Range.prototype, 'getClientRects').mockReturnValue(
    rects.map(([left, top, width, height]) => ({
      left,
      top,
      width,
      height,
      right: left + width,
      bottom: top + height,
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
  closeNoteEditor()
  cancelPendingLink()
})

describe('a comment on selected text', () => {
  it.each([
    // The words at unrotated (72, 100, 60, 12), as each rotation shows them.
    [
      0,
      [
        [172, 150, 30, 12],
        [202, 150, 30, 12],
      ],
    ],
    [
      90,
      [
        [100 + 688, 50 + 72, 12, 30],
        [100 + 688, 50 + 102, 12, 30],
      ],
    ],
  ] as const)(
    'at %i degrees: stored unrotated, the editor beside it, saved as one undo step',
    async (rotation, rects) => {
      store.openDocument(doc(rotation))
      store.setTool('comment')
      selectWords(rects.map((r) => [...r]) as Array<[number, number, number, number]>)
      expect(comments.commentOnSelection(context(rotation))).toBe(true)
      expect(store.currentTool).toBe('select')
      expect(document.getSelection()!.isCollapsed).toBe(true)
      const open = openNote.value!
      expect(open.target).toEqual({
        kind: 'selection',
        selection: { x: 72, y: 100, width: 60, height: 12, text: 'Hello world' },
      })
      expect({ x: open.x, y: open.y }).toEqual({
        x: rects[0][0] + rects[0][2] + 10,
        y: rects[0][1],
      })
      saveNote(store, 'Check this')
      expect(records()).toHaveLength(1)
      expect(records()[0]).toMatchObject({
        type: 'comment',
        x: 72,
        y: 100,
        width: 60,
        height: 12,
        content: 'Hello world',
        comment: 'Check this',
        color: '#FFF59D',
        opacity: 0.5,
      })
      store.undo()
      expect(records()).toHaveLength(0)
    },
  )

  it('a release of the comment tool without a selection places a sticky note at the pointer', () => {
    store.openDocument(doc(90))
    store.setTool('comment')
    const event = new MouseEvent('mouseup', { clientX: 100 + 50, clientY: 50 + 20, button: 0 })
    Object.defineProperty(event, 'target', { value: wrapper.querySelector('.text-layer') })
    comments.releaseInTextLayer(context(90), 'comment', event)
    // (50, 20) shown at 90 degrees is (20, 800 - 50) on the paper.
    expect(openNote.value?.target).toEqual({ kind: 'anchor', anchor: { x: 20, y: 750 } })
    expect(store.currentTool).toBe('select')
  })

  it('the menu converts its box, opens at the menu and leaves the tool alone', () => {
    store.openDocument(doc(90))
    const ok = comments.commentFromMenu(context(90), {
      x: 300,
      y: 200,
      selection: {
        pageNum: 1,
        text: 'Hello',
        x: 688,
        y: 72,
        width: 12,
        height: 30,
        fontSize: 12,
        fontName: '',
      },
    })
    expect(ok).toBe(true)
    expect(openNote.value?.target).toEqual({
      kind: 'selection',
      selection: { x: 72, y: 100, width: 30, height: 12, text: 'Hello' },
    })
    expect({ x: openNote.value!.x, y: openNote.value!.y }).toEqual({ x: 300, y: 200 })
    expect(store.currentTool).toBe('select')
  })

  it('a blank selection, or one outside the text layer, makes nothing', () => {
    store.openDocument(doc(0))
    const outside = document.createElement('p')
    outside.textContent = 'elsewhere'
    document.body.append(outside)
    document.getSelection()!.setBaseAndExtent(outside.firstChild!, 0, outside.firstChild!, 4)
    expect(comments.commentOnSelection(context(0))).toBe(false)
    expect(comments.linkFromSelection(context(0))).toBe(false)
    expect(openNote.value).toBeNull()
    expect(pendingLink.value).toBeNull()
    outside.remove()
  })
})

describe('a link from a selection', () => {
  it('switching from select to link: rows unrotated, only http(s)/mailto stored, one undo step', () => {
    store.openDocument(doc(90))
    // Two lines (unrotated y 100 and 115), columns on the page turned by 90.
    selectWords([
      [100 + 688, 50 + 72, 12, 60],
      [100 + 673, 50 + 72, 12, 40],
    ])
    comments.toolChanged(context(90), 'link', 'select')
    const link = pendingLink.value!
    expect(link.rows).toEqual([
      { x: 72, y: 100, width: 60, height: 12 },
      { x: 72, y: 115, width: 40, height: 12 },
    ])
    expect(link.target).toEqual({ x: 72, y: 100, width: 60, height: 27 })
    expect(link.marks[0]).toEqual({ left: 788, top: 122, width: 12, height: 60 })

    const keep = { ...link }
    expect(confirmPendingLink(store, 'javascript:alert(1)')).toBe(false)
    expect(records()).toHaveLength(0)

    pendingLink.value = keep
    store.setTool('link')
    expect(confirmPendingLink(store, 'example.org/page')).toBe(true)
    expect(store.currentTool).toBe('select')
    const made = records()
    expect(made.map((r) => [r.type, r.linkUrl, r.x, r.y, r.width, r.height])).toEqual([
      ['link', 'https://example.org/page', 72, 100, 60, 12],
      ['link', 'https://example.org/page', 72, 115, 40, 12],
    ])
    expect(made[0].groupId).toBeTruthy()
    expect(made[1].groupId).toBe(made[0].groupId)
    store.undo()
    expect(records()).toHaveLength(0)
  })

  it('only a change from select hands the selection over', () => {
    store.openDocument(doc(0))
    selectWords([[172, 150, 60, 12]])
    comments.toolChanged(context(0), 'link', 'highlight')
    expect(pendingLink.value).toBeNull()
  })
})

describe('comment marks', () => {
  it('a bubble beside a comment on text, an icon on a sticky note; a click opens the editor, Update is one undo step', async () => {
    const d = doc(0)
    d.pages[0].annotations.push(
      annotation('comment', {
        id: 'on-text',
        x: 72,
        y: 100,
        width: 60,
        height: 12,
        content: 'Hello',
        comment: 'Old',
      }),
      annotation('comment', {
        id: 'sticky',
        x: 300,
        y: 400,
        width: 24,
        height: 24,
        content: '',
        comment: '',
      }),
    )
    store.openDocument(d)
    const w = mount(CommentMarks, {
      props: {
        docId: 'doc',
        annotations: store.activeDocument!.pages[0].annotations,
        zoom: 2,
        rotation: 0,
        pageWidth: 600,
        pageHeight: 800,
      },
      attachTo: document.body,
      global: { plugins: [createInterfaceI18n('en')], provide: toolSessionProvision(session) },
    })
    const bubble = w.find('.comment-indicator')
    const icon = w.find('.sticky-note-icon')
    expect(bubble.attributes('style')).toContain(`left: ${(72 + 60) * 2 + 4}px`)
    expect(bubble.attributes('style')).toContain(`top: ${(100 + 6) * 2 - 12}px`)
    expect(bubble.attributes('title')).toBe('Old')
    expect(icon.attributes('style')).toContain('left: 600px; top: 800px')
    expect(icon.attributes('title')).toBe('View comment')

    await bubble.trigger('click')
    expect(openNote.value).toMatchObject({
      target: { kind: 'existing', annotationId: 'on-text' },
      text: 'Old',
    })
    await nextTick()
    expect(w.find('.comment-indicator').classes()).toContain('active')

    saveNote(store, 'New')
    expect(records()[0].comment).toBe('New')
    store.undo()
    expect(records()[0].comment).toBe('Old')

    await icon.trigger('click')
    expect(openNote.value?.target).toEqual({ kind: 'existing', annotationId: 'sticky' })
    w.unmount()
  })
})
