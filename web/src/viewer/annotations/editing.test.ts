import { beforeEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { record, setUp } from './editingTesting'

/** The element the annotation layer shows for a record being edited. */
function editorFor(id: string): HTMLElement {
  document.body.innerHTML = `<div data-annotation-id="${id}"><div class="text-annotation-editor" contenteditable="true"></div></div>`
  return document.querySelector<HTMLElement>('.text-annotation-editor')!
}

const key = (k: string, extra: Partial<KeyboardEventInit> = {}) =>
  new KeyboardEvent('keydown', { key: k, cancelable: true, ...extra })

beforeEach(() => {
  document.body.innerHTML = ''
})

describe('editing text boxes', () => {
  it('fills the editor with the text and keeps what was typed on flush, as one undo step', async () => {
    const { store, editing, annotations } = setUp([record({})])
    const el = editorFor('a')
    await editing.editor.openEditor(annotations()[0])
    expect(el.textContent).toBe('Old text')
    expect(store.editingTextAnnotationId).toBe('a')
    el.replaceChildren(document.createTextNode('New text'))
    editing.editor.flushTextEditing()
    expect(annotations()[0].content).toBe('New text')
    expect(annotations()[0].richContent?.[0].text).toBe('New text')
    expect(store.editingTextAnnotationId).toBeNull()
    store.undo()
    expect(store.activeDocument!.pages[0].annotations[0].content).toBe('Old text')
  })

  it('deletes the box when flushed empty, as the blur commit does', async () => {
    const { editing, annotations } = setUp([record({})])
    const el = editorFor('a')
    await editing.editor.openEditor(annotations()[0])
    el.replaceChildren()
    editing.editor.flushTextEditing()
    expect(annotations()).toHaveLength(0)
  })

  it('drops the edit on Escape', async () => {
    const { editing, annotations } = setUp([record({})])
    const el = editorFor('a')
    await editing.editor.openEditor(annotations()[0])
    el.textContent = 'typed'
    editing.editor.onEditorKey(key('Escape'))
    editing.editor.flushTextEditing()
    expect(annotations()[0].content).toBe('Old text')
  })

  it.each([
    ['a new box, nothing typed', '', '', 0],
    ['a new box, the typing dropped', '', 'typed', 0],
    ['a box with text', 'Old text', 'typed', 1],
  ])('Escape on %s keeps the box only when it has text', async (_, content, typed, kept) => {
    const { editing, annotations } = setUp([record({ content })])
    const el = editorFor('a')
    await editing.editor.openEditor(annotations()[0])
    el.textContent = typed
    editing.editor.onEditorKey(key('Escape'))
    expect(annotations()).toHaveLength(kept)
    expect(editing.editor.editingId.value).toBeNull()
  })
})

describe('annotation keys', () => {
  it('deletes the selected annotation with Delete, never a frozen one', () => {
    const { editing, annotations } = setUp([
      record({ id: 'cover', type: 'rectangle', fillStyle: 'solid', locked: true }),
      record({ id: 'box', type: 'rectangle' }),
    ])
    editing.select('cover')
    expect(editing.onKey(key('Delete'))).toBe(true)
    expect(annotations().map((a) => a.id)).toEqual(['cover', 'box'])
    editing.select('box')
    editing.onKey(key('Backspace'))
    expect(annotations().map((a) => a.id)).toEqual(['cover'])
    expect(editing.selectedId.value).toBeNull()
  })

  it('opens the menu of the selected annotation with the Menu key and Shift+F10', async () => {
    const { editing } = setUp([record({ id: 'box', type: 'rectangle' })])
    document.body.innerHTML = '<div data-annotation-id="box"></div>'
    editing.select('box')
    expect(editing.onKey(key('F10'))).toBe(false)
    expect(editing.onKey(key('F10', { shiftKey: true }))).toBe(true)
    expect(editing.menu.value?.annotation.id).toBe('box')
    editing.closeMenu()
    expect(editing.onKey(key('ContextMenu'))).toBe(true)
    await nextTick()
    expect(editing.menu.value?.annotation.id).toBe('box')
  })

  it('leaves keys typed into fields alone', () => {
    const { editing, annotations } = setUp([record({ id: 'box', type: 'rectangle' })])
    editing.select('box')
    const input = document.createElement('input')
    const event = new KeyboardEvent('keydown', { key: 'Delete' })
    Object.defineProperty(event, 'target', { value: input })
    expect(editing.onKey(event)).toBe(false)
    expect(annotations()).toHaveLength(1)
  })
})

describe('the menu of a text box: font and size', () => {
  const runs = [
    { text: 'Big ', fontSize: 30, fontFamily: 'Georgia', color: '#ff0000' },
    { text: 'small', fontSize: 9, bold: true },
  ]

  it.each([
    ['size', 24, 'fontSize'],
    ['font', 'Courier New', 'fontFamily'],
  ] as const)(
    'sets the %s of the whole text, runs included, as one undo step',
    (action, value, field) => {
      const { store, editing, annotations } = setUp([
        record({ richContent: runs.map((r) => ({ ...r })) }),
      ])
      editing.openMenu(new MouseEvent('contextmenu', { clientX: 5, clientY: 5 }), annotations()[0])
      if (action === 'size') editing.actions.size(value as number)
      else editing.actions.font(value as string)
      const a = annotations()[0]
      expect(a[field]).toBe(value)
      expect(a.richContent!.every((r) => !(field in r))).toBe(true)
      // Everything else of the runs stays.
      expect(a.richContent!.map((r) => r.text)).toEqual(['Big ', 'small'])
      expect(a.richContent![0].color).toBe('#ff0000')
      expect(a.richContent![1].bold).toBe(true)
      expect(editing.menu.value).toBeNull()
      store.undo()
      const back = store.activeDocument!.pages[0].annotations[0]
      expect(back.fontSize).toBe(14)
      expect(back.fontFamily).toBe('Arial')
      expect(back.richContent).toEqual(runs)
    },
  )

  it('changes nothing for a held box or one that is gone, and leaves the menu open', () => {
    const { store, editing, annotations } = setUp([record({})])
    store.heldBy = { d: { a: 'Ann' } }
    editing.openMenu(new MouseEvent('contextmenu'), annotations()[0])
    editing.actions.size(24)
    editing.actions.font('Georgia')
    expect(annotations()[0].fontSize).toBe(14)
    expect(annotations()[0].fontFamily).toBe('Arial')
    expect(store.historyFor.undo).toHaveLength(0)
    expect(editing.menu.value).not.toBeNull()
    store.heldBy = {}
    editing.openMenu(new MouseEvent('contextmenu'), record({ id: 'gone' }))
    editing.actions.size(24)
    expect(editing.menu.value).not.toBeNull()
  })
})

describe('copies of a locked cover', () => {
  it.each(['duplicate', 'copy and paste'])(
    'made by %s are not locked, and Delete takes them',
    (how) => {
      const { editing, annotations } = setUp([
        record({ id: 'cover', type: 'rectangle', fillStyle: 'solid', locked: true }),
      ])
      editing.openMenu(new MouseEvent('contextmenu'), annotations()[0])
      if (how === 'duplicate') editing.actions.duplicate()
      else {
        editing.actions.copy()
        editing.actions.paste()
      }
      const [cover, copy] = annotations()
      expect(cover.locked).toBe(true)
      expect(copy.locked).toBeUndefined()
      expect(editing.isFrozen(copy)).toBe(false)
      editing.select(copy.id)
      editing.onKey(key('Delete'))
      expect(annotations().map((a) => a.id)).toEqual(['cover'])
    },
  )
})

describe('held annotations', () => {
  it('refuse Delete, and the menu neither recolours nor deletes them', () => {
    const { store, editing, annotations } = setUp([
      record({ id: 'box', type: 'rectangle', color: '#2196F3' }),
    ])
    editing.select('box')
    store.heldBy = { d: { box: 'Ann' } }
    expect(editing.onKey(key('Delete'))).toBe(true)
    editing.openMenu(new MouseEvent('contextmenu'), annotations()[0])
    editing.actions.color('#000000')
    editing.actions.delete()
    expect(annotations().map((a) => [a.id, a.color])).toEqual([['box', '#2196F3']])
  })
})
