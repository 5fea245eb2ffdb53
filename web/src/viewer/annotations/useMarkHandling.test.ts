import { afterEach, describe, expect, it } from 'vitest'
import { ref } from 'vue'
import type { AnnotationRecord } from '../../document/records'
import { useMarkHandling } from './useMarkHandling'

function record(over: Partial<AnnotationRecord>): AnnotationRecord {
  return {
    id: 'a',
    type: 'rectangle',
    pageNumber: 1,
    x: 100,
    y: 100,
    width: 100,
    height: 50,
    color: '#000000',
    ...over,
  } as AnnotationRecord
}

// A store that keeps the records and notes what was recorded for undo.
function fakeStore(records: AnnotationRecord[]) {
  const byId = new Map(records.map((a) => [a.id, a]))
  const history: Array<{ undo: () => void; redo: () => void }> = []
  const recorded: AnnotationRecord[] = []
  const refused: string[][] = []
  return {
    byId,
    history,
    recorded,
    refused,
    held: new Map<string, string>(),
    editingTextAnnotationId: null as string | null,
    tool: 'select',
    updateAnnotation(_doc: string, a: AnnotationRecord, record = true) {
      byId.set(a.id, a)
      if (record) recorded.push(a)
      return true
    },
    pushHistory(_doc: string, step: { undo: () => void; redo: () => void }) {
      history.push(step)
    },
    attempt(change: () => unknown) {
      change()
      return true
    },
    heldByOther(_doc: string, id: string) {
      return this.held.get(id) ?? null
    },
    refuseHeld(_doc: string, ids: string[]) {
      refused.push(ids)
    },
    setTool(tool: string) {
      this.tool = tool
    },
  }
}

function setUp(records: AnnotationRecord[], over: { tool?: string; selectedId?: string } = {}) {
  const store = fakeStore(records)
  const layer = document.createElement('div')
  layer.getBoundingClientRect = () => ({ left: 0, top: 0 }) as DOMRect
  document.body.appendChild(layer)
  const said: unknown[][] = []
  const h = useMarkHandling({
    store: store as never,
    layer: ref(layer),
    docId: () => 'd',
    zoom: () => 2,
    rotation: () => 0,
    tool: () => over.tool ?? 'select',
    selectedId: () => over.selectedId ?? null,
    isFrozen: (a) => a.locked === true || store.held.has(a.id),
    size: () => ({ W: 600, H: 800 }),
    select: (id) => said.push(['select', id]),
    edit: (a) => said.push(['edit', a.id]),
    openLink: (url) => said.push(['link', url]),
    menu: (_e, a) => said.push(['menu', a.id]),
  })
  const mouse = (type: string, x: number, y: number) =>
    new MouseEvent(type, { button: 0, clientX: x, clientY: y, bubbles: true, cancelable: true })
  const pointer = (type: string, x: number, y: number) => document.dispatchEvent(mouse(type, x, y))
  return { h, store, said, mouse, pointer, layer }
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('moving a mark', () => {
  it('drags it in page units, kept on the page, as one undo step', () => {
    const a = record({ id: 'box' })
    const { h, store, mouse, pointer } = setUp([a])
    h.onPress(mouse('mousedown', 220, 220), a)
    pointer('mousemove', 260, 240)
    expect(h.dragging.value).toBe('box')
    // 40 x 20 pixels at zoom 2.
    expect(store.byId.get('box')).toMatchObject({ x: 120, y: 110 })
    // Dragged far off: a strip of it stays on the page.
    pointer('mousemove', 99999, 220)
    expect(store.byId.get('box')!.x).toBe(590)
    pointer('mouseup', 0, 0)
    expect(h.dragging.value).toBe(null)
    expect(store.recorded).toEqual([])
    expect(store.history).toHaveLength(1)
    store.history[0].undo()
    expect(store.byId.get('box')).toMatchObject({ x: 100, y: 100 })
    store.history[0].redo()
    expect(store.byId.get('box')).toMatchObject({ x: 590, y: 100 })
  })

  it('swallows the click that ends a drag, and records nothing for a press without one', () => {
    const a = record({ id: 'box' })
    const { h, store, said, mouse, pointer } = setUp([a])
    h.onPress(mouse('mousedown', 220, 220), a)
    pointer('mouseup', 220, 220)
    expect(store.history).toHaveLength(0)
    h.onPress(mouse('mousedown', 220, 220), a)
    pointer('mousemove', 300, 300)
    pointer('mouseup', 300, 300)
    h.onClick(mouse('click', 300, 300), store.byId.get('box')!)
    expect(said).toEqual([])
    h.onClick(mouse('click', 300, 300), store.byId.get('box')!)
    expect(said).toEqual([['select', 'box']])
  })

  it.each([
    ['another tool', { tool: 'pen' }, record({})],
    ['a locked mark', {}, record({ locked: true })],
  ])('leaves %s alone', (_name, over, a) => {
    const { h, store, mouse, pointer } = setUp([a], over)
    h.onPress(mouse('mousedown', 220, 220), a)
    pointer('mousemove', 300, 300)
    pointer('mouseup', 300, 300)
    expect(store.byId.get(a.id)).toBe(a)
    expect(h.dragging.value).toBe(null)
  })
})

describe('resizing a mark', () => {
  it('selects it and records only the final size', () => {
    const a = record({ id: 'box' })
    const { h, store, said, mouse, pointer } = setUp([a])
    h.onHandlePress(mouse('mousedown', 400, 300), a, 'se')
    pointer('mousemove', 420, 320)
    pointer('mousemove', 440, 340)
    expect(store.recorded).toEqual([])
    pointer('mouseup', 440, 340)
    expect(said).toEqual([['select', 'box']])
    expect(store.recorded).toHaveLength(1)
    expect(store.recorded[0]).toMatchObject({ x: 100, y: 100, width: 120, height: 70 })
  })
})

describe('clicking a mark', () => {
  it.each([
    ['selects a mark', record({ id: 'r' }), {}, [['select', 'r']]],
    [
      'opens a link',
      record({ id: 'l', type: 'link', linkUrl: 'https://a.test/' }),
      {},
      [['link', 'https://a.test/']],
    ],
    [
      'edits the selected text box',
      record({ id: 't', type: 'text' }),
      { selectedId: 't' },
      [['edit', 't']],
    ],
    ['does nothing under another tool', record({ id: 'r' }), { tool: 'pen' }, []],
  ])('%s', (_name, a, over, expected) => {
    const { h, said, mouse } = setUp([a], over)
    h.onClick(mouse('click', 0, 0), a)
    expect(said).toEqual(expected)
  })

  it('refuses a press on a held mark once, whether it ends in a click or a drag', () => {
    const a = record({ id: 'r' })
    const { h, store, mouse, pointer } = setUp([a])
    store.held.set('r', 'Ann')
    // A press and its click: one refusal.
    h.onPress(mouse('mousedown', 220, 220), a)
    pointer('mouseup', 220, 220)
    h.onClick(mouse('click', 220, 220), a)
    expect(store.refused).toEqual([['r']])
    // A drag that ends off the mark (no click): refused as well, and not moved.
    h.onPress(mouse('mousedown', 220, 220), a)
    pointer('mousemove', 300, 300)
    pointer('mouseup', 300, 300)
    expect(store.refused).toEqual([['r'], ['r']])
    expect(store.byId.get('r')).toBe(a)
    expect(h.dragging.value).toBe(null)
  })

  it('asks the store to name who holds a held mark', () => {
    const a = record({ id: 'r' })
    const { h, store, said, mouse } = setUp([a])
    store.held.set('r', 'Ann')
    h.onClick(mouse('click', 0, 0), a)
    expect(store.refused).toEqual([['r']])
    expect(said).toEqual([])
  })

  it('opens a text box on a double click, under the text tool too', () => {
    const a = record({ id: 't', type: 'text' })
    const { h, store, said, mouse } = setUp([a], { tool: 'text' })
    h.onDoubleClick(mouse('dblclick', 0, 0), a)
    expect(store.tool).toBe('select')
    expect(said).toEqual([['edit', 't']])
  })

  it('unselects on a click on the layer itself only', () => {
    const { h, said, layer } = setUp([])
    const inside = document.createElement('span')
    layer.appendChild(inside)
    layer.addEventListener('click', (e) => h.onLayerClick(e))
    inside.click()
    expect(said).toEqual([])
    layer.click()
    expect(said).toEqual([['select', null]])
  })
})
