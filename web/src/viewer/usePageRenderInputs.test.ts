import { beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import type { DocumentRecord } from '../document/records'
import type { PDFDocumentProxy } from '../pdfjs'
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

/** A pdf.js document (only its identity counts here). */
function pdfDoc() {
  return { doc: { annotationStorage: {} } as unknown as PDFDocumentProxy }
}

beforeEach(() => {
  reads.bytes = 0
  reads.fail = false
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
