import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { effectScope, nextTick, reactive, watch, type EffectScope } from 'vue'
import type { DocumentRecord } from '../../document/records'
import { hubExtensions } from '../../app/extensions'
import { useXfaForm } from '../../viewer/forms/useXfaForm'
import { CheckoutClient, structureKey, type CheckoutDocuments } from './checkoutClient'

// The window's check-out client is the one this test builds.
let client: CheckoutClient
hubExtensions.rewriteSharedQuietly = (id, write) => client.rewriteQuietly(id, write)

function xfaDocument(shared: boolean): DocumentRecord {
  return reactive({
    id: 'd1',
    name: 'claim.pdf',
    path: null,
    data: new Uint8Array([1, 2, 3]),
    pageCount: 1,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: [
      {
        pageNumber: 1,
        originalPageIndex: 0,
        width: 612,
        height: 792,
        rotation: 0,
        annotations: [],
        formFields: [],
      },
    ],
    outline: [],
    isXfa: true,
    ...(shared
      ? { shared: { docId: 'o1', version: 3, office: 'Front Desk', folder: '', checkedOut: false } }
      : {}),
  }) as DocumentRecord
}

let doc: DocumentRecord
let sent: string[]
let role: string
let scope: EffectScope

/** The document's store, its check-out client and the window's structure watch. */
function windowWith(shared: boolean) {
  doc = xfaDocument(shared)
  const store = reactive({
    documents: [doc],
    doc: (id: string) => (id === doc.id ? doc : undefined),
    liveMarkup: { d1: true },
    checkedOutBy: {},
    updateDocument(_id: string, changes: Partial<DocumentRecord>) {
      Object.assign(doc, changes)
    },
    markupInFile() {},
  })
  client = new CheckoutClient(
    store as unknown as CheckoutDocuments,
    {
      role: () => role,
      async checkOut(id) {
        sent.push(`check_out ${id}`)
        return {}
      },
      async renewCheckOut() {},
      async checkIn() {
        return {}
      },
      async cancelCheckOut() {},
      async openDocument(id) {
        sent.push(`open ${id}`)
        return { document: { version: 3 }, bytes: new Uint8Array([1, 2, 3]) }
      },
      say: (e) => void sent.push(`say ${e.key}`),
    },
    {
      startLiveMarkup: async (id) => void sent.push(`live ${id}`),
      currentMarkupItems: () => [],
      schedulePush: () => {},
    },
    async (bytes) => ({ ...xfaDocument(true), data: bytes }),
    () => 'me',
  )
  client.rememberStructure('d1')
  scope.run(() =>
    watch(
      () => structureKey(doc),
      () => void client.pagesChanged('d1'),
    ),
  )
  const typed = new Uint8Array([7, 7, 7, 7])
  const pdf = {
    annotationStorage: { size: 1, onSetModified: null },
    saveDocument: async () => typed,
  }
  const xfa = scope.run(() =>
    useXfaForm(
      store as never,
      () => doc,
      () => pdf as never,
    ),
  )!
  return { xfa, typed }
}

async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) {
    await nextTick()
    await Promise.resolve()
  }
}

beforeEach(() => {
  sent = []
  role = 'editor'
  scope = effectScope()
})
afterEach(() => {
  scope.stop()
  client.stop()
})

describe('keeping what was typed into an XFA form as the viewer goes', () => {
  it.each(['editor', 'reviewer'])(
    'rewrites an office document’s bytes without checking it out or reverting it (%s)',
    async (who) => {
      role = who
      const { xfa, typed } = windowWith(true)
      await xfa.keepTyped()
      await settle()
      expect(doc.data).toBe(typed)
      expect(doc.isModified).toBe(true)
      expect(sent).toEqual(['live d1'])
      expect(doc.shared!.checkedOut).toBe(false)
      // The new bytes are the baseline: nothing is asked later either.
      await client.pagesChanged('d1')
      expect(sent).toEqual(['live d1'])
    },
  )

  it.each([
    ['editor', 'check_out o1'],
    ['reviewer', 'open o1'],
  ])('where the same bytes written plainly would be a page change (%s)', async (who, asked) => {
    role = who
    windowWith(true)
    doc.data = new Uint8Array([7, 7, 7, 7])
    await settle()
    expect(sent).toContain(asked)
  })

  it('writes a document of the user’s own at once', async () => {
    const { xfa, typed } = windowWith(false)
    await xfa.keepTyped()
    expect(doc.data).toBe(typed)
    expect(doc.isModified).toBe(true)
    expect(sent).toEqual([])
  })
})
