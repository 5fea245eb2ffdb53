// Writing accessibility fixes from the window's flow on a real file: one undo
// step each, read back by qpdf; a fix whose document changed meanwhile is
// dropped; a failure says so and changes nothing.
import { beforeEach, describe, expect, it, vi } from 'vitest'

const messages: string[] = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    if (name.startsWith('plugin:dialog|')) messages.push(String(args.message))
    return null
  }),
  listen: vi.fn(async () => () => {}),
}))

const { createPinia, setActivePinia } = await import('pinia')
const { useAppStore } = await import('../../store/app')
const { loadPDFDocument } = await import('../../document')
const { infoOf, pagesPdf, qpdfJson, qpdfText, catalogOf } = await import('../../testing/pdfTools')
const { createInterfaceI18n } = await import('../../i18n')
const { createAccessibilityFlow } = await import('./accessibilityFlow')

async function setUp() {
  setActivePinia(createPinia())
  const store = useAppStore()
  store.openDocument(await loadPDFDocument(pagesPdf(2), 'report.pdf', '/tmp/report.pdf'))
  const i18n = createInterfaceI18n('en').global
  const flow = createAccessibilityFlow({
    store,
    t: (k, p) => (p ? i18n.t(k, p) : i18n.t(k)),
    flushTextEditing: () => {},
  })
  flow.open()
  return { store, flow, id: store.activeDocument!.id }
}

beforeEach(() => {
  messages.length = 0
})

describe('accessibility fixes', () => {
  it('writes a fix as one undo step, counted once written', async () => {
    const { store, flow, id } = await setUp()
    await flow.applyAccessibilityFix({
      title: '  Annual report  ',
      displayTitle: true,
      language: 'en-GB',
    })
    const json = qpdfJson(store.doc(id)!.data)
    expect(qpdfText(infoOf(json)['/Title'])).toBe('Annual report')
    expect(qpdfText(catalogOf(json)['/Lang'])).toBe('en-GB')
    expect(flow.state.fixedAt).toBe(1)
    expect(store.doc(id)!.isModified).toBe(true)
    const history = store.getDocumentHistory(id)
    expect(history.undoStack.map((s) => s.label?.key)).toEqual(['history.accessibility'])
    const fixed = store.doc(id)!.data
    expect(store.undo()).toBe(true)
    expect(store.doc(id)!.data).not.toBe(fixed)
  })

  it('says when the bytes cannot be fixed, and changes nothing', async () => {
    const { store, flow, id } = await setUp()
    store.updateDocument(id, { data: new Uint8Array([1, 2, 3]) })
    await flow.applyAccessibilityFix({ title: 'x' })
    expect(messages[0]).toMatch(/^Could not apply the fix: /)
    expect(flow.state.fixedAt).toBe(0)
    expect(store.getDocumentHistory(id).undoStack).toEqual([])
  })
})
