import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { flushPromises } from '@vue/test-utils'

type Handler = (args: Record<string, unknown>) => unknown
const handlers = new Map<string, Handler>()
const calls: Array<[string, Record<string, unknown>]> = []

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    calls.push([name, args])
    const h = handlers.get(name)
    if (!h) throw `Command ${name} not found`
    return h(args)
  }),
  listen: vi.fn(async () => () => {}),
}))

const { makePdf, qpdf } = await import('../../testing/pdfTools')
const { createDocumentFlows } = await import('../../app/flows')
const { createActionDispatcher } = await import('../../app/actions')
const { useAppStore } = await import('../../store/app')
const { createInterfaceI18n } = await import('../../i18n')
const { bytesPending, contentKeyOf, documentBytes, DocumentStillReading, ReadingStopped } =
  await import('../../document')
const { readHeldRange, LATEST_MS, RANGE_PIECE } = await import('./openInParts')
const { showPdfJs } = await import('../../pdfjs')
const { registerOpening } = await import('./register')
// The window registers opening with the hub at start.
registerOpening()
const { needsRecoveryCopy } = await import('../recovery/recoverySync')
const { provideFeature } = await import('../../app/pendingFeatures')

const { t } = createInterfaceI18n('en').global
const translate = (key: string, params?: Record<string, unknown>) =>
  params ? t(key, params) : t(key)

const PDF = makePdf([
  { width: 612, height: 792 },
  { width: 300, height: 400 },
])
const LOCKED = qpdf(PDF, ['--encrypt', 'secret', 'owner', '256', '--'])
const NAME = 'held-1'

let store: ReturnType<typeof useAppStore>
let flows: ReturnType<typeof createDocumentFlows>
/** Holds the range reads from now on, until `arrive` or `failRead`. */
let holdReads: () => void
let arrive: () => void
let failRead: (err: unknown) => void

function called(name: string) {
  return calls.filter(([n]) => n === name).map(([, a]) => a)
}

/** Hands over one file that the back end reads in parts: `file`'s bytes. */
function handOver(file: Uint8Array) {
  handlers.set('get_pending_file', () =>
    called('get_pending_file').length === 1 ? '/docs/big.pdf' : null,
  )
  handlers.set('read_pdf_file', (a) => (a.inParts ? { name: NAME, length: file.byteLength } : file))
  let gate: Promise<void> | null = null
  holdReads = () => {
    gate = new Promise<void>((resolve, reject) => {
      arrive = resolve
      failRead = reject
    })
  }
  handlers.set('read_document_range', async (a) => {
    if (gate) await gate
    if (a.name !== NAME) throw 'The document is no longer held for reading'
    return file.slice(Number(a.begin), Number(a.end))
  })
}

beforeEach(() => {
  setActivePinia(createPinia())
  store = useAppStore()
  flows = createDocumentFlows({ store, t: translate })
  handlers.clear()
  calls.length = 0
  handlers.set('is_pdf_encrypted', () => ({ encrypted: false, needs_password: false }))
  handlers.set('scan_pdf_security', () => ({
    is_safe: true,
    risk_level: 'none',
    threats: [],
    summary: '',
  }))
  handlers.set('write_pdf_file', () => null)
  handlers.set('write_turned_pdf_file', () => true)
  handlers.set('plugin:dialog|message', () => null)
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => vi.restoreAllMocks())

describe('a large file read in parts', () => {
  it('is shown before its bytes arrive; actions and saving wait, then run on the real bytes', async () => {
    handOver(PDF)
    await flows.openPendingFiles()
    holdReads()

    const doc = store.activeDocument!
    expect([doc.name, doc.pageCount, doc.pages[1].width]).toEqual(['big.pdf', 2, 300])
    // The checks named the held bytes instead of carrying them.
    expect(called('is_pdf_encrypted')[0].data).toEqual({ $ref: NAME })
    expect(called('scan_pdf_security')[0].data).toEqual({ $ref: NAME })
    const ranges = called('read_document_range').length
    expect(ranges).toBeGreaterThan(0)

    expect(bytesPending(doc)).toBe(true)
    expect(() => doc.data).toThrow(DocumentStillReading)
    expect(() => doc.data).toThrow('The document is still being read')
    const key = contentKeyOf(doc)

    const seen: Uint8Array[] = []
    const { dispatch } = createActionDispatcher({
      store,
      flows,
      t: translate,
      quit: vi.fn(),
      openUndoHistory: vi.fn(),
      editMetadata: vi.fn(),
      repairDocument: vi.fn(),
      more: { probe: () => seen.push(store.activeDocument!.data) },
    })
    // An annotation needs no bytes; its recovery copy waits for them.
    store.updateDocument(doc.id, { isModified: true })
    expect(needsRecoveryCopy(store.activeDocument!)).toBe(false)
    expect(dispatch('probe')).toBe(true)
    expect(dispatch('zoom-in')).toBe(true)
    const saving = flows.saveActive()
    await flushPromises()
    expect(seen).toEqual([])
    expect(doc.zoom).toBeGreaterThan(1.25)
    expect(called('write_turned_pdf_file')).toEqual([])

    // The whole read started as soon as something waited: one piece for this small file.
    expect(called('read_document_range').slice(ranges)).toEqual([
      { name: NAME, begin: 0, end: PDF.byteLength },
    ])
    arrive()
    await saving
    await flushPromises()
    expect(seen).toHaveLength(1)
    const bytes = seen[0]
    expect(bytes).toEqual(PDF)
    // Changed in nothing but its pages' turns (none), it is written by the back end from those bytes.
    expect(called('write_turned_pdf_file').map((a) => [a.path, a.data])).toEqual([
      ['/docs/big.pdf', bytes],
    ])
    expect(bytesPending(doc)).toBe(false)
    expect(await documentBytes(doc)).toBe(bytes)
    store.updateDocument(doc.id, { isModified: true })
    expect(needsRecoveryCopy(store.activeDocument!)).toBe(true)
    // What the viewer keys its pdf.js document on stays, until the bytes are replaced.
    expect(contentKeyOf(doc)).toBe(key)
    const other = PDF.slice()
    store.updateDocument(doc.id, { data: other })
    expect(contentKeyOf(store.activeDocument!)).toBe(other)
  })

  it('has its whole bytes asked for once the viewer lends its document, or at the latest time', async () => {
    let shown = 0
    /** The ranges asked for since the document was shown (pdf.js's own come before). */
    const later = () => called('read_document_range').slice(shown)
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    try {
      handOver(PDF)
      await flows.openPendingFiles()
      shown = called('read_document_range').length
      await vi.advanceTimersByTimeAsync(LATEST_MS / 2)
      // pdf.js's ranges are quiet long since: the whole waits for page 1.
      expect(later()).toEqual([])
      // The viewer has painted page 1 and lends the document.
      showPdfJs(contentKeyOf(store.activeDocument!), {} as never)
      await flushPromises()
      expect(later()).toEqual([{ name: NAME, begin: 0, end: PDF.byteLength }])

      store.closeDocument(store.activeDocument!.id)
      calls.length = 0
      handOver(PDF)
      await flows.openPendingFiles()
      shown = called('read_document_range').length
      await vi.advanceTimersByTimeAsync(LATEST_MS - 1)
      expect(later()).toEqual([])
      // No viewer lent it: the whole is asked for at the latest time.
      await vi.advanceTimersByTimeAsync(1)
      expect(later()).toEqual([{ name: NAME, begin: 0, end: PDF.byteLength }])
    } finally {
      vi.useRealTimers()
    }
  })

  it('whose whole read fails is closed with a message, and nothing waiting on it is written', async () => {
    handOver(PDF)
    await flows.openPendingFiles()
    holdReads()
    const doc = store.activeDocument!
    const saving = flows.saveActive()
    failRead('Task failed: the command ended without a reply')
    await saving
    await flushPromises()
    expect(store.documents).toEqual([])
    expect([...called('write_pdf_file'), ...called('write_turned_pdf_file')]).toEqual([])
    const messages = called('plugin:dialog|message').map((a) => String(a.message))
    expect(messages.join('\n')).toContain('big.pdf')
    await expect(documentBytes(doc)).rejects.toBe('Task failed: the command ended without a reply')
    expect(() => doc.data).toThrow(DocumentStillReading)
  })

  it('that needs a password takes the usual road once its whole bytes are here', async () => {
    handOver(LOCKED)
    let checked: () => void = () => {}
    const checking = new Promise<void>((resolve) => (checked = resolve))
    handlers.set('is_pdf_encrypted', () => {
      holdReads()
      checked()
      return { encrypted: true, needs_password: true }
    })
    const opening = flows.openPendingFiles()
    await checking
    await flushPromises()
    expect(flows.state.password.open).toBe(false)
    arrive()
    await opening
    expect(flows.state.password.open).toBe(true)
    expect(store.documents).toEqual([])
    expect(called('read_document_range').at(-1)).toEqual({
      name: NAME,
      begin: 0,
      end: LOCKED.byteLength,
    })
  })

  it('that is no PDF is said so without waiting for its bytes', async () => {
    handOver(new TextEncoder().encode('x'.repeat(4000)))
    await flows.openPendingFiles()
    const messages = called('plugin:dialog|message').map((a) => String(a.message))
    expect(messages).toHaveLength(1)
    expect(messages[0]).toContain('big.pdf')
    expect(store.documents).toEqual([])
    expect(called('scan_pdf_security')).toEqual([])
  })
})

describe('a large file closed before its bytes arrived', () => {
  it('stops its read: nothing more is asked for, what waited gives up quietly, nothing is written', async () => {
    handOver(PDF)
    await flows.openPendingFiles()
    holdReads()
    const doc = store.activeDocument!
    // A save waits for the bytes: the whole read starts and its piece is under way.
    const saving = flows.saveActive()
    await flushPromises()
    const asked = called('read_document_range').length
    expect(called('read_document_range').at(-1)).toEqual({
      name: NAME,
      begin: 0,
      end: PDF.byteLength,
    })

    await flows.closeDocumentTab(doc.id)
    expect(store.documents).toEqual([])
    arrive()
    await saving
    await flushPromises()
    await expect(documentBytes(doc)).rejects.toThrow(ReadingStopped)
    await expect(documentBytes(doc)).rejects.toThrow(
      'The document was closed before its bytes were read',
    )
    expect(() => doc.data).toThrow(DocumentStillReading)
    expect(called('read_document_range')).toHaveLength(asked)
    expect(called('write_pdf_file')).toEqual([])
    expect(called('plugin:dialog|message')).toEqual([])
  })
})

describe('the Open dialog', () => {
  /** The dialog answers `file` (in parts when asked for them) for `path`. */
  function choose(path: string, file: Uint8Array) {
    handlers.set('open_pdf_dialog', (a) => ({
      path,
      name: path.slice(path.lastIndexOf('/') + 1),
      data: a.inParts ? { name: NAME, length: file.byteLength } : file,
    }))
    handlers.set('read_document_range', (a) => {
      if (a.name !== NAME) throw 'The document is no longer held for reading'
      return file.slice(Number(a.begin), Number(a.end))
    })
  }

  it('opens a large file in parts, and a large picture whole for images-to-PDF', async () => {
    const photo = new Uint8Array(5000).fill(7)
    photo.set([0xff, 0xd8, 0xff, 0xe0])
    const pictures: unknown[] = []
    const unprovide = provideFeature('images-to-pdf', (arg) => pictures.push(arg))
    try {
      const cases = [
        { path: '/p/big.pdf', file: PDF, document: true },
        // A PDF named like a picture is a document all the same.
        { path: '/p/scan.PNG', file: PDF, document: true },
        { path: '/p/photo.jpg', file: photo, document: false },
      ]
      for (const c of cases) {
        calls.length = 0
        pictures.length = 0
        choose(c.path, c.file)
        await flows.openFromDialog()
        expect(called('open_pdf_dialog')[0].inParts, c.path).toBe(true)
        const name = c.path.slice(3)
        if (c.document) {
          expect(store.activeDocument?.name, c.path).toBe(name)
          expect(called('is_pdf_encrypted')[0].data, c.path).toEqual({ $ref: NAME })
          expect(await documentBytes(store.activeDocument!)).toEqual(c.file)
          expect(pictures).toEqual([])
        } else {
          expect(pictures, c.path).toEqual([[{ name, data: c.file }]])
          expect(called('is_pdf_encrypted')).toEqual([])
        }
      }
      expect(called('plugin:dialog|message')).toEqual([])
    } finally {
      unprovide()
    }
  })
})

describe('reading a held range', () => {
  it('asks for a long range in pieces the back end answers and puts them in place', async () => {
    const asked: Array<[number, number]> = []
    const read = async (_name: string, begin: number, end: number) => {
      asked.push([begin, end])
      return new Uint8Array(end - begin).fill((begin / RANGE_PIECE) & 0xff)
    }
    const end = 2 * RANGE_PIECE + 5
    const bytes = await readHeldRange(NAME, 3, end, read)
    expect(asked).toEqual([
      [3, RANGE_PIECE + 3],
      [RANGE_PIECE + 3, 2 * RANGE_PIECE + 3],
      [2 * RANGE_PIECE + 3, end],
    ])
    expect(bytes.byteLength).toBe(end - 3)
    expect([bytes[0], bytes[RANGE_PIECE], bytes[end - 4]]).toEqual([0, 1, 2])
  })
})
