import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import LinksLayer from './LinksLayer.vue'
import TextLayer from './TextLayer.vue'
import { copyText, textOfSelection } from './selection'
import type { TextItem } from '../viewCache'

const mounted: VueWrapper[] = []
afterEach(() => {
  for (const w of mounted.splice(0)) w.unmount()
  document.body.innerHTML = ''
  vi.restoreAllMocks()
})

function keep<T extends VueWrapper>(w: T): T {
  mounted.push(w)
  return w
}

describe('LinksLayer', () => {
  const links = [
    { url: 'https://example.org/a', x: 10, y: 20, width: 30, height: 10 },
    { url: 'javascript:alert(1)', x: 10, y: 40, width: 30, height: 10 },
  ]

  it('never gives the web view an address to follow; click, middle click and Enter hand it over', async () => {
    const w = keep(
      mount(LinksLayer, {
        props: { links, zoom: 2, width: 200, height: 300 },
        attachTo: document.body,
      }),
    )
    const anchors = w.findAll('a.document-link')
    expect(anchors).toHaveLength(2)
    for (const a of anchors) {
      expect(a.attributes('href')).toBeUndefined()
      expect(a.attributes('draggable')).toBe('false')
    }
    expect(anchors[0].attributes('style')).toContain(
      'left: 20px; top: 40px; width: 60px; height: 20px',
    )
    await anchors[0].trigger('click')
    await anchors[1].trigger('auxclick', { button: 1 })
    await anchors[1].trigger('auxclick', { button: 2 })
    await anchors[0].trigger('keydown', { key: 'Enter' })
    await anchors[0].trigger('keydown', { key: 'a' })
    expect(w.emitted('open')).toEqual([[links[0].url], [links[1].url], [links[0].url]])
  })
})

describe('copying', () => {
  it('keeps the clipboard item when the system clipboard refuses, and logs only', async () => {
    const add = vi.fn()
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: () => Promise.reject(new Error('denied')) },
    })
    copyText({ addToClipboard: add }, 'x'.repeat(101))
    await Promise.resolve()
    await Promise.resolve()
    expect(add).toHaveBeenCalledWith({
      type: 'text',
      content: 'x'.repeat(101),
      preview: `${'x'.repeat(100)}...`,
    })
    expect(error.mock.calls[0][0]).toBe('Failed to copy to system clipboard:')
  })
})

describe('TextLayer', () => {
  const run = (str: string, x: number, top: number): TextItem => ({
    str,
    transform: [12, 0, 0, 12, x, 792 - top],
    width: str.length * 6,
    height: 12,
    fontName: 'F1',
  })

  it('puts page text in the DOM as text only, and reads a selection back line by line', async () => {
    const items = [run('<img src=x onerror=alert(1)>', 10, 100), run('second line', 10, 120)]
    const w = keep(
      mount(TextLayer, {
        props: {
          items,
          viewport: { width: 612, height: 792, offsetX: 0, offsetY: 0 },
          zoom: 1,
          rotation: 0,
          annotations: [],
          tool: 'select',
          toolColor: '#ffeb3b',
        },
        attachTo: document.body,
      }),
    )
    await flushPromises()
    const spans = w.findAll('.text-layer-item')
    expect(spans.map((s) => s.text())).toEqual(items.map((i) => i.str))
    expect(w.find('img').exists()).toBe(false)
    const range = document.createRange()
    range.setStart(spans[0].element.firstChild!, 5)
    range.setEnd(spans[1].element.firstChild!, 6)
    const selection = document.getSelection()!
    selection.removeAllRanges()
    selection.addRange(range)
    expect(textOfSelection(selection)).toBe('src=x onerror=alert(1)>\nsecond')
  })

  it('turns its frame with the page and lets covered text through', () => {
    const items = [run('hidden', 10, 100), run('shown', 10, 300)]
    const cover = {
      id: 'c',
      type: 'rectangle',
      fillStyle: 'solid',
      locked: true,
      color: '#ff0000',
      x: 0,
      y: 80,
      width: 200,
      height: 30,
    }
    const w = keep(
      mount(TextLayer, {
        props: {
          items,
          viewport: { width: 792, height: 612, offsetX: 0, offsetY: 0 },
          zoom: 1,
          rotation: 90,
          annotations: [cover as never],
          tool: 'select',
          toolColor: '#000',
        },
      }),
    )
    expect(w.find('.text-layer-frame').attributes('style')).toContain(
      'translate(792px, 0px) rotate(90deg)',
    )
    const [hidden, shown] = w.findAll('.text-layer-item')
    expect(hidden.attributes('style')).toContain('pointer-events: none')
    expect(shown.attributes('style')).not.toContain('pointer-events')
    expect(w.findAll('.text-layer-blocker')).toHaveLength(1)
  })
})

describe('SearchHighlights', async () => {
  const { default: SearchHighlights } = await import('./SearchHighlights.vue')
  const frame = { width: 612, height: 792, offsetX: 0, offsetY: 0 }
  it('shows the hits of its own page by index in the bytes, so reordered pages keep theirs', () => {
    const results = [
      { pageNumber: 1, originalPageIndex: 2, x: 72, y: 700, width: 50, height: 20 },
      { pageNumber: 3, originalPageIndex: 0, x: 72, y: 600, width: 50, height: 20 },
      { pageNumber: 1, x: 10, y: 10, width: 5, height: 5 },
    ]
    // The page now shown first is the one at index 2 in the bytes.
    const w = keep(
      mount(SearchHighlights, {
        props: {
          results,
          current: 0,
          pageNumber: 1,
          originalPageIndex: 2,
          frame,
          zoom: 2,
          rotation: 90,
        },
      }),
    )
    const boxes = w.findAll('.search-highlight')
    expect(boxes).toHaveLength(2)
    expect(boxes[0].classes()).toContain('current')
    // Bottom on the baseline: top = (792 − 700 − 20) · 2.
    expect(boxes[0].attributes('style')).toContain(
      'left: 144px; top: 144px; width: 100px; height: 40px',
    )
    expect(w.find('.search-highlights-layer').attributes('style')).toContain('rotate(90deg)')
  })

  it('draws no box for a hit not placed yet (found in the file’s text), the current one included', () => {
    const results = [
      { pageNumber: 1, originalPageIndex: 0, text: 'word', unplaced: true },
      { pageNumber: 1, originalPageIndex: 0, x: 72, y: 600, width: 50, height: 20 },
    ]
    const w = keep(
      mount(SearchHighlights, {
        props: {
          results,
          current: 0,
          pageNumber: 1,
          originalPageIndex: 0,
          frame,
          zoom: 1,
          rotation: 0,
        },
      }),
    )
    const boxes = w.findAll('.search-highlight')
    expect(boxes).toHaveLength(1)
    expect(boxes[0].classes()).not.toContain('current')
  })
})
