import { beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import type { DocumentRecord } from '../document/records'
import { contentKeyOf } from '../document/arriving'
import { openedPdfJs } from '../pdfjs'
import { usePdfDocument } from './usePdfDocument'

// pdf.js stands in: each opening gives a document named after its bytes' first byte.
const pdfjs = vi.hoisted(() => ({
  opened: [] as number[],
  closed: [] as unknown[],
  shown: [] as unknown[],
  hidden: [] as unknown[],
  kept: new Map<object, unknown>(),
  gate: null as Promise<void> | null,
}))
vi.mock('../pdfjs', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../pdfjs')>()),
  openPdfJs: async (bytes: Uint8Array) => {
    pdfjs.opened.push(bytes[0])
    if (pdfjs.gate) await pdfjs.gate
    return { name: `doc${bytes[0]}` }
  },
  takeKeptPdfJs: (bytes: object) => pdfjs.kept.get(bytes),
  closePdfJs: async (doc: unknown) => void pdfjs.closed.push(doc),
  showPdfJs: (_bytes: object, doc: unknown) => void pdfjs.shown.push(doc),
  hidePdfJs: (doc: unknown) => void pdfjs.hidden.push(doc),
}))

const named = (doc: unknown) => (doc as { name: string } | null)?.name

function setUp() {
  const d = reactive({ id: 'd', data: new Uint8Array([1]) }) as unknown as DocumentRecord
  let destroyed = false
  const docs = usePdfDocument(
    () => d,
    () => destroyed,
  )
  return { d, docs, destroy: () => (destroyed = true) }
}

beforeEach(() => {
  pdfjs.opened.length = 0
  pdfjs.closed.length = 0
  pdfjs.shown.length = 0
  pdfjs.hidden.length = 0
  pdfjs.kept.clear()
  pdfjs.gate = null
})

describe("the viewer's pdf.js document", () => {
  it('is opened once for the same bytes, and again for new ones, the old closed', async () => {
    const { d, docs } = setUp()
    const [a, b] = await Promise.all([docs.ensure(), docs.ensure()])
    expect(a).toBe(b)
    expect(await docs.ensure()).toBe(a)
    expect(pdfjs.opened).toEqual([1])
    d.data = new Uint8Array([2])
    expect(named(await docs.ensure())).toBe('doc2')
    expect(pdfjs.hidden.map(named)).toEqual(['doc1'])
    expect(pdfjs.closed.map(named)).toEqual(['doc1'])
  })

  it('keeps only the latest bytes when they change while opening', async () => {
    const { d, docs } = setUp()
    let open!: () => void
    pdfjs.gate = new Promise((resolve) => (open = resolve))
    const first = docs.ensure()
    expect(docs.opening()).not.toBe(null)
    d.data = new Uint8Array([3])
    open()
    expect(named(await first)).toBe('doc3')
    expect(pdfjs.closed.map(named)).toEqual(['doc1'])
    expect(named(docs.current())).toBe('doc3')
    expect(docs.opening()).toBe(null)
  })

  it('takes the document the core kept for the same bytes instead of opening another', async () => {
    const { d, docs } = setUp()
    const kept = { name: 'kept' }
    pdfjs.kept.set(d.data, kept)
    expect(await docs.ensure()).toBe(kept)
    expect(pdfjs.opened).toEqual([])
  })

  it('is closed when the viewer went while it opened, and on close', async () => {
    const closing = setUp()
    let open!: () => void
    pdfjs.gate = new Promise((resolve) => (open = resolve))
    const task = closing.docs.ensure()
    closing.destroy()
    open()
    await expect(task).rejects.toThrow()
    expect(pdfjs.closed.map(named)).toEqual(['doc1'])
    expect(closing.docs.current()).toBe(null)

    pdfjs.gate = null
    const { d, docs } = setUp()
    const opened = openedPdfJs(contentKeyOf(d))
    docs.lend()
    expect(pdfjs.shown).toEqual([])
    await docs.ensure()
    // Open for the back end's thumbnails before it is lent (its page in view drawn).
    expect(named(await opened)).toBe('doc1')
    expect(pdfjs.shown).toEqual([])
    docs.lend()
    expect(pdfjs.shown.map(named)).toEqual(['doc1'])
    docs.close()
    expect(pdfjs.hidden.map(named)).toEqual(['doc1'])
    expect(pdfjs.closed.map(named)).toEqual(['doc1', 'doc1'])
    expect(docs.current()).toBe(null)
  })
})
