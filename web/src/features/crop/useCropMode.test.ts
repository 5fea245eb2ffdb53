import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { mount } from '@vue/test-utils'
import type { DocumentRecord, PageRecord } from '../../document/records'
import type { PageViewport, TextItem } from '../../viewer/viewCache'

const notices: string[] = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args: { message?: string }) => {
    if (name === 'plugin:dialog|message') notices.push(args.message ?? '')
    return null
  }),
  listen: vi.fn(),
}))

const { useCropMode } = await import('./useCropMode')
const { createCropMode } = await import('./cropMode')
// The crop mode of the viewer the tests stand in for.
const mode = createCropMode()
const cropMode = mode.state
const leaveCropMode = mode.leave

const page = (n: number, rotation = 0, width = 612, height = 792): PageRecord => ({
  pageNumber: n,
  originalPageIndex: n - 1,
  width,
  height,
  rotation,
  annotations: [],
  formFields: [],
})

function viewerWith(
  doc: DocumentRecord,
  viewports = new Map<number, PageViewport>(),
  text = new Map<number, TextItem[]>(),
) {
  let enter: () => void = () => {}
  const reports: unknown[] = []
  const w = mount(
    defineComponent({
      setup() {
        enter = useCropMode(
          () => doc,
          viewports,
          (m, p) => reports.push([m, p]),
          mode,
          (i) => text.get(i),
        )
        return () => h('div')
      },
    }),
  )
  return { enter: () => enter(), reports, w }
}

const doc = (over: Partial<DocumentRecord>): DocumentRecord => ({
  id: 'd',
  name: 'a.pdf',
  path: null,
  data: new Uint8Array([1]),
  pageCount: 3,
  currentPage: 2,
  zoom: 2,
  rotation: 0,
  isModified: false,
  pages: [page(1), page(2, 90, 792, 612), page(3)],
  outline: [],
  isXfa: false,
  ...over,
})

afterEach(() => leaveCropMode())

describe('entering crop mode from the viewer', () => {
  it('takes the current page as shown: the drawn size over the zoom, else the record', () => {
    const drawn = new Map([[1, { width: 1584, height: 1224 }]])
    const v = viewerWith(doc({}), drawn)
    v.enter()
    expect(cropMode).toMatchObject({ active: true, docId: 'd', pageNumber: 2, W: 792, H: 612 })
    expect(cropMode.box.x).toBeCloseTo(39.6)
    // Without a drawn page, the record's size; without a current page, the first page.
    const u = viewerWith(doc({ currentPage: 0, pages: [page(1, 0, 0, 0)] }))
    u.enter()
    expect(cropMode).toMatchObject({ pageNumber: 1, W: 612, H: 792 })
    // The viewer going (a tab switch) leaves crop mode.
    u.w.unmount()
    expect(cropMode.active).toBe(false)
    v.w.unmount()
  })

  it('the proposed box starts outside the text of the page as shown (a page turned a quarter)', () => {
    const drawn = new Map([[1, { width: 1584, height: 1224 }]])
    // One line along the unturned page's top edge, nearly as wide as the page:
    // turned, it runs down the right-hand side.
    const line: TextItem = {
      str: 'Heading that runs from edge to edge',
      transform: [12, 0, 0, 12, 10, 780],
      width: 580,
      height: 12,
      fontName: 'F1',
    }
    const v = viewerWith(doc({}), drawn, new Map([[1, [line]]]))
    v.enter()
    expect(cropMode.box.x).toBeCloseTo(39.6)
    expect(cropMode.box.y).toBeCloseTo(4)
    expect(cropMode.box.x + cropMode.box.width).toBeCloseTo(792)
    expect(cropMode.box.y + cropMode.box.height).toBeCloseTo(596)
    v.w.unmount()
  })

  it('an XFA form gets the notice instead of the crop box', async () => {
    notices.length = 0
    const v = viewerWith(doc({ isXfa: true }))
    v.enter()
    expect(cropMode.active).toBe(false)
    await vi.waitFor(() => expect(notices.length).toBe(1))
    v.w.unmount()
  })
})
