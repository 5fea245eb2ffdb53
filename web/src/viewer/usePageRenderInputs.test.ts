import { beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import type { DocumentRecord } from '../document/records'
import type { PDFDocumentProxy, PDFPageProxy } from '../pdfjs'
import { usePageRenderInputs } from './usePageRenderInputs'

const reads = vi.hoisted(() => ({ bytes: 0, fail: false }))
vi.mock('../document/arriving', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../document/arriving')>()),
  documentBytes: async () => {
    reads.bytes++
    if (reads.fail) throw new Error('gone')
    return new Uint8Array([1])
  },
}))
vi.mock('../document/standardAnnotations', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../document/standardAnnotations')>()),
  ownAnnotationIdsOf: async (_bytes: Uint8Array, records: Map<number, string[]>) =>
    new Map([...records].filter(([, ids]) => ids.length > 0).map(([i]) => [i, [`${i}R`]])),
}))

function setUp(annotations: string[][], fields: Array<{ name: string; value?: string }>) {
  const d = reactive({
    id: 'd',
    pages: annotations.map((ids, i) => ({
      pageNumber: i + 1,
      originalPageIndex: i,
      annotations: ids.map((id) => ({ id })),
      formFields: i === 0 ? fields.map((f) => ({ type: 'text', ...f })) : [],
    })),
  }) as unknown as DocumentRecord
  return { d, inputs: usePageRenderInputs(() => d) }
}

// A pdf.js document whose storage notes what is set, and a page with one text widget.
function pdfDoc() {
  const stored = new Map<string, string>()
  const storage = {
    setValue: (id: string, v: { value: string }) => stored.set(id, v.value),
    remove: (id: string) => stored.delete(id),
  }
  return { stored, doc: { annotationStorage: storage } as unknown as PDFDocumentProxy }
}
let widgetReads = 0
const page = {
  getAnnotations: async () => {
    widgetReads++
    return [{ id: '7R', fieldType: 'Tx', fieldName: 'name' }]
  },
} as unknown as PDFPageProxy

beforeEach(() => {
  reads.bytes = 0
  reads.fail = false
  widgetReads = 0
})

describe('typed form values', () => {
  it('are put into the storage, and taken out again once the field has none', async () => {
    const { d, inputs } = setUp([[]], [{ name: 'name', value: 'Ann' }])
    const { stored, doc } = pdfDoc()
    const before = inputs.typedKey.value
    expect(await inputs.putPageValues(doc, page)).toBe(true)
    expect(stored.get('7R')).toBe('Ann')
    d.pages[0].formFields.splice(0, 1)
    expect(inputs.typedKey.value).not.toBe(before)
    expect(await inputs.putPageValues(doc, page)).toBe(false)
    expect(stored.has('7R')).toBe(false)
  })

  it('leave a page without any alone, its widgets unread', async () => {
    const { inputs } = setUp([[]], [])
    expect(await inputs.putPageValues(pdfDoc().doc, page)).toBe(false)
    expect(widgetReads).toBe(0)
  })
})

describe("the program's own annotations", () => {
  it('are read once per pdf.js document', async () => {
    const { inputs } = setUp([['a'], [], ['b', 'c']], [])
    const { doc } = pdfDoc()
    expect(await inputs.ownAnnotationsOf(doc)).toEqual(
      new Map([
        [0, ['0R']],
        [2, ['2R']],
      ]),
    )
    await inputs.ownAnnotationsOf(doc)
    expect(reads.bytes).toBe(1)
    await inputs.ownAnnotationsOf(pdfDoc().doc)
    expect(reads.bytes).toBe(2)
    inputs.forget()
    await inputs.ownAnnotationsOf(doc)
    expect(reads.bytes).toBe(3)
  })

  it('are none without records, the bytes unread, and none when they cannot be read', async () => {
    const { inputs } = setUp([[], []], [])
    expect((await inputs.ownAnnotationsOf(pdfDoc().doc)).size).toBe(0)
    expect(reads.bytes).toBe(0)
    reads.fail = true
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const failing = setUp([['a']], [])
    expect((await failing.inputs.ownAnnotationsOf(pdfDoc().doc)).size).toBe(0)
    expect(warn).toHaveBeenCalled()
    warn.mockRestore()
  })
})
