import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import type { AnnotationRecord, DocumentRecord, PageRecord } from '../../document/records'
import { annotation } from '../../testing/records'

const messages: string[] = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args: { message?: string }) => {
    if (name === 'plugin:dialog|message') messages.push(args.message ?? '')
    return null
  }),
  listen: vi.fn(),
}))

const picked: { value: unknown } = { value: null }
vi.mock('../../files/fileService', async (real) => ({
  ...(await real<object>()),
  openImageFile: vi.fn(async () => picked.value),
  compressImage: vi.fn(async (url: string) => url),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { useAppStore } = await import('../../store/app')
const { default: ToolLayer } = await import('./ToolLayer.vue')
const { createToolSession, toolSessionProvision } = await import('./toolSession')
const { passingNotice } = await import('../../shell/messages')

function page(rotation = 0): PageRecord {
  return {
    pageNumber: 1,
    originalPageIndex: 0,
    width: 612,
    height: 792,
    rotation,
    annotations: [],
    formFields: [],
  }
}
function doc(p: PageRecord): DocumentRecord {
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
    pages: [p],
    outline: [],
    isXfa: false,
  }
}

let w: VueWrapper | null = null
let store: ReturnType<typeof useAppStore>
// The state of the viewer the layer stands in.
let session = createToolSession()
function layer(tool: string, rotation = 0, records: AnnotationRecord[] = []) {
  const p = page(rotation)
  p.annotations.push(...records)
  store.openDocument(doc(p))
  store.setTool(tool)
  const turned = rotation % 180 !== 0
  w = mount(ToolLayer, {
    props: {
      docId: 'doc',
      page: store.activeDocument!.pages[0],
      width: turned ? 792 : 612,
      height: turned ? 612 : 792,
      zoom: 1,
      rotation,
      tool,
      frame: { width: 612, height: 792, offsetX: 0, offsetY: 0 },
      isFrozen: (a: AnnotationRecord) => a.locked === true,
    },
    attachTo: document.body,
    global: { plugins: [createInterfaceI18n('en')], provide: toolSessionProvision(session) },
  }) as VueWrapper
  const el = w.element as HTMLElement
  el.getBoundingClientRect = () => ({ left: 0, top: 0, right: 612, bottom: 792 }) as DOMRect
  return el
}
const mouse = (type: string, x: number, y: number, extra: MouseEventInit = {}) =>
  new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, ...extra })
function drag(el: HTMLElement, points: [number, number][], extra: MouseEventInit = {}) {
  el.dispatchEvent(mouse('mousedown', ...points[0]))
  for (const p of points.slice(1)) document.dispatchEvent(mouse('mousemove', ...p, extra))
  document.dispatchEvent(mouse('mouseup', ...points[points.length - 1]))
}
const records = () => store.activeDocument!.pages[0].annotations

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  messages.length = 0
  store = useAppStore()
  session = createToolSession()
})
afterEach(() => {
  w?.unmount()
  w = null
  vi.restoreAllMocks()
})

describe('the tool layer', () => {
  it('a rectangle on a page turned 90° is stored unturned, one undo step', () => {
    const el = layer('rectangle', 90)
    drag(el, [
      [100, 100],
      [150, 120],
      [200, 150],
    ])
    expect(records()).toHaveLength(1)
    expect(records()[0]).toMatchObject({
      type: 'rectangle',
      x: 100,
      y: 592,
      width: 50,
      height: 100,
    })
    store.undo()
    expect(records()).toHaveLength(0)
  })

  it('the first redaction mark of a document brings the notice, later ones do not', () => {
    const ticks = passingNotice.tick
    const el = layer('redact')
    drag(el, [
      [10, 10],
      [60, 40],
    ])
    drag(el, [
      [10, 100],
      [60, 140],
    ])
    expect(records().map((r) => r.type)).toEqual(['redaction', 'redaction'])
    // Said in passing, once: a message box would take the next key meant for the window.
    expect(passingNotice).toMatchObject({ kind: 'hint', tick: ticks + 1 })
    expect(passingNotice.text).toMatch(/until you apply/)
    expect(messages.filter((m) => m.includes('until you apply'))).toHaveLength(0)
  })

  it('Escape drops a drawing in progress', () => {
    const el = layer('freehand')
    el.dispatchEvent(mouse('mousedown', 10, 10))
    document.dispatchEvent(mouse('mousemove', 50, 50))
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    document.dispatchEvent(mouse('mouseup', 50, 50))
    expect(records()).toHaveLength(0)
  })

  it('Shift draws a straight freehand line', () => {
    const el = layer('freehand')
    drag(
      el,
      [
        [10, 10],
        [30, 40],
        [90, 12],
      ],
      { shiftKey: true },
    )
    expect(records()[0].points).toEqual([
      { x: 10, y: 10 },
      { x: 90, y: 12 },
    ])
  })

  it('an eraser gesture cuts strokes, spares the locked cover and is undone in one step', () => {
    const line = Array.from({ length: 11 }, (_, i) => ({ x: 100 + i * 20, y: 300 }))
    const el = layer('eraser', 0, [
      annotation('freehand', { id: 'ink', points: line, x: 100, y: 300, width: 200, height: 1 }),
      annotation('rectangle', {
        id: 'cover',
        x: 150,
        y: 290,
        width: 100,
        height: 20,
        locked: true,
      }),
      annotation('circle', { id: 'ring', x: 400, y: 500, width: 30, height: 30 }),
    ])
    drag(el, [
      [200, 295],
      [200, 305],
      [410, 510],
    ])
    const ink = records().filter((r) => r.type === 'freehand')
    expect(ink).toHaveLength(2)
    expect(records().map((r) => r.id)).toContain('cover')
    expect(records().map((r) => r.id)).not.toContain('ring')
    store.undo()
    expect(
      records()
        .map((r) => r.id)
        .sort(),
    ).toEqual(['cover', 'ink', 'ring'])
    expect(records().find((r) => r.id === 'ink')!.points).toEqual(line)
  })

  it('a stamp chosen in the picker is placed centred on the press and the tool becomes "select"', async () => {
    // happy-dom has no canvas: a drawing surface that draws nothing.
    const ctx = new Proxy({}, { get: () => () => {}, set: () => true })
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as never)
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/png;base64,')
    const el = layer('stamp', 270)
    el.dispatchEvent(mouse('mousedown', 300, 400))
    await nextTick()
    document.body.querySelectorAll<HTMLButtonElement>('.stamp-option')[0].click()
    await nextTick()
    const stamp = records()[0]
    expect(stamp).toMatchObject({ type: 'stamp', content: 'APPROVED', width: 60, height: 200 })
    expect(stamp.x + stamp.width / 2).toBeCloseTo(612 - 400)
    expect(stamp.y + stamp.height / 2).toBeCloseTo(300)
    expect(store.currentTool).toBe('select')
  })
})

describe('links from a drag', () => {
  it.each([
    ['example.org', 'https://example.org', 'select'],
    ['javascript:alert(1)', null, 'link'],
  ])('%j', async (typed, stored, toolAfter) => {
    const el = layer('link')
    drag(el, [
      [100, 300],
      [180, 302],
      [260, 301],
    ])
    await nextTick()
    const input = document.body.querySelector<HTMLInputElement>('#link-address')!
    input.value = typed
    input.dispatchEvent(new Event('input'))
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    await nextTick()
    expect(records().map((r) => r.linkUrl ?? null)).toEqual(stored ? [stored] : [])
    expect(store.currentTool).toBe(toolAfter)
    if (!stored) expect(document.body.textContent).toContain('Only web addresses')
  })

  it('a dragged link is tinted like every link record, its address confirmed with the button', async () => {
    const el = layer('link')
    drag(el, [
      [100, 300],
      [260, 301],
    ])
    await nextTick()
    const input = document.body.querySelector<HTMLInputElement>('#link-address')!
    input.value = 'example.org'
    input.dispatchEvent(new Event('input'))
    document.body.querySelector<HTMLButtonElement>('[data-action=add-link]')!.click()
    await nextTick()
    expect(records().map((r) => [r.linkUrl, r.opacity])).toEqual([['https://example.org', 0.2]])
  })

  it('marks the dragged row on the page as shown while the address is asked for', async () => {
    // Down the page turned by 90: along its (unrotated) line at y 492, no text there.
    const el = layer('link', 90)
    drag(el, [
      [300, 100],
      [301, 180],
      [302, 260],
    ])
    await nextTick()
    const marks = [...el.querySelectorAll<HTMLElement>('.link-target-row')]
    expect(marks.map((m) => [m.style.left, m.style.top, m.style.width, m.style.height])).toEqual([
      ['286px', '100px', '14px', '160px'],
    ])
    document.body
      .querySelector('#link-address')!
      .dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await nextTick()
    expect(el.querySelectorAll('.link-target-row')).toHaveLength(0)
    expect(store.currentTool).toBe('link')
  })
})

describe('placing a picture', () => {
  // happy-dom decodes no pictures: one that "loads" at the size its name says.
  class FakeImage {
    naturalWidth = 0
    naturalHeight = 0
    onload: (() => void) | null = null
    onerror: (() => void) | null = null
    set src(url: string) {
      const size = /image\/png;base64,(\d+)x(\d+)/.exec(url)
      setTimeout(() => {
        if (!size) return this.onerror?.()
        this.naturalWidth = Number(size[1])
        this.naturalHeight = Number(size[2])
        this.onload?.()
      })
    }
  }
  const pick = (name: string, text: string) => ({
    path: `/tmp/${name}`,
    name,
    data: new TextEncoder().encode(text),
  })

  it.each([
    ['a large photograph', pick('photo.png', ''), true],
    ['a file that is no picture', pick('notes.png', 'not a picture'), false],
  ])('%s', async (_, file, placed) => {
    vi.stubGlobal('Image', FakeImage)
    // The picked bytes' Base64 is what the fake decoder reads its size from.
    picked.value = placed
      ? { ...file, data: Uint8Array.from(atob('1200x900'), (c) => c.charCodeAt(0)) }
      : file
    const el = layer('image')
    el.dispatchEvent(mouse('mousedown', 300, 400))
    // The picture is read and decoded before it is placed (or refused).
    await vi.waitFor(() => expect(records().length + messages.length).toBeGreaterThan(0), {
      timeout: 10_000,
    })
    if (placed) {
      expect(records()[0]).toMatchObject({
        type: 'image',
        x: 150,
        y: 287.5,
        width: 300,
        height: 225,
      })
      expect(store.currentTool).toBe('select')
    } else {
      expect(records()).toHaveLength(0)
      expect(messages.some((m) => m.includes('cannot be read'))).toBe(true)
      expect(store.currentTool).toBe('image')
    }
    vi.unstubAllGlobals()
  })
})

describe('outlines', () => {
  it.each([
    ['an area closed with Enter', 'measure-area', 'Enter', 1, '12.45 m²'],
    ['a perimeter dropped with Escape', 'measure-perimeter', 'Escape', 0, ''],
  ])('%s', async (_, tool, key, made, label) => {
    const { setMeasureScale } = await import('../measuring/scaleState')
    setMeasureScale({ paper: 1, paperUnit: 'mm', real: 0.1, realUnit: 'm' })
    const el = layer(tool)
    for (const [x, y] of [
      [100, 100],
      [200, 100],
      [200, 200],
      [100, 200],
    ] as const) {
      el.dispatchEvent(mouse('mousedown', x, y))
      document.dispatchEvent(mouse('mouseup', x, y))
    }
    document.dispatchEvent(new KeyboardEvent('keydown', { key }))
    expect(records()).toHaveLength(made)
    if (made)
      expect(records()[0]).toMatchObject({
        type: 'measure',
        content: label,
        width: 100,
        height: 100,
      })
  })

  it('a double click finishes with its point once', async () => {
    const el = layer('measure-perimeter')
    for (const [x, y, detail] of [
      [0, 0, 1],
      [30, 0, 1],
      [30, 40, 1],
      [30, 40, 2],
    ] as const) {
      el.dispatchEvent(mouse('mousedown', x, y, { detail }))
      document.dispatchEvent(mouse('mouseup', x, y))
    }
    expect(records()[0].points).toHaveLength(3)
  })
})

describe('live measurement labels', () => {
  const live = () => document.querySelector<HTMLElement>('.measure-label.live')

  it('a distance shows its value beside the pointer while drawn, none once released', async () => {
    const { setMeasureScale } = await import('../measuring/scaleState')
    setMeasureScale({ paper: 1, paperUnit: 'mm', real: 0.1, realUnit: 'm' })
    const el = layer('measure-distance', 90)
    el.dispatchEvent(mouse('mousedown', 100, 100))
    document.dispatchEvent(mouse('mousemove', 150, 100))
    await nextTick()
    // 50 units at 1:100 on paper: 1.76 m, its corner 12 px right of and above the end.
    expect(live()?.textContent?.trim()).toBe('1.76 m')
    expect(live()?.style.left).toBe('162px')
    expect(live()?.style.top).toBe('88px')
    document.dispatchEvent(mouse('mousemove', 200, 100))
    await nextTick()
    expect(live()?.textContent?.trim()).toBe('3.53 m')
    document.dispatchEvent(mouse('mouseup', 200, 100))
    await nextTick()
    expect(live()).toBeNull()
    expect(records()[0].content).toBe('3.53 m')
  })

  it('an outline counts the pointer as its next point; a perimeter is measured closed', async () => {
    const { setMeasureScale } = await import('../measuring/scaleState')
    setMeasureScale({ paper: 1, paperUnit: 'mm', real: 0.1, realUnit: 'm' })
    for (const [tool, label] of [
      ['measure-area', '12.45 m²'],
      ['measure-perimeter', '14.11 m'],
    ]) {
      const el = layer(tool)
      for (const [x, y] of [
        [100, 100],
        [200, 100],
        [200, 200],
      ] as const) {
        el.dispatchEvent(mouse('mousedown', x, y))
        document.dispatchEvent(mouse('mouseup', x, y))
      }
      el.dispatchEvent(mouse('mousemove', 100, 200))
      // The pointer over something else (another page) leaves the label where it was.
      document.dispatchEvent(mouse('mousemove', 900, 900))
      await nextTick()
      expect(live()?.textContent?.trim()).toBe(label)
      expect(live()?.style.left).toBe('112px')
      expect(el.querySelector(tool === 'measure-area' ? 'polygon' : 'polyline')).not.toBeNull()
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
      await nextTick()
      expect(live()).toBeNull()
      w?.unmount()
      w = null
    }
  })
})

describe('the text tool', () => {
  it('a drag makes an empty box in the text settings, selects the tool and hands it on', () => {
    const el = layer('text', 90)
    store.setToolSettings({ fontSize: 20, textColor: '#112233', fontFamily: 'Courier' })
    drag(el, [
      [100, 100],
      [400, 160],
    ])
    expect(records()).toHaveLength(1)
    const r = records()[0]
    // 300 × 60 as shown on the page turned by 90: 60 × 300 unturned.
    expect(r).toMatchObject({ type: 'text', content: '', width: 60, height: 300 })
    expect(r).toMatchObject({ color: '#112233', fontSize: 20, fontFamily: 'Courier' })
    expect(store.currentTool).toBe('select')
    expect(w!.emitted('editText')?.[0]?.[0]).toMatchObject({ id: r.id })
  })

  it('a press on an existing box edits that box instead of making one', () => {
    const box = annotation('text', { id: 'box', x: 50, y: 50, width: 200, height: 24 })
    const el = layer('text', 0, [box])
    drag(el, [
      [60, 60],
      [61, 61],
    ])
    expect(records()).toHaveLength(1)
    expect(store.currentTool).toBe('select')
    expect(w!.emitted('editText')?.[0]?.[0]).toMatchObject({ id: 'box' })
  })

  it('Escape during a drag makes nothing', () => {
    const el = layer('text')
    el.dispatchEvent(mouse('mousedown', 100, 100))
    document.dispatchEvent(mouse('mousemove', 200, 200))
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    document.dispatchEvent(mouse('mouseup', 200, 200))
    expect(records()).toHaveLength(0)
    expect(store.currentTool).toBe('text')
  })
})

describe('the comment tool', () => {
  it('a press on a turned page opens a sticky note anchored on the paper, the tool becomes select', async () => {
    const el = layer('comment', 90)
    const openNote = session.note
    el.dispatchEvent(mouse('mousedown', 100, 50))
    document.dispatchEvent(mouse('mouseup', 100, 50))
    // (100, 50) shown on a page turned by 90 is (50, 792 - 100) on the paper.
    expect(openNote.value?.target).toEqual({ kind: 'anchor', anchor: { x: 50, y: 692 } })
    expect(store.currentTool).toBe('select')
    expect(records()).toHaveLength(0)
  })
})

describe('what a drawing shows and where it acts', () => {
  const green = (v: string) => /#00aa00|rgba?\(0, 170, 0/i.test(v)

  it.each([
    ['rectangle', 'color'],
    ['circle', 'color'],
    ['highlight', 'background'],
    ['underline', 'color'],
    ['strikethrough', 'color'],
  ] as const)('the %s preview shows the chosen colour', async (tool, property) => {
    const el = layer(tool)
    store.setToolSettings({ color: '#00AA00' })
    el.dispatchEvent(mouse('mousedown', 100, 100))
    document.dispatchEvent(mouse('mousemove', 200, 160))
    await nextTick()
    const shown = el.querySelector<HTMLElement>(`.drawing.${tool}`)!
    expect(green(shown.style[property])).toBe(true)
    document.dispatchEvent(mouse('mouseup', 200, 160))
  })

  it('the eraser acts only over its own page: a stroke by the page edge survives a pass beyond it', () => {
    // A stroke 4 below the page bottom's edge; the pointer passes 4 beyond the edge.
    const line = Array.from({ length: 11 }, (_, i) => ({ x: 100 + i * 20, y: 788 }))
    const el = layer('eraser', 0, [
      annotation('freehand', { id: 'ink', points: line, x: 100, y: 788, width: 200, height: 1 }),
    ])
    drag(el, [
      [50, 700],
      [200, 796],
      [250, 796],
    ])
    expect(records().map((r) => r.id)).toEqual(['ink'])
  })

  it('a distance dragged onto another page ends at the edge of its own', () => {
    const el = layer('measure-distance')
    drag(el, [
      [100, 700],
      [100, 850],
      [100, 900],
    ])
    expect(records()[0].points).toEqual([
      { x: 100, y: 700 },
      { x: 100, y: 792 },
    ])
  })
})

describe('a change of tool', () => {
  const ctx = new Proxy({}, { get: () => () => {}, set: () => true })
  it.each([
    ['a stroke being drawn', 'freehand', '.drawing-preview path'],
    ['a box being drawn', 'rectangle', '.drawing.rectangle'],
    ['the stamp picker', 'stamp', '.stamp-option'],
    ['the address entry of a dragged link', 'link', '#link-address'],
  ])('drops %s', async (_, tool, shown) => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as never)
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/png;base64,')
    const el = layer(tool)
    const held = tool === 'freehand' || tool === 'rectangle'
    el.dispatchEvent(mouse('mousedown', 100, 300))
    document.dispatchEvent(mouse('mousemove', 180, 340))
    document.dispatchEvent(mouse('mousemove', 260, 380))
    if (!held) document.dispatchEvent(mouse('mouseup', 260, 380))
    await nextTick()
    expect(document.body.querySelector(shown)).not.toBeNull()
    store.setTool('circle')
    await w!.setProps({ tool: 'circle' })
    expect(document.body.querySelector(shown)).toBeNull()
    // The release that follows finishes nothing with the new tool.
    document.dispatchEvent(mouse('mouseup', 260, 380))
    await nextTick()
    expect(records()).toHaveLength(0)
  })
})
