import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { RecoverySync, parseRecoveryState, recoveryStateBody, withRecoveryHeader } =
  await import('./recoverySync')
const { createRecoveryFlow } = await import('./recoveryFlow')
const { useAppStore } = await import('../../store/app')
const { annotation } = await import('../../testing/records')
import type { DocumentRecord } from '../../document/records'
import type { RecoveryEntry } from './recoverySync'

function doc(id: string, fields: Partial<DocumentRecord> = {}): DocumentRecord {
  return {
    id,
    name: `${id}.pdf`,
    path: `/home/u/${id}.pdf`,
    data: new Uint8Array([1, 2, 3]),
    pageCount: 2,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: true,
    pages: [1, 2].map((n) => ({
      pageNumber: n,
      originalPageIndex: n - 1,
      width: 612,
      height: 792,
      rotation: 0,
      annotations: n === 1 ? [annotation('highlight')] : [],
      formFields: [],
      thumbnail: 'data:image/png;base64,AAAA',
    })) as DocumentRecord['pages'],
    outline: [],
    isXfa: false,
    ...fields,
  }
}

/** A recovery store kept in memory: what the back end would hold for this run. */
function memoryIo() {
  const calls: string[] = []
  const data = new Map<string, Uint8Array>()
  const states = new Map<string, string>()
  const failing = new Set<string>()
  const io = {
    async writeData(id: string, bytes: Uint8Array) {
      calls.push(`data ${id}`)
      if (failing.has(id)) throw new Error('disk full')
      data.set(id, bytes)
    },
    async writeState(id: string, state: string) {
      calls.push(`state ${id}`)
      states.set(id, state)
    },
    async remove(id: string) {
      calls.push(`remove ${id}`)
      if (failing.has(`remove ${id}`)) throw new Error('busy')
      data.delete(id)
      states.delete(id)
    },
  }
  return { io, calls, data, states, failing }
}

describe('RecoverySync', () => {
  it('copies modified documents only, and follows bytes by identity and the state by text', async () => {
    const docs = [
      doc('a'),
      doc('xfa', { isXfa: true }),
      doc('clean', { isModified: false }),
      doc('empty', { data: undefined as never }),
    ]
    const m = memoryIo()
    const sync = new RecoverySync(
      m.io,
      () => docs,
      () => 1000,
    )
    await sync.sync()
    expect(m.calls).toEqual(['data a', 'state a'])
    const state = JSON.parse(m.states.get('a')!)
    expect(Object.keys(state)).toEqual([
      'version',
      'savedAt',
      'name',
      'path',
      'pages',
      'outline',
      'currentPage',
    ])
    expect(state.savedAt).toBe(1000)
    expect(m.states.get('a')).not.toContain('thumbnail')

    m.calls.length = 0
    await sync.sync()
    expect(m.calls).toEqual([])

    // Moving an annotation rewrites the state only; new bytes rewrite both.
    docs[0] = {
      ...docs[0],
      pages: docs[0].pages.map((p) => ({
        ...p,
        annotations: p.annotations.map((a) => ({ ...a, x: 10 })),
      })),
    }
    await sync.sync()
    expect(m.calls).toEqual(['state a'])
    docs[0] = { ...docs[0], data: new Uint8Array([1, 2, 3]) }
    await sync.sync()
    expect(m.calls).toEqual(['state a', 'data a', 'state a'])

    // Saved: the copy goes at the next run.
    docs[0] = { ...docs[0], isModified: false }
    m.calls.length = 0
    await sync.sync()
    expect(m.calls).toEqual(['remove a'])
    expect(sync.written.size).toBe(0)
  })

  it('retries failed writes and removals at the next run, and never runs twice at once', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const docs = [doc('a'), doc('b')]
    const m = memoryIo()
    m.failing.add('a')
    const sync = new RecoverySync(m.io, () => docs)
    await Promise.all([sync.sync(), sync.sync()])
    expect(m.calls).toEqual(['data a', 'data b', 'state b'])
    expect(warn).toHaveBeenCalledWith('Could not write recovery copy:', expect.any(Error))
    m.failing.delete('a')
    m.failing.add('remove b')
    docs.pop()
    m.calls.length = 0
    await sync.sync()
    expect(m.calls).toEqual(['data a', 'state a', 'remove b'])
    expect(sync.written.has('b')).toBe(true)
    m.failing.clear()
    await sync.sync()
    expect(sync.written.has('b')).toBe(false)
    warn.mockRestore()
  })

  it('says when the outline is the file’s own, and writes an edited one whole', async () => {
    const { markOutlineAsRead } = await import('../../document/outlineAsRead')
    const { readOutlineByLevels } = await import('../../document/outlineReading')
    const entry = (node: string, title: string, children: boolean) => ({
      node,
      title,
      page: 0,
      count: -1,
      children,
    })
    const ipc = {
      openOutline: async () => ({ reader: 'r', items: [entry('1 0', 'top', true)] }),
      readOutlineChildren: async (_: string, nodes: (string | null)[]) =>
        nodes.map(() => [entry('2 0', 'below', false)]),
      closeOutline: async () => {},
    }
    const own = doc('a')
    own.outline = (await readOutlineByLevels(own.data, async () => own.data, ipc))!
    markOutlineAsRead(own.outline, own.data)
    const edited = doc('b', { outline: [{ ...own.outline[0], title: 'edited' }] })
    const m = memoryIo()
    const sync = new RecoverySync(
      m.io,
      () => [own, edited],
      () => 1000,
    )
    await sync.sync()
    const a = JSON.parse(m.states.get('a')!)
    expect(a.outlineAsRead).toBe(true)
    const b = JSON.parse(m.states.get('b')!)
    expect(b.outlineAsRead).toBeUndefined()
    expect(
      b.outline.map((i: { title: string; children: { title: string }[] }) => [
        i.title,
        i.children.map((c) => c.title),
      ]),
    ).toEqual([['edited', ['below']]])
  })

  it('reads a state back with dates, and refuses other versions', () => {
    const text = withRecoveryHeader(recoveryStateBody(doc('a')), 5)
    const state = parseRecoveryState(text)
    expect(state.pages[0].annotations[0].createdAt).toBeInstanceOf(Date)
    expect(() => parseRecoveryState(text.replace('"version":1', '"version":2'))).toThrow(
      'Unrecognised recovery copy',
    )
    expect(() => parseRecoveryState('{"version":1,"pages":{}}')).toThrow(
      'Unrecognised recovery copy',
    )
  })
})

describe('the recovery flow', () => {
  beforeEach(() => setActivePinia(createPinia()))

  const t = (key: string, p?: Record<string, unknown>) =>
    key === 'recovery.recoveredName' ? `${p!.name} (recovered)` : `${key} ${JSON.stringify(p)}`

  function setUp(entries: RecoveryEntry[], states: Record<string, string>) {
    const store = useAppStore()
    const m = memoryIo()
    const sync = new RecoverySync(m.io, () => store.documents)
    const discarded: string[] = []
    const errors: string[] = []
    const flow = createRecoveryFlow({
      store,
      sync,
      t,
      showError: (text) => errors.push(text),
      backEnd: {
        list: async () => entries,
        readData: async () => new Uint8Array([9, 9]),
        readState: async (_s, id) => states[id],
        discard: async (s, id) => {
          // The restored document's copy must exist before the old one goes.
          if (states[id] && store.documents.length) expect(m.data.size).toBeGreaterThan(0)
          discarded.push(`${s}/${id}`)
        },
      },
      load: async (bytes, name, path) => ({
        ...doc('new'),
        id: crypto.randomUUID(),
        data: bytes,
        name,
        path,
      }),
    })
    return { store, m, sync, flow, discarded, errors }
  }

  const entry = (id: string): RecoveryEntry => ({
    session: 's1',
    doc_id: id,
    name: `${id}.pdf`,
    path: null,
    saved_at: 0,
  })
  const stateOf = (fields: Record<string, unknown>) =>
    withRecoveryHeader(
      JSON.stringify({
        name: 'Draft.pdf',
        path: '/home/u/Draft.pdf',
        pages: doc('x').pages,
        outline: [],
        ...fields,
      }),
      1,
    )

  it('restores the ticked copy, writes its new copy before discarding, and discards the unticked one', async () => {
    const { store, m, flow, discarded } = setUp([entry('one'), entry('two')], {
      one: stateOf({ currentPage: 0 }),
    })
    expect(await flow.lookForCopies()).toBe(true)
    await flow.restore([entry('one')], [entry('two')])
    expect(flow.state.open).toBe(false)
    const [restored] = store.documents
    expect(restored).toMatchObject({
      name: 'Draft.pdf',
      path: '/home/u/Draft.pdf',
      isModified: true,
      currentPage: 1,
      pageCount: 2,
    })
    expect(m.data.get(restored.id)).toEqual(new Uint8Array([9, 9]))
    expect(discarded).toEqual(['s1/one', 's1/two'])
  })

  it.each([
    [undefined, 1],
    [0, 1],
    [7, 2],
    [2, 2],
  ])('a state on page %s restores on page %s', async (page, expected) => {
    const { store, flow } = setUp([entry('one')], { one: stateOf({ currentPage: page }) })
    await flow.restore([entry('one')], [])
    expect(store.documents[0].currentPage).toBe(expected)
  })

  it('opens a copy of a file open again without its path, as "(recovered)"', async () => {
    const { store, flow } = setUp([entry('one')], { one: stateOf({}) })
    store.openDocument({ ...doc('open'), path: '/home/u/Draft.pdf', isModified: false })
    await flow.restore([entry('one')], [])
    expect(store.documents[1]).toMatchObject({ name: 'Draft.pdf (recovered)', path: null })
  })

  it('keeps the old copy when restoring fails or the new copy could not be written', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const bad = setUp([entry('one')], {
      one: stateOf({ version: 2 }).replace('"version":1', '"version":2'),
    })
    await bad.flow.restore([entry('one')], [])
    expect(bad.errors).toEqual([
      'recovery.restoreFailed {"name":"one.pdf","error":"Unrecognised recovery copy"}',
    ])
    expect(bad.discarded).toEqual([])

    const full = setUp([entry('one')], { one: stateOf({}) })
    full.m.io.writeData = async () => Promise.reject(new Error('disk full'))
    await full.flow.restore([entry('one')], [])
    expect(full.store.documents).toHaveLength(1)
    expect(full.discarded).toEqual([])
    warn.mockRestore()
  })

  it('discards the old copy once the restored document has its own, though the viewer moved on since', async () => {
    const { store, m, flow, discarded } = setUp([entry('one')], {
      one: stateOf({ currentPage: 1 }),
    })
    const write = m.io.writeState
    m.io.writeState = async (id, text) => {
      await write(id, text)
      // The viewer settles on the page it shows a moment after opening.
      store.setCurrentPage(id, 2)
    }
    await flow.restore([entry('one')], [])
    expect(store.documents[0].currentPage).toBe(2)
    expect(discarded).toEqual(['s1/one'])
  })

  it('discards the old copy at the run that first writes the restored one', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const { store, m, sync, flow, discarded } = setUp([entry('one')], { one: stateOf({}) })
    const write = m.io.writeData
    m.io.writeData = () => Promise.reject(new Error('disk full'))
    await flow.restore([entry('one')], [])
    expect(discarded).toEqual([])
    m.io.writeData = write
    await sync.sync()
    await new Promise((r) => setTimeout(r, 0))
    expect(m.data.has(store.documents[0].id)).toBe(true)
    expect(discarded).toEqual(['s1/one'])
    warn.mockRestore()
  })

  it('waits for a synchronisation under way before writing the restored copy', async () => {
    const { store, m, sync, flow, discarded } = setUp([entry('one')], { one: stateOf({}) })
    store.openDocument(doc('busy'))
    let release!: () => void
    const slow = m.io.writeData
    m.io.writeData = (id, bytes) =>
      new Promise<void>((r) => (release = r)).then(() => slow(id, bytes))
    const timerRun = sync.sync()
    const restoring = flow.restore([entry('one')], [])
    await new Promise((r) => setTimeout(r, 0))
    m.io.writeData = slow
    release()
    await Promise.all([timerRun, restoring])
    const restored = store.documents[1]
    expect(m.data.has(restored.id)).toBe(true)
    expect(discarded).toEqual(['s1/one'])
  })

  it('"Not Now" keeps every copy; a failed look-up opens nothing', async () => {
    const { flow, discarded } = setUp([entry('one')], {})
    await flow.lookForCopies()
    flow.later()
    expect(flow.state.open).toBe(false)
    expect(discarded).toEqual([])
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const failing = setUp([], {})
    const broken = createRecoveryFlow({
      store: failing.store,
      sync: failing.sync,
      t,
      backEnd: {
        list: () => Promise.reject('gone'),
        readData: vi.fn(),
        readState: vi.fn(),
        discard: vi.fn(),
      },
    })
    expect(await broken.lookForCopies()).toBe(false)
    expect(warn).toHaveBeenCalledWith('Could not look for recovery copies:', 'gone')
    warn.mockRestore()
  })
})
