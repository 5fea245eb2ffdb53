import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'

const messages: string[] = []
vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    if (name === 'plugin:dialog|message') messages.push(String(args.message))
    return null
  }),
  listen: vi.fn(),
}))

const { pagesPdf, pdfinfo } = await import('../testing/pdfTools')
const { createPropertiesDialog } = await import('./properties')
const { loadPDFDocument } = await import('../document')
const { useAppStore } = await import('../store/app')
const { createInterfaceI18n } = await import('../i18n')
const { t } = createInterfaceI18n('en').global
const translate = (k: string, p?: Record<string, unknown>) => (p ? t(k, p) : t(k))

const PDF = pagesPdf(2, [300, 300], '[ /Title (Quarterly) /Author (Ann) /DOCINFO pdfmark')

beforeEach(() => {
  setActivePinia(createPinia())
  messages.length = 0
})

async function opened(extra: { isXfa?: boolean } = {}) {
  const store = useAppStore()
  const record = await loadPDFDocument(PDF, 'q.pdf', '/q.pdf')
  store.openDocument({ ...record, ...extra })
  return { store, dialog: createPropertiesDialog(store, translate) }
}

describe('the properties dialog of the hub', () => {
  it("opens on the document's own properties and writes the edited ones into its bytes", async () => {
    const { store, dialog } = await opened()
    await dialog.openMetadataDialog()
    expect(dialog.state.open).toBe(true)
    expect([dialog.state.metadata!.title, dialog.state.metadata!.author]).toEqual([
      'Quarterly',
      'Ann',
    ])
    const pages = store.activeDocument!.pages
    await dialog.saveMetadata({ ...dialog.state.metadata!, title: 'Yearly', author: '' })
    const doc = store.activeDocument!
    expect(doc.isModified).toBe(true)
    expect(doc.pages).toStrictEqual(pages)
    expect(store.canUndo).toBe(false)
    const info = pdfinfo(doc.data)
    expect([info.Title, info.Author ?? '', info.Producer]).toEqual([
      'Yearly',
      '',
      dialog.state.metadata!.producer,
    ])
  })

  it('refuses an XFA form with the notice, and says why a write failed', async () => {
    const xfa = await opened({ isXfa: true })
    await xfa.dialog.openMetadataDialog()
    expect(xfa.dialog.state.open).toBe(false)
    expect(messages[0]).toContain('The pages of an XFA form hold only its placeholder')

    const { store, dialog } = await opened()
    const doc = store.activeDocument!
    store.updateDocument(doc.id, { data: new Uint8Array([1, 2, 3]), isModified: false })
    await dialog.saveMetadata({ ...(await import('../document')).EMPTY_METADATA })
    expect(messages[1]).toMatch(/^Error saving document metadata: /)
    expect([store.activeDocument!.data.length, store.activeDocument!.isModified]).toEqual([
      3,
      false,
    ])
  })
})
