import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import type { DocumentRecord, PageRecord } from '../../document/records'
import { annotation } from '../../testing/records'
import {
  CheckoutClient,
  CHECK_OUT_RENEW_MS,
  structureKey,
  type CheckoutDocuments,
  type CheckoutOffice,
} from './checkoutClient'
import type { ShareError } from './shareStore'

function page(n: number, rotation = 0): PageRecord {
  return {
    pageNumber: n,
    originalPageIndex: n - 1,
    width: 612,
    height: 792,
    rotation,
    annotations: [],
    formFields: [],
  }
}

function makeDoc(): DocumentRecord {
  return reactive({
    id: 'd1',
    name: 'plan.pdf',
    path: null,
    data: new Uint8Array([1]),
    pageCount: 2,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: [page(1), page(2)],
    outline: [],
    isXfa: false,
    shared: { docId: 'o1', version: 3, office: 'F1', folder: '', checkedOut: false },
  }) as DocumentRecord
}

let doc: DocumentRecord | undefined
let store: CheckoutDocuments & { checkedOutBy: Record<string, string> }
let sent: string[]
let said: string[]
let refuse: Record<string, ShareError | undefined>
let role: string
let client: CheckoutClient
const pushes: string[] = []

beforeEach(() => {
  vi.useFakeTimers()
  doc = makeDoc()
  sent = []
  said = []
  refuse = {}
  role = 'editor'
  pushes.length = 0
  store = reactive({
    doc: (id: string) => (doc && id === doc.id ? doc : undefined),
    liveMarkup: { d1: true },
    checkedOutBy: {},
    updateDocument(_id: string, changes: Partial<DocumentRecord>) {
      Object.assign(doc!, changes)
    },
    markupInFile() {},
  }) as never
  const office: CheckoutOffice = {
    role: () => role,
    async checkOut(id, base) {
      sent.push(`check_out ${id} ${base}`)
      if (refuse.check_out) throw refuse.check_out
      return {}
    },
    async renewCheckOut(id) {
      sent.push(`renew ${id}`)
      if (refuse.renew) throw refuse.renew
    },
    async checkIn(id, base, bytes, markup) {
      sent.push(`check_in ${id} ${base} ${bytes.length} ${(markup as unknown[]).length}`)
      if (refuse.check_in) throw refuse.check_in
      return { document: { version: base + 1 } }
    },
    async cancelCheckOut(id) {
      sent.push(`cancel ${id}`)
    },
    async openDocument(id) {
      sent.push(`open ${id}`)
      return { document: { version: 5 }, bytes: new Uint8Array([9, 9]) }
    },
    say: (e) => void said.push(e.key),
  }
  client = new CheckoutClient(
    store,
    office,
    {
      startLiveMarkup: async (id) => void sent.push(`live ${id}`),
      currentMarkupItems: () => [{ id: 'a' }, { id: 'form:x' }],
      schedulePush: (id) => void pushes.push(id),
    },
    async (bytes) => ({ ...makeDoc(), data: bytes, pages: [page(1), page(2)] }),
    () => 'me',
  )
  client.rememberStructure('d1')
})
afterEach(() => {
  client.stop()
  vi.useRealTimers()
})

describe('check-out', () => {
  it('leaves annotations alone, and counts a new buffer and a visible size change as page changes', () => {
    const before = structureKey(doc!)
    doc!.pages[0].annotations.push(annotation('rectangle'))
    doc!.pages[0].width = 612.3
    expect(structureKey(doc!)).toBe(before)
    doc!.pages[0].width = 613
    expect(structureKey(doc!)).not.toBe(before)
    doc!.pages[0].width = 612
    doc!.data = new Uint8Array([1])
    expect(structureKey(doc!)).not.toBe(before)
  })

  it('checks an Editor’s page change out once, marks the document modified and renews every 30 s', async () => {
    doc!.pages[0].rotation = 90
    const first = client.pagesChanged('d1')
    void client.pagesChanged('d1') // a second change while asking sends nothing more
    await first
    expect(sent).toEqual(['check_out o1 3'])
    expect(doc!.shared!.checkedOut).toBe(true)
    expect(doc!.isModified).toBe(true)
    doc!.pages[1].rotation = 90
    await client.pagesChanged('d1')
    expect(sent).toEqual(['check_out o1 3'])
    await vi.advanceTimersByTimeAsync(CHECK_OUT_RENEW_MS)
    expect(sent).toEqual(['check_out o1 3', 'renew o1'])
  })

  it.each([
    ['a Reviewer', () => void (role = 'reviewer'), 'share.checkout.editorsOnly'],
    ['someone else has it', () => void (store.checkedOutBy = { d1: 'Ana' }), 'share.checkout.busy'],
    [
      'a newer version',
      () => void (refuse.check_out = { key: 'share.checkout.newerBy', message: '', params: {} }),
      'share.checkout.newerBy',
    ],
  ])('undoes a refused page change by reopening the office’s version (%s)', async (_, set, key) => {
    set()
    doc!.pages[0].rotation = 90
    await client.pagesChanged('d1')
    expect(said).toEqual([key])
    expect(sent).toContain('open o1')
    expect(sent).toContain('live d1')
    expect(doc!.pages[0].rotation).toBe(0)
    expect(doc!.shared).toMatchObject({ version: 5, checkedOut: false })
    expect(doc!.isModified).toBe(false)
  })

  it('keeps the change, silently, when the check-out fails for another reason', async () => {
    refuse.check_out = { key: 'share.err.connectionLost', message: 'lost' }
    doc!.pages[0].rotation = 90
    await client.pagesChanged('d1')
    expect(said).toEqual([])
    expect(sent).toEqual(['check_out o1 3'])
    expect(doc!.pages[0].rotation).toBe(90)
  })

  it('checks in with the bytes and every markup item, then is a plain office document again', async () => {
    doc!.pages[0].rotation = 90
    await client.pagesChanged('d1')
    await client.checkInShared('d1', new Uint8Array(10))
    expect(sent.at(-1)).toBe('check_in o1 3 10 2')
    expect(doc!.shared).toMatchObject({ version: 4, checkedOut: false })
    expect(doc!.isModified).toBe(false)
    // The saved structure is the new baseline.
    await client.pagesChanged('d1')
    expect(sent.filter((s) => s.startsWith('check_out'))).toHaveLength(1)
  })

  it('gives a check-out back when the document closes, and one granted after it closed at once', async () => {
    doc!.pages[0].rotation = 90
    await client.pagesChanged('d1')
    client.releaseCheckOut('d1')
    expect(sent).toEqual(['check_out o1 3', 'cancel o1'])

    sent = []
    doc = makeDoc()
    client.rememberStructure('d1')
    doc.pages[0].rotation = 90
    const asking = client.pagesChanged('d1')
    doc = undefined // closed while asking
    await asking
    expect(sent).toEqual(['check_out o1 3', 'cancel o1'])
  })

  it('after a lapse asks once more on the same version; a refusal is said and the local pages stay', async () => {
    doc!.pages[0].rotation = 90
    await client.pagesChanged('d1')
    refuse.renew = { key: 'share.checkout.lapsed', message: '' }
    refuse.check_out = { key: 'share.checkout.busy', message: '', params: { name: 'Ana' } }
    await client.renew()
    expect(sent).toEqual(['check_out o1 3', 'renew o1', 'check_out o1 3'])
    expect(said).toEqual(['share.checkout.busy'])
    expect(doc!.shared!.checkedOut).toBe(false)
    expect(doc!.pages[0].rotation).toBe(90)
    expect(pushes).toEqual(['d1'])
    expect(client.isCheckedOutHere('d1')).toBe(false)
  })

  it('after a lapse takes the check-out again when the office allows it', async () => {
    doc!.pages[0].rotation = 90
    await client.pagesChanged('d1')
    refuse.renew = { key: 'share.checkout.busy', message: '' }
    await client.renew()
    expect(doc!.shared!.checkedOut).toBe(true)
    expect(client.isCheckedOutHere('d1')).toBe(true)
    expect(said).toEqual([])
  })

  it('ignores page changes while the document settles, and takes the result as the baseline', async () => {
    client.pauseStructureWatch('d1')
    doc!.data = new Uint8Array([2])
    await client.pagesChanged('d1')
    await client.resyncShared('d1')
    await client.pagesChanged('d1')
    expect(sent).toEqual(['live d1'])
  })

  it('makes a document live again after a quiet rewrite that failed, so later page changes count', async () => {
    expect(() =>
      client.rewriteQuietly('d1', () => {
        throw new Error('no bytes')
      }),
    ).toThrow('no bytes')
    await vi.advanceTimersByTimeAsync(0)
    doc!.pages[0].rotation = 90
    await client.pagesChanged('d1')
    expect(sent).toEqual(['live d1', 'check_out o1 3'])
  })
})
