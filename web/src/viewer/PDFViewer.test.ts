import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createInterfaceI18n } from '../i18n'
import type { DocumentRecord } from '../document/records'
import { useAppStore } from '../store/app'
import { clearViewCache, readCachedView } from './viewCache'
import { contentKeyOf } from '../document/arriving'

// pdf.js stands in: pages of 612 x 792 points whose drawing is a canvas of the right size.
const pagesAsked: number[] = []
const pagesCleaned: number[] = []
/** Pages whose text is read only when the test lets it go. */
const textHeld = new Map<number, () => void>()
function fakePage(n: number) {
  return {
    n,
    rotate: 0,
    getViewport: ({ scale }: { scale: number }) => ({
      width: 612 * scale,
      height: 792 * scale,
      viewBox: [0, 0, 612, 792],
      convertToViewportPoint: (x: number, y: number) => [x, y],
    }),
    getTextContent: async () => {
      if (textHeld.has(n)) await new Promise<void>((resolve) => textHeld.set(n, resolve))
      return { items: [{ str: `page ${n}`, transform: [12, 0, 0, 12, 72, 700] }] }
    },
    getAnnotations: async () => [],
    cleanup: () => pagesCleaned.push(n),
  }
}
const fakeDocument = (count: number) => ({
  numPages: count,
  getPage: async (n: number) => {
    pagesAsked.push(n)
    return fakePage(n)
  },
  annotationStorage: { setValue() {} },
  loadingTask: { destroy: async () => {} },
})
let pageCount = 0
/** How long a wait may take: a thousand page places are laid out slowly on a busy machine. */
const PATIENCE = 300_000

vi.mock('../pdfjs', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../pdfjs')>()),
  openPdfJs: async () => fakeDocument(pageCount),
  takeKeptPdfJs: () => undefined,
  closePdfJs: async () => {},
}))

// Every picture drawn, to see which were given back; while `held` is set,
// drawing waits for it.
const drawn: Array<{ page: number; canvas: HTMLCanvasElement }> = []
let held: Promise<void> | null = null
vi.mock('./render', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./render')>()),
  renderPagePicture: async (
    page: { getViewport(o: { scale: number }): { width: number; height: number } },
    zoom: number,
    _rotation: number,
    options: { signal?: AbortSignal } = {},
  ) => {
    await held
    if (options.signal?.aborted)
      throw Object.assign(new Error('cancelled'), { name: 'RenderingCancelledException' })
    const vp = page.getViewport({ scale: zoom })
    const canvas = document.createElement('canvas')
    canvas.width = vp.width
    canvas.height = vp.height
    drawn.push({ page: (page as unknown as { n: number }).n, canvas })
    return { canvas, width: canvas.width, height: canvas.height, scale: 1 }
  },
}))

// The visibility observer, driven by the test: `show` reports the pages given
// as in view, every other observed row as out of it.
let observed: Element[] = []
let report: ((entries: IntersectionObserverEntry[]) => void) | null = null
class FakeObserver {
  constructor(callback: (entries: IntersectionObserverEntry[]) => void) {
    report = callback
    observed = []
  }
  observe(el: Element) {
    observed.push(el)
  }
  disconnect() {}
  unobserve() {}
}
function show(pages: number[]) {
  report!(
    observed.map((target) => {
      const inView = ((target as HTMLElement).dataset.pages ?? '')
        .split(',')
        .some((n) => pages.includes(Number(n)))
      return {
        target,
        isIntersecting: inView,
        intersectionRatio: inView ? 1 : 0,
      } as unknown as IntersectionObserverEntry
    }),
  )
}

let w: VueWrapper | null = null
beforeEach(() => {
  vi.stubGlobal('IntersectionObserver', FakeObserver)
  report = null
  observed = []
  pagesAsked.length = 0
  pagesCleaned.length = 0
  textHeld.clear()
  drawn.length = 0
  clearViewCache()
})
afterEach(() => {
  w?.unmount()
  w = null
  vi.unstubAllGlobals()
  document.body.innerHTML = ''
})

/** Mounts a viewer of `count` pages; `settled`: waits until it watches its pages (page 1 drawn). */
async function open(count: number, settled = true) {
  pageCount = count
  setActivePinia(createPinia())
  const store = useAppStore()
  store.openDocument({
    id: 'd',
    name: 'long.pdf',
    path: null,
    data: new Uint8Array([1, 2, 3]),
    pageCount: count,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: Array.from({ length: count }, (_, i) => ({
      pageNumber: i + 1,
      originalPageIndex: i,
      width: 612,
      height: 792,
      rotation: 0,
      annotations: [],
      formFields: [],
    })),
    outline: [],
    isXfa: false,
  } as unknown as DocumentRecord)
  const { default: PDFViewer } = await import('./PDFViewer.vue')
  w = mount(PDFViewer, {
    props: { document: store.activeDocument! },
    global: { plugins: [createInterfaceI18n('en')] },
    attachTo: document.body,
  })
  if (settled) await vi.waitFor(() => expect(report).not.toBeNull(), { timeout: PATIENCE })
  return store
}

/** Page numbers of the pages that are components of their own (not a bare place). */
const mountedPages = () =>
  w!.findAll('.pdf-page-wrapper:not(.pdf-page-far)').map((p) => Number(p.attributes('data-page')))
const withPicture = () =>
  w!
    .findAll('.pdf-page-wrapper')
    .filter((p) => p.find('canvas').exists())
    .map((p) => Number(p.attributes('data-page')))

describe('PDFViewer on a long document', () => {
  it('opens with page 1 drawn alone: every page has its place, only page 1 is a page of its own', async () => {
    await open(1000)
    await vi.waitFor(() => expect(withPicture()).toEqual([1]), { timeout: PATIENCE })
    expect(w!.findAll('.pdf-page-wrapper')).toHaveLength(1000)
    expect(mountedPages()).toEqual([1])
    // Page 1 only: no page after it was read to open the view.
    expect(pagesAsked.filter((n) => n !== 1)).toEqual([])
    // A place away from the view has its size without being a page of its own.
    expect(w!.find('.pdf-page-wrapper[data-page="700"]').attributes('style')).toContain(
      'height: 792px',
    )
  })

  it('until page 1 is on screen, only the places near it are made, and one spacer keeps the room of the others', async () => {
    let draw = () => {}
    held = new Promise((resolve) => (draw = resolve))
    try {
      await open(1000, false)
      await flushPromises()
      expect(withPicture()).toEqual([])
      const places = w!.findAll('.pdf-page-wrapper').map((p) => Number(p.attributes('data-page')))
      expect(places).toEqual(Array.from({ length: 9 }, (_, i) => i + 1))
      // 991 pages of 792 px, a gap of 20 px before each but the spacer's own.
      expect(w!.find('.pdf-opening-rest').attributes('style')).toContain(
        `height: ${991 * 792 + 990 * 20}px`,
      )
      draw()
      await vi.waitFor(() => expect(withPicture()).toEqual([1]), { timeout: PATIENCE })
      await vi.waitFor(() => expect(w!.findAll('.pdf-page-wrapper')).toHaveLength(1000), {
        timeout: PATIENCE,
      })
      expect(w!.find('.pdf-opening-rest').exists()).toBe(false)
    } finally {
      held = null
    }
  })

  it('after a jump, only the pages near it are pages of their own and the pictures left behind are given back', async () => {
    await open(1000)
    await vi.waitFor(() => expect(withPicture()).toEqual([1]), { timeout: PATIENCE })
    const first = drawn.find((d) => d.canvas.width > 0)!.canvas
    show([1, 2])
    await vi.waitFor(() => expect(withPicture()).toEqual([1, 2, 3, 4]), { timeout: PATIENCE })

    show([499, 500, 501])
    await vi.waitFor(() => expect(withPicture()).toEqual([497, 498, 499, 500, 501, 502, 503]), {
      timeout: PATIENCE,
    })
    expect(mountedPages()).toEqual([497, 498, 499, 500, 501, 502, 503])
    expect(first.width).toBe(0)
    // Every picture that is not shown has given its pixels back.
    const shown = new Set(w!.findAll('canvas').map((c) => c.element))
    for (const d of drawn) if (!shown.has(d.canvas)) expect(d.canvas.width).toBe(0)
    // What pdf.js kept for drawing each page was given back.
    for (const n of [1, 2, 500]) expect(pagesCleaned).toContain(n)
  })

  it('gives the pictures under way up while another document opens, and draws them once it is open', async () => {
    const { noteDocumentOpening } = await import('./pagesInView')
    await open(1000)
    await vi.waitFor(() => expect(withPicture()).toEqual([1]), { timeout: PATIENCE })
    let draw = () => {}
    held = new Promise((resolve) => (draw = resolve))
    try {
      // Pages 2 to 4 asked for (after the render delay), their drawing held.
      show([1, 2])
      await new Promise((r) => setTimeout(r, 150))
      const opened = noteDocumentOpening()
      draw()
      await new Promise((r) => setTimeout(r, 150))
      expect(withPicture()).toEqual([1])
      // The opening failed (or left this document in view): the pages are drawn.
      opened()
      await vi.waitFor(() => expect(withPicture()).toEqual([1, 2, 3, 4]), { timeout: PATIENCE })
    } finally {
      held = null
    }
  })

  it('a page scrolled away while its text is read keeps neither picture nor text', async () => {
    const store = await open(1000)
    await vi.waitFor(() => expect(withPicture()).toEqual([1]), { timeout: PATIENCE })
    textHeld.set(3, () => {})
    show([1, 2])
    await vi.waitFor(() => expect(withPicture()).toEqual([1, 2, 3, 4]), { timeout: PATIENCE })
    show([500])
    await vi.waitFor(() => expect(withPicture()).toEqual([498, 499, 500, 501, 502]), {
      timeout: PATIENCE,
    })
    textHeld.get(3)!()
    await flushPromises()
    // What the viewer held is kept in the view cache as it goes.
    const doc = store.activeDocument!
    w!.unmount()
    w = null
    const cached = readCachedView(doc.id, doc.zoom, contentKeyOf(doc))!
    expect([...cached.textLayers.keys()].sort((a, b) => a - b)).toEqual([497, 498, 499, 500, 501])
  })

  it('a picture finished after its page was scrolled away is given back, not kept', async () => {
    await open(1000)
    await vi.waitFor(() => expect(withPicture()).toEqual([1]), { timeout: PATIENCE })
    let release!: () => void
    held = new Promise<void>((resolve) => (release = resolve))
    show([1, 2])
    await vi.waitFor(() => expect(pagesAsked).toContain(3), { timeout: PATIENCE })
    show([500])
    release()
    held = null
    await vi.waitFor(() => expect(withPicture()).toEqual([498, 499, 500, 501, 502]), {
      timeout: PATIENCE,
    })
    await flushPromises()
    expect(withPicture()).toEqual([498, 499, 500, 501, 502])
    const early = drawn.filter((d) => d.page >= 2 && d.page <= 4)
    expect(early.length).toBeGreaterThan(0)
    for (const d of early) expect(d.canvas.width).toBe(0)
  })

  it('a page away from the view follows its size as it is read', async () => {
    const store = await open(1000)
    await vi.waitFor(() => expect(withPicture()).toEqual([1]), { timeout: PATIENCE })
    store.activeDocument!.pages[699].height = 400
    await flushPromises()
    expect(w!.find('.pdf-page-wrapper[data-page="700"]').attributes('style')).toContain(
      'height: 400px',
    )
    expect(mountedPages()).toEqual([1])
  })

  it('closing the viewer gives back every picture', async () => {
    await open(40)
    show([1, 2])
    await vi.waitFor(() => expect(withPicture()).toEqual([1, 2, 3, 4]), { timeout: PATIENCE })
    w!.unmount()
    w = null
    expect(drawn.length).toBeGreaterThan(0)
    for (const d of drawn) expect(d.canvas.width).toBe(0)
  })
})

describe('what the features bring to the viewer', () => {
  it('draws a feature layer on each page it is shown on, and opens the page menu with its entries', async () => {
    const { registerViewerFeature } = await import('../app/viewerContributions')
    const { defineComponent, h } = await import('vue')
    const Marker = defineComponent({
      props: { n: { type: Number, required: true } },
      setup: (p) => () => h('div', { class: 'feature-marker', 'data-n': p.n }),
    })
    const chosen: number[] = []
    const remove = registerViewerFeature({
      id: 'marker',
      setup: () => ({ pages: [2] }),
      layers: [
        {
          id: 'mark',
          order: 90,
          component: Marker,
          when: (p, s) => s.pages.includes(p.page.pageNumber),
          props: (p) => ({ n: p.page.pageNumber }),
        },
      ],
      pageMenu: [
        {
          id: 'mark-page',
          order: 10,
          label: 'viewer.edit',
          run: (place) => {
            chosen.push(place.page!.pageNumber)
            place.close()
          },
        },
      ],
    })
    try {
      await open(3)
      show([1, 2, 3])
      await vi.waitFor(() => expect(mountedPages()).toEqual([1, 2, 3]), { timeout: PATIENCE })
      expect(w!.findAll('.feature-marker').map((m) => m.attributes('data-n'))).toEqual(['2'])
      // Above the page's own layers: after the form fields' place, before the page number.
      const page2 = w!.find('.pdf-page-wrapper[data-page="2"]').element
      expect(page2.lastElementChild?.previousElementSibling?.className).toBe('feature-marker')
      await w!.find('.pdf-page-wrapper[data-page="3"]').trigger('contextmenu')
      const entry = w!.find('.context-menu [data-action="mark-page"]')
      expect(entry.text()).toBe('Edit')
      await entry.trigger('click')
      expect(chosen).toEqual([3])
      expect(w!.find('.context-menu').exists()).toBe(false)
    } finally {
      remove()
    }
    // Without the feature, a right-click on a page opens nothing.
    await w!.find('.pdf-page-wrapper[data-page="3"]').trigger('contextmenu')
    expect(w!.find('.context-menu').exists()).toBe(false)
  })
})
