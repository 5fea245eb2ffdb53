import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'

const replies = new Map<string, (args: Record<string, unknown>) => unknown>()
const messages: string[] = []
vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    if (name.startsWith('plugin:dialog|')) messages.push(String(args.message))
    const r = replies.get(name)
    if (!r) throw `Command ${name} not found`
    return r(args)
  }),
}))

const { makePdf } = await import('../testing/pdfTools')
const { annotation } = await import('../testing/records')
const { repairActiveDocument } = await import('./repair')
const { loadPDFDocument } = await import('../document')
const { useAppStore } = await import('../store/app')
const { createInterfaceI18n } = await import('../i18n')
const { t } = createInterfaceI18n('en').global
const translate = (k: string, p?: Record<string, unknown>, n?: number) =>
  n !== undefined ? t(k, p ?? {}, n) : p ? t(k, p) : t(k)

const TEN = makePdf(Array.from({ length: 10 }, () => ({ width: 300, height: 300 })))
const EIGHT = makePdf(Array.from({ length: 8 }, () => ({ width: 300, height: 300 })))

beforeEach(() => {
  setActivePinia(createPinia())
  replies.clear()
  messages.length = 0
  replies.set('plugin:dialog|message', () => null)
  replies.set('plugin:dialog|ask', () => true)
  replies.set('is_qpdf_available', () => true)
})

describe('repairing the active document', () => {
  it('recovers 8 of 10 pages: carries annotations by position, says so, and one undo restores all', async () => {
    const store = useAppStore()
    const record = await loadPDFDocument(TEN, 'ten.pdf', '/ten.pdf')
    store.openDocument(record)
    for (const n of [1, 8, 9, 10])
      store.addAnnotation(record.id, annotation('text', { id: `a${n}`, pageNumber: n }))
    let named: unknown
    replies.set('repair_pdf', (a) => {
      named = (a as { name?: string }).name
      return EIGHT
    })
    await repairActiveDocument(store, translate)
    // qpdf's messages name the document by its own name.
    expect(named).toBe('ten.pdf')
    const doc = store.activeDocument!
    expect(doc.pageCount).toBe(8)
    expect(doc.pages.flatMap((p) => p.annotations.map((a) => [a.id, a.pageNumber]))).toEqual([
      ['a1', 1],
      ['a8', 8],
    ])
    expect(doc.isModified).toBe(true)
    expect(messages.at(-1)).toBe(
      'Document repaired, but only 8 of 10 pages could be recovered. Check it before saving, and keep your original file.',
    )
    store.undo()
    expect(store.activeDocument!.pageCount).toBe(10)
    expect(store.activeDocument!.pages.flatMap((p) => p.annotations.map((a) => a.id))).toEqual([
      'a1',
      'a8',
      'a9',
      'a10',
    ])
  })

  it('without qpdf says it is needed; a failed repair says why', async () => {
    const store = useAppStore()
    store.openDocument(await loadPDFDocument(TEN, 'ten.pdf', null))
    replies.set('is_qpdf_available', () => false)
    await repairActiveDocument(store, translate)
    expect(messages).toEqual([
      'Repairing documents requires qpdf, which was not found. Install qpdf and try again.',
    ])
    replies.set('is_qpdf_available', () => true)
    replies.set('repair_pdf', () => {
      throw 'The document is too damaged to repair'
    })
    await repairActiveDocument(store, translate)
    expect(messages.at(-1)).toBe(
      'Could not repair the document: The document is too damaged to repair',
    )
    expect(store.activeDocument!.isModified).toBe(false)
  })
})
