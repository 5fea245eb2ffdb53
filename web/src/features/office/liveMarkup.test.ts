import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import type { DocumentRecord, PageRecord } from '../../document/records'
import { annotation, formField } from '../../testing/records'
import { Holds } from '../../viewer/annotations/holds'
import {
  canonicalJson,
  LiveMarkup,
  type MarkItem,
  type MarkupDocuments,
  type MarkupOffice,
  type MarkupState,
} from './liveMarkup'
import type { ShareError } from './shareStore'

const ME = 'mine'

/**
 * An office markup layer as the host keeps it: items with versions, a
 * revision per change, refusals of stale versions, holds by session.
 */
class FakeLayer implements MarkupOffice {
  seeded = false
  rev = 0
  items = new Map<string, MarkItem & { rev: number }>()
  deletedAt = new Map<string, number>()
  holds: Array<{ item: string; holder: string; session: string }> = []
  said: string[] = []
  calls: string[] = []
  refuse: Record<string, ShareError> = {}

  private state(since: number): MarkupState {
    const full = since === 0 || since > this.rev
    return {
      rev: this.rev,
      seeded: this.seeded,
      full,
      items: [...this.items.values()]
        .filter((i) => full || i.rev > since)
        .map(({ rev: _rev, ...item }) => structuredClone(item)),
      deleted: full ? [] : [...this.deletedAt].filter(([, r]) => r > since).map(([id]) => id),
      holds: [...this.holds],
    }
  }
  /** Another computer's change. */
  change(id: string, value: unknown, by = 'Ana'): void {
    const version = (this.items.get(id)?.version ?? 0) + 1
    this.items.set(id, { id, version, value, updated_by: by, rev: ++this.rev })
  }
  remove(id: string): void {
    this.items.delete(id)
    this.deletedAt.set(id, ++this.rev)
  }
  async markup(_id: string, since: number) {
    this.calls.push(`markup ${since}`)
    return this.state(since)
  }
  async seedMarkup(_id: string, items: unknown[]) {
    this.calls.push(`seed ${items.length}`)
    this.seeded = true
    for (const value of items) this.change((value as { id: string }).id, value, 'me')
    return this.state(0)
  }
  async putMarkup(_id: string, item: string, base: number, value: unknown, _session: string) {
    this.calls.push(`put ${item} ${base}`)
    if (this.refuse[item]) throw this.refuse[item]
    const now = this.items.get(item)?.version ?? 0
    if (now !== base)
      throw { key: 'share.markup.staleBy', message: 'stale', params: { name: 'Ana' } }
    this.change(item, value, 'me')
    return { version: now + 1 }
  }
  async deleteMarkup(_id: string, item: string, base: number, _session: string) {
    this.calls.push(`delete ${item} ${base}`)
    const now = this.items.get(item)?.version ?? 0
    if (now !== base) throw { key: 'share.markup.stale', message: 'stale' }
    this.remove(item)
  }
  say(error: ShareError) {
    this.said.push(error.key)
  }
}

function page(pageNumber: number, annotations = [] as PageRecord['annotations']): PageRecord {
  return {
    pageNumber,
    originalPageIndex: pageNumber - 1,
    width: 612,
    height: 792,
    rotation: 0,
    annotations,
    formFields: [],
  }
}

function makeStore(doc: DocumentRecord): MarkupDocuments {
  return reactive({
    documents: [doc],
    doc: (id: string) => (id === doc.id ? doc : undefined),
    heldBy: {},
    checkedOutBy: {},
    liveMarkup: {},
    formTouched: {},
    formLive: {},
    formRemoteTick: 0,
    updateDocument(_id: string, changes: Partial<DocumentRecord>) {
      Object.assign(doc, changes)
    },
  }) as MarkupDocuments
}

let layer: FakeLayer
let doc: DocumentRecord
let store: MarkupDocuments
let live: LiveMarkup

function setUp(pages: PageRecord[]) {
  doc = reactive({
    id: 'd1',
    name: 'a.pdf',
    path: null,
    data: new Uint8Array(),
    pageCount: pages.length,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages,
    outline: [],
    isXfa: false,
    shared: { docId: 'o1', version: 1, office: 'F1', folder: '', checkedOut: false },
  }) as DocumentRecord
  store = makeStore(doc)
  const holds = new Holds(
    {
      hold: async (_o, item, session) => {
        layer.calls.push(`hold ${item}`)
        layer.holds.push({ item, holder: 'me', session })
      },
      release: async () => {},
      say: (e) => layer.say(e as ShareError),
      fetch: (office) => live.markupNewsArrived(office),
    },
    () => ME,
  )
  live = new LiveMarkup(store, layer, holds, () => ME, 250)
}

const ids = () => doc.pages.flatMap((p) => p.annotations.map((a) => a.id)).sort()
const push = async () => {
  live.schedulePush('d1')
  await vi.advanceTimersByTimeAsync(300)
}

beforeEach(() => {
  vi.useFakeTimers()
  layer = new FakeLayer()
})
afterEach(() => {
  live.dispose()
  vi.useRealTimers()
})

describe('live markup', () => {
  it('seeds an unseeded layer with the file’s annotations and goes live without losing any', async () => {
    setUp([page(1, [annotation('rectangle', { id: 'r1' })]), page(2)])
    await live.startLiveMarkup('d1')
    expect(layer.calls).toEqual(['markup 0', 'seed 1'])
    expect(ids()).toEqual(['r1'])
    expect(store.liveMarkup.d1).toBe(true)
    // Nothing to send: what is here is what the office has.
    await push()
    expect(layer.calls.filter((c) => c.startsWith('put'))).toEqual([])
  })

  it('pushes only changed items, 250 ms after the last change, and never echoes a remote one', async () => {
    setUp([page(1), page(2)])
    layer.seeded = true
    await live.startLiveMarkup('d1')
    doc.pages[0].annotations.push(annotation('rectangle', { id: 'mine' }))
    live.schedulePush('d1')
    await vi.advanceTimersByTimeAsync(200)
    live.schedulePush('d1')
    await vi.advanceTimersByTimeAsync(200)
    expect(layer.calls).not.toContain('put mine 0')
    await vi.advanceTimersByTimeAsync(100)
    expect(layer.calls).toContain('put mine 0')

    layer.change('theirs', { ...annotation('circle', { id: 'theirs', pageNumber: 2 }) })
    live.markupNewsArrived('o1')
    await vi.advanceTimersByTimeAsync(0)
    expect(doc.pages[1].annotations.map((a) => a.id)).toEqual(['theirs'])
    const before = layer.calls.length
    await push()
    expect(layer.calls.slice(before).filter((c) => !c.startsWith('markup'))).toEqual([])
  })

  it.each([
    ['share.markup.busy', ['r1'], 'r1 back', true],
    ['share.markup.viewersCannot', ['r1'], 'new one removed', true],
    ['share.markup.invalid', ['r1'], 'removed', true],
    ['share.markup.tooLarge', ['r1'], 'removed', true],
  ])('resolves a refused push (%s)', async (key, kept, _what, said) => {
    setUp([page(1, [annotation('rectangle', { id: 'r1' })])])
    await live.startLiveMarkup('d1')
    if (key === 'share.markup.busy') {
      doc.pages[0].annotations[0].x = 300
      layer.refuse.r1 = { key, message: key, params: { name: 'Ana' } }
    } else {
      doc.pages[0].annotations.push(annotation('circle', { id: 'new' }))
      layer.refuse.new = { key, message: key }
    }
    await push()
    expect(ids()).toEqual(kept)
    if (key === 'share.markup.busy') expect(doc.pages[0].annotations[0].x).toBe(72)
    expect(layer.said.includes(key)).toBe(said)
    expect(store.liveMarkup.d1).toBe(true)
  })

  it('keeps the office’s version after a stale push, with the notice naming who changed it', async () => {
    setUp([page(1, [annotation('rectangle', { id: 'r1' })])])
    await live.startLiveMarkup('d1')
    layer.change('r1', JSON.parse(canonicalJson(annotation('rectangle', { id: 'r1', x: 10 }))))
    doc.pages[0].annotations[0].x = 500
    await push()
    expect(layer.said).toEqual(['share.markup.staleBy'])
    expect(doc.pages[0].annotations[0].x).toBe(10)
  })

  it('ends the live state and marks the document modified on a failure it cannot resolve', async () => {
    setUp([page(1)])
    await live.startLiveMarkup('d1')
    doc.pages[0].annotations.push(annotation('circle', { id: 'new' }))
    layer.refuse.new = { key: 'share.err.internal', message: 'broken' }
    await push()
    expect(doc.isModified).toBe(true)
    expect(store.liveMarkup.d1).toBeUndefined()
    expect(ids()).toEqual(['new'])
  })

  it('reconciles offline work on reconnect: new marks pushed, changed ones put on their old version, none of the office’s lost', async () => {
    setUp([
      page(1, [
        annotation('rectangle', { id: 'kept' }),
        annotation('rectangle', { id: 'edited' }),
        annotation('rectangle', { id: 'droppedThere' }),
      ]),
    ])
    await live.startLiveMarkup('d1')
    live.stopAllLiveMarkup() // the connection went
    // Offline here: a new mark and a change.
    doc.pages[0].annotations.push(annotation('circle', { id: 'offline' }))
    doc.pages[0].annotations.find((a) => a.id === 'edited')!.x = 333
    // Meanwhile in the office: a deletion and a new mark.
    layer.remove('droppedThere')
    layer.change('fromOffice', JSON.parse(canonicalJson(annotation('arrow', { id: 'fromOffice' }))))

    await live.startLiveMarkup('d1')
    await vi.advanceTimersByTimeAsync(300)
    expect(ids()).toEqual(['edited', 'fromOffice', 'kept', 'offline'])
    expect(layer.calls).toContain('put offline 0')
    expect(layer.calls).toContain('put edited 1')
    expect([...layer.items.keys()].sort()).toEqual(['edited', 'fromOffice', 'kept', 'offline'])
    expect((layer.items.get('edited')!.value as { x: number }).x).toBe(333)
  })

  it('sets aside an item for a page this window lacks and never deletes it from the office', async () => {
    setUp([page(1)])
    layer.seeded = true
    layer.change(
      'far',
      JSON.parse(canonicalJson(annotation('arrow', { id: 'far', pageNumber: 9 }))),
    )
    await live.startLiveMarkup('d1')
    expect(ids()).toEqual([])
    doc.pages[0].annotations.push(annotation('circle', { id: 'x' }))
    await push()
    expect(layer.calls.some((c) => c.startsWith('delete'))).toBe(false)
    expect(layer.items.has('far')).toBe(true)
  })

  it('turns away remote items that fail the record check', async () => {
    setUp([page(1)])
    layer.seeded = true
    layer.change('bad', { id: 'bad', type: 'nonsense', pageNumber: 1 })
    layer.change('nameless', { type: 'rectangle', pageNumber: 1 })
    await live.startLiveMarkup('d1')
    expect(ids()).toEqual([])
  })

  it('shares filled fields as items and applies the office’s values without an undo step', async () => {
    const fields = [
      formField({ id: 'f1', type: 'text', name: 'name' }),
      formField({ id: 'r1', type: 'radio', name: 'r', radioGroup: 'size', exportValues: ['S'] }),
      formField({ id: 'r2', type: 'radio', name: 'r', radioGroup: 'size', exportValues: ['L'] }),
    ]
    const p = page(1)
    p.formFields = fields
    setUp([p])
    layer.seeded = true
    await live.startLiveMarkup('d1')
    fields[0].value = 'Ana'
    store.formTouched = { d1: { name: true } }
    await push()
    expect(layer.items.get('form:name')!.value).toEqual({
      id: 'form:name',
      kind: 'field',
      value: 'Ana',
    })

    layer.change('form:size', { id: 'form:size', kind: 'field', value: 'L' })
    live.markupNewsArrived('o1')
    await vi.advanceTimersByTimeAsync(0)
    expect(fields.map((f) => f.value)).toEqual(['Ana', false, true])
    expect(store.formLive.d1).toEqual({ name: 'Ana', size: 'L' })
    expect(store.formRemoteTick).toBe(1)
    expect(doc.isModified).toBe(false)
  })

  it('shows who holds what and who has the document checked out, leaving out this session', async () => {
    setUp([page(1, [annotation('rectangle', { id: 'r1' })])])
    layer.seeded = true
    layer.change('r1', JSON.parse(canonicalJson(annotation('rectangle', { id: 'r1' }))))
    layer.holds = [
      { item: 'r1', holder: 'Ana', session: 'other' },
      { item: 'form:x', holder: 'Me', session: ME },
    ]
    await live.startLiveMarkup('d1')
    expect(store.heldBy.d1).toEqual({ r1: 'Ana' })

    // A new annotation nobody else can see needs no hold; a known one does.
    doc.pages[0].annotations.push(annotation('circle', { id: 'new' }))
    expect(await live.holdItem('d1', 'new')).toBe(true)
    expect(layer.calls).not.toContain('hold new')
    expect(await live.holdItem('d1', 'r1')).toBe(true)
    expect(layer.calls).toContain('hold r1')
  })

  it('drops the answers of a document stopped while it was starting', async () => {
    setUp([page(1, [annotation('rectangle', { id: 'r1' })])])
    const starting = live.startLiveMarkup('d1')
    live.stopLiveMarkup('d1')
    await starting
    expect(store.liveMarkup.d1).toBeUndefined()
    expect(live.isLive('d1')).toBe(false)
  })
})
