import { beforeEach, describe, expect, it } from 'vitest'
import { reactive } from 'vue'
import type { DocumentRecord } from '../../document/records'
import { i18n } from '../../i18n'
import {
  createOfficeDocuments,
  officeErrorText,
  type OfficeLink,
  type OfficeStore,
} from './officeDocuments'

function record(id: string, fields: Partial<DocumentRecord> = {}): DocumentRecord {
  return {
    id,
    name: 'Report.pdf',
    path: null,
    data: new Uint8Array([1]),
    pageCount: 1,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: [],
    outline: [],
    isXfa: false,
    ...fields,
  }
}

let store: OfficeStore & { documents: DocumentRecord[]; active: string | null }
let sent: string[]
let shown: string[]
let link: OfficeLink & { officeFingerprint: string }
let savedAs: number
let answerCopy: boolean
let refuseCheckIn: unknown
const t = (key: string, params?: Record<string, unknown>) =>
  i18n.global.t(key, params ?? {}) as string

function office() {
  return createOfficeDocuments(store, link, {
    load: async (bytes, name) => record(`new${sent.length}`, { name, data: bytes }),
    write: async () => new Uint8Array(4),
    attach: async (id) => void sent.push(`attach ${id}`),
    quiet: (id) => void sent.push(`quiet ${id}`),
    checkIn: async (id, bytes) => {
      sent.push(`check_in ${id} ${bytes.length}`)
      if (refuseCheckIn) throw refuseCheckIn
    },
    showError: (text) => void shown.push(text),
    showInfo: (text) => void shown.push(text),
    askSaveCopy: async (text) => {
      shown.push(text)
      return answerCopy
    },
    saveAs: () => void savedAs++,
    t,
    locale: () => 'en',
  })
}

const shared = (fingerprint: string, more: Record<string, unknown> = {}) => ({
  docId: 'o1',
  version: 2,
  office: 'Front Desk',
  folder: '',
  checkedOut: false,
  fingerprint,
  ...more,
})

beforeEach(() => {
  i18n.global.locale.value = 'en'
  sent = []
  shown = []
  savedAs = 0
  answerCopy = true
  refuseCheckIn = null
  const docs: DocumentRecord[] = []
  const find = (id: string) => docs.find((d) => d.id === id)
  const fake = reactive({
    documents: docs,
    active: null as string | null,
    checkedOutBy: {},
    defaultZoom: 1,
    doc: (id: string) => find(id),
    openDocument(doc: DocumentRecord) {
      fake.documents.push(doc)
      fake.active = doc.id
    },
    setActiveDocument(id: string | null) {
      fake.active = id
    },
    updateDocument(id: string, changes: Partial<DocumentRecord>) {
      Object.assign(
        fake.documents.find((d) => d.id === id)!,
        changes,
      )
    },
    markupInFile(id: string) {
      sent.push(`in file ${id}`)
    },
  })
  store = fake
  link = {
    libraryOffice: 'Front Desk',
    officeFingerprint: 'AA:BB',
    async openDocument(id) {
      sent.push(`open ${id}`)
      return {
        document: { id, name: 'Report.pdf', folder: '', version: 4 },
        bytes: new Uint8Array(3),
      }
    },
    async openVersion(id, version) {
      sent.push(`open_version ${id} ${version}`)
      return new Uint8Array(2)
    },
    async addDocument(name) {
      sent.push(`add ${name}`)
      return { document: { id: 'o9', name: 'Report 2.pdf', folder: '', version: 1 } }
    },
    async saveDocument(id, base, bytes) {
      sent.push(`save ${id} ${base} ${bytes.length}`)
      return { document: { id, version: base + 1 } }
    },
  }
})

describe('office documents', () => {
  it('knows an office document by the office’s fingerprint, not its name', async () => {
    store.documents.push(record('mine', { shared: shared('AA:BB') }))
    store.documents.push(record('theirs', { shared: shared('CC:DD') }))
    const docs = office()
    await docs.openLibraryDocument({ id: 'o1', name: 'Report.pdf', folder: '', version: 2 })
    expect(store.active).toBe('mine')
    expect(sent).toEqual([])

    // Another office under the same name on the same port: its document is refused, nothing sent.
    link.officeFingerprint = 'EE:FF'
    await docs.saveToOffice(store.doc('mine')!, new Uint8Array(5), false)
    expect(sent).toEqual([])
    expect(shown[0]).toContain('Front Desk office, not from the office this computer is joined to')
    expect(shown[0]).toContain('Save a copy of your own instead?')
    expect(savedAs).toBe(1)
  })

  it('opens a library document as shared and attaches it; a version opens as the user’s own copy', async () => {
    const docs = office()
    await docs.openLibraryDocument({ id: 'o1', name: 'Report.pdf', folder: '', version: 4 })
    const opened = store.documents[0]
    expect(opened.shared).toEqual({
      docId: 'o1',
      version: 4,
      office: 'Front Desk',
      folder: '',
      checkedOut: false,
      fingerprint: 'AA:BB',
    })
    expect(sent).toEqual(['open o1', `attach ${opened.id}`])

    await docs.openVersionCopy({ id: 'o1', name: 'Report.PDF', folder: '', version: 4 }, 3)
    const copy = store.documents[1]
    expect(copy.name).toBe('Report (version 3).pdf')
    expect(copy.shared).toBeUndefined()
    expect(copy.path).toBeNull()
  })

  it('saves a new version, or checks in what is checked out here, and ignores the notice of its own save', async () => {
    store.documents.push(record('d', { shared: shared('AA:BB'), isModified: true }))
    const docs = office()
    await docs.saveToOffice(store.doc('d')!, new Uint8Array(5), false)
    expect(sent).toEqual(['save o1 2 5', 'in file d', 'quiet d', 'attach d'])
    expect(store.doc('d')!).toMatchObject({ isModified: false, shared: { version: 3 } })

    sent = []
    store.doc('d')!.shared = shared('AA:BB', { checkedOut: true, version: 3 }) as never
    await docs.saveToOffice(store.doc('d')!, new Uint8Array(6), false)
    expect(sent[0]).toBe('check_in d 6')
  })

  it('reloads an unmodified copy when a newer version is saved elsewhere, and warns about a modified one', async () => {
    store.documents.push(record('a', { shared: shared('AA:BB') }))
    store.documents.push(record('b', { shared: shared('AA:BB'), isModified: true, name: 'B.pdf' }))
    const docs = office()
    await docs.followVersion({ id: 'o1', version: 4, by: 'Ana' })
    expect(store.doc('a')!.shared!.version).toBe(4)
    expect(store.doc('b')!.shared!.version).toBe(2)
    expect(shown).toEqual([
      'Ana saved a new version of B.pdf while you have unsaved changes. Saving now will be refused; save a copy of your own to keep your work.',
    ])
    expect(sent).toEqual(['open o1', 'quiet a', 'in file a', 'attach a'])
  })

  it('adds the current document under the name the office gave it', async () => {
    store.documents.push(record('d', { path: '/home/me/Report.pdf', isModified: true }))
    await office().addCurrentToOffice(store.doc('d')!)
    expect(store.doc('d')!).toMatchObject({
      name: 'Report 2.pdf',
      path: null,
      isModified: false,
      shared: { docId: 'o9', version: 1, fingerprint: 'AA:BB' },
    })
    expect(shown).toEqual([
      'Report 2.pdf is now in the Front Desk office library. Saving it sends it to the office.',
    ])
  })

  it('names the document on its way from or to the office until the transfer ends, failed or not', async () => {
    const docs = office()
    const seen: unknown[] = []
    const take = () => seen.push(docs.busy.value && { ...docs.busy.value })
    let answer: () => void = () => {}
    const held = <T>(value: T) =>
      new Promise<T>((resolve) => {
        take()
        answer = () => resolve(value)
      })
    link.openDocument = () =>
      held({
        document: { id: 'o1', name: 'Big.pdf', folder: '', version: 4 },
        bytes: new Uint8Array(3),
      })
    const opening = docs.openLibraryDocument({ id: 'o1', name: 'Big.pdf', folder: '', version: 4 })
    answer()
    await opening
    take()
    const big = store.documents[0]

    link.saveDocument = (id, base) => held({ document: { id, version: base + 1 } })
    const saving = docs.saveToOffice(big, new Uint8Array(5), false)
    answer()
    await saving
    take()

    // A check-in that is refused still ends the busy state.
    store.doc(big.id)!.shared = shared('AA:BB', { checkedOut: true }) as never
    refuseCheckIn = { key: 'share.checkout.lapsed', message: 'lapsed' }
    const checkIn = docs.sendToOffice(big, new Uint8Array(5))
    take()
    await expect(checkIn).rejects.toThrow()
    take()
    expect(seen).toEqual([
      { kind: 'opening', name: 'Big.pdf' },
      null,
      { kind: 'saving', name: 'Big.pdf' },
      null,
      { kind: 'saving', name: 'Big.pdf' },
      null,
    ])
  })

  it('shows an office refusal in the interface language, with its date as the language writes it', () => {
    const text = officeErrorText(
      {
        key: 'share.library.staleBy',
        message: 'stale',
        params: { name: 'Ana', when: '2026-12-18T09:30:00Z' },
      },
      'en',
    )
    expect(text).toMatch(/^Ana saved a newer version of this document at Dec 18, 2026, \d+:30/)
    expect(officeErrorText({ key: 'share.unknown.key', message: 'As sent' }, 'en')).toBe('As sent')
  })
})
