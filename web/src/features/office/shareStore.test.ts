import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'

/**
 * A fake office behind the sharing commands: a news counter with its
 * notices, a status, and a host that can restart (its counter starts again).
 */
class FakeOffice {
  notices: Array<{ n: number; kind: string; id?: string; version?: number; by?: string }> = []
  high = 0
  role = 'editor'
  hosting = false
  session = false
  asked: number[] = []
  calls: Array<[string, unknown]> = []
  hold: Promise<void> | null = null

  add(kind: string, fields: Record<string, unknown> = {}) {
    this.notices.push({ n: ++this.high, kind, ...fields })
  }
  gone = false
  restart() {
    this.notices = []
    this.high = 0
  }
  status() {
    return {
      hosting: { on: this.hosting },
      office: { name: 'Hosted', library: this.hosting ? '/lib' : null },
      known_hosts: [],
      session: this.session ? { office: 'Front Desk', fingerprint: 'F1', role: this.role } : null,
    }
  }
  async invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push([name, args])
    switch (name) {
      case 'share_status':
      case 'share_start':
      case 'share_set_library':
        if (name === 'share_start') this.hosting = true
        return this.status()
      case 'share_connect':
        this.session = true
        return { office: 'Front Desk' }
      case 'share_disconnect':
        this.session = false
        return this.status()
      case 'share_execute': {
        const command = args.command as { command: string; args?: { seen?: number } }
        // As the back end's reader: a command without arguments carries no "args".
        if (['whoami', 'describe', 'list_documents'].includes(command.command) && 'args' in command)
          throw { key: 'share.err.internal', message: 'invalid type: map, expected unit variant' }
        if (command.command === 'whoami') {
          if (this.gone) throw { key: 'share.denied.accountGone', message: 'gone' }
          return { response: 'whoami', args: {} }
        }
        if (command.command !== 'catch_up') throw { key: 'share.err.unknown', message: 'Unknown' }
        const seen = command.args?.seen ?? 0
        this.asked.push(seen)
        // The reply is made when asked, and arrives when the hold ends.
        const start_over = seen > this.high
        const notices = this.notices
          .filter((x) => x.n > (start_over ? 0 : seen))
          .map(({ n: _n, ...rest }) => rest)
        const reply = { response: 'news', args: { high: this.high, start_over, notices } }
        if (this.hold) await this.hold
        return reply
      }
    }
    throw { key: 'share.err.notHosting', message: 'Not hosting an office' }
  }
}

let office: FakeOffice
const handlers = new Map<string, (payload: unknown) => void>()
const notes: string[] = []

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  isIpcAvailable: () => true,
  invoke: (name: string, args: Record<string, unknown>) => {
    if (name === 'note_diagnostic') {
      notes.push(`${args.stage}: ${args.detail}`)
      return Promise.resolve(null)
    }
    return office.invoke(name, args)
  },
  listen: async (name: string, handler: (payload: unknown) => void) => {
    handlers.set(name, handler)
    return () => handlers.delete(name)
  },
}))

const { useShareStore, shareErrorText } = await import('./shareStore')

const settle = () => new Promise((r) => setTimeout(r, 0))

beforeEach(() => {
  office = new FakeOffice()
  handlers.clear()
  notes.length = 0
  setActivePinia(createPinia())
})

describe('the office status store', () => {
  it('has its defaults before start, and follows the news after it', async () => {
    const share = useShareStore()
    expect([share.isHosting, share.isConnected, share.role, share.hasLibrary]).toEqual([
      false,
      false,
      'editor',
      false,
    ])
    office.add('library_changed')
    await share.start()
    await settle()
    expect(share.seen).toBe(1)
    expect(office.asked).toEqual([0])

    // Not above `seen`: only newsHigh changes.
    handlers.get('share-news')!(1)
    await settle()
    expect(office.asked).toEqual([0])

    office.add('checkout_changed', { id: 'd1' })
    office.add('document_changed', { id: 'd1', version: 4, by: 'Ann' })
    const tick = share.libraryTick
    handlers.get('share-news')!(3)
    await settle()
    expect(share.libraryTick).toBe(tick + 2)
    expect(share.documentChange).toEqual({
      id: 'd1',
      version: 4,
      by: 'Ann',
      tick: share.markupNews!.tick + 1,
    })
  })

  it('fetches news announced during a slow round in the same loop, asking with the last high', async () => {
    const share = useShareStore()
    await share.start()
    await settle()
    office.asked = []
    let release!: () => void
    office.hold = new Promise<void>((r) => (release = r))
    office.add('markup_changed', { id: 'a' })
    handlers.get('share-news')!(1)
    office.add('holds_changed', { id: 'b' })
    handlers.get('share-news')!(2)
    office.add('markup_changed', { id: 'c' })
    handlers.get('share-news')!(3)
    office.hold = null
    release()
    await settle()
    await settle()
    expect(office.asked[0]).toBe(0)
    expect(office.asked.length).toBeLessThanOrEqual(2)
    expect(share.seen).toBe(3)
    expect(share.markupNews?.id).toBe('c')
  })

  it('stops catching up when a round brings no progress (a host that restarted)', async () => {
    const share = useShareStore()
    await share.start()
    await settle()
    for (let i = 0; i < 5; i++) office.add('library_changed')
    handlers.get('share-news')!(5)
    await settle()
    expect(share.seen).toBe(5)
    office.restart()
    office.asked = []
    // A stale announcement above `seen` while the host answers a lower counter.
    handlers.get('share-news')!(9)
    await settle()
    await settle()
    expect(office.asked.length).toBeLessThanOrEqual(2)
    expect(share.seen).toBe(0)
  })

  it('a start-over answer with no notices raises libraryTick once', async () => {
    const share = useShareStore()
    await share.start()
    await settle()
    share.seen = 7
    const tick = share.libraryTick
    office.high = 2
    await share.catchUp()
    expect(share.libraryTick).toBe(tick + 1)
    expect(share.seen).toBe(2)
  })

  it('starts the news again on connect, disconnect, a lost connection and a switch to hosting', async () => {
    const share = useShareStore()
    await share.start()
    await settle()
    const restarts = () => office.asked.filter((s) => s === 0).length
    const before = restarts()
    await share.connect('F1', 'ann', 'secret-password')
    await settle()
    expect(share.isConnected).toBe(true)
    expect(restarts()).toBe(before + 1)

    handlers.get('share-lost')!(null)
    await settle()
    expect(share.lostOffice).toBe('Front Desk')
    expect([share.isConnected, share.role]).toEqual([false, 'editor'])
    expect(restarts()).toBe(before + 2)

    office.session = false
    await share.startHosting()
    await settle()
    expect(restarts()).toBe(before + 3)

    await share.connect('F1', 'ann', 'secret-password')
    expect(share.lostOffice).toBeNull()
    await share.disconnect()
    await settle()
    expect(restarts()).toBe(before + 5)

    expect(notes).toContain('share: connection to Front Desk lost')
    expect(notes).toContain('share: connected to Front Desk')
    expect(notes.join('\n')).not.toContain('secret-password')
  })

  it.each([
    ['a disconnect', (share: ReturnType<typeof useShareStore>) => share.disconnect()],
    [
      'a reconnection to the same office',
      (share: ReturnType<typeof useShareStore>) => share.connect('F1', 'ann', 'secret-password'),
    ],
  ])(
    'drops the reply of a round asked before %s, and catches up from 0 after it',
    async (_case, change) => {
      const share = useShareStore()
      office.session = true
      await share.start()
      await settle()
      let release!: () => void
      office.hold = new Promise<void>((r) => (release = r))
      for (let i = 0; i < 4; i++) office.add('library_changed')
      office.add('document_changed', { id: 'old', version: 9, by: 'Ann' })
      handlers.get('share-news')!(5)
      await settle()
      expect(office.asked).toEqual([0, 0])
      // The other side of the change keeps its own counter, from 0.
      office.restart()
      office.hold = null
      await change(share)
      await settle()
      release()
      await settle()
      await settle()
      expect(share.seen).toBe(0)
      expect(share.documentChange).toBeNull()
      expect(office.asked.at(-1)).toBe(0)
      office.add('document_changed', { id: 'new', version: 1, by: 'Bo' })
      handlers.get('share-news')!(1)
      await settle()
      await settle()
      expect(share.seen).toBe(1)
      expect(share.documentChange).toMatchObject({ id: 'new', version: 1 })
    },
  )

  it('keeps its loop and listeners per store: a second one is not held up by the first', async () => {
    const first = useShareStore()
    let release!: () => void
    office.hold = new Promise<void>((r) => (release = r))
    office.add('library_changed')
    const held = first.catchUp()
    await settle()
    setActivePinia(createPinia())
    const second = useShareStore()
    office.hold = null
    await second.catchUp()
    expect([first.seen, second.seen]).toEqual([0, 1])
    release()
    await held
    expect(first.seen).toBe(1)
  })

  it('says a role change after an office notice, and nothing for the same role', async () => {
    const share = useShareStore()
    office.session = true
    await share.start()
    await settle()
    office.add('office_changed')
    handlers.get('share-news')!(1)
    await settle()
    await settle()
    expect(share.toast).toBeNull()
    office.role = 'reviewer'
    office.add('office_changed')
    handlers.get('share-news')!(2)
    await settle()
    await settle()
    expect(share.toast).toEqual({ text: 'Your role in Front Desk is now Reviewer.', tick: 1 })
    expect(notes).toContain('share: role changed to reviewer')
    expect(office.calls).toContainEqual(['share_execute', { command: { command: 'whoami' } }])
    // A whoami that fails (the account was removed) is said, not swallowed.
    office.gone = true
    office.add('office_changed')
    handlers.get('share-news')!(3)
    await settle()
    await settle()
    expect(share.toast).toMatchObject({ key: 'share.denied.accountGone', tick: 2 })
  })

  it('says when the office stops answering, and again when it answers', async () => {
    const share = useShareStore()
    office.session = true
    await share.refresh()
    // A request the office leaves unanswered (a stopped host).
    let release: () => void = () => {}
    office.hold = new Promise((r) => (release = r))
    const t0 = Date.now()
    const pending = share.execute({ command: 'catch_up', args: { seen: 0 } })
    share.watchAnswers(t0 + 4_500)
    expect(share.notAnswering).toBe(false)
    share.watchAnswers(t0 + 5_100)
    expect(share.notAnswering).toBe(true)
    expect(notes).toContain('share: the office is not answering')
    release()
    await pending
    expect(share.notAnswering).toBe(false)
    expect(share.answeringAgain).toBe(true)
    office.hold = null
    // A quiet office is asked once in a while, so a stop is noticed without a request.
    const before = office.calls.length
    share.watchAnswers(Date.now() + 200)
    expect(office.calls.length).toBe(before)
    share.watchAnswers(Date.now() + 500)
    await settle()
    expect(office.calls.slice(before)).toEqual([
      ['share_execute', { command: { command: 'whoami' } }],
    ])
    // Not connected: nothing is asked, nothing is said.
    office.session = false
    await share.refresh()
    share.watchAnswers(Date.now() + 60_000)
    expect(share.notAnswering).toBe(false)
    expect(office.calls.length).toBe(before + 2)
  })

  it('turns error records into text, falling back to the English message', async () => {
    const share = useShareStore()
    share.say({ key: 'share.err.noSuchKey', message: 'Not hosting an office', params: {} })
    expect(share.toast).toMatchObject({
      text: 'Not hosting an office',
      key: 'share.err.noSuchKey',
      tick: 1,
    })
    expect(shareErrorText({ key: 'share.lost.title', message: 'x' })).toBe('Connection lost')
    expect(shareErrorText({ key: 'share.err.none', message: 'English' })).toBe('English')
    expect(shareErrorText(new Error('plain'))).toBe('plain')
    // A count picks the plural form.
    const throttled = (count: number) =>
      shareErrorText({ key: 'share.signIn.throttled', message: 'x', params: { count } })
    expect(throttled(1)).toBe('Too many sign-in attempts. Wait 1 second and try again.')
    expect(throttled(16)).toBe('Too many sign-in attempts. Wait 16 seconds and try again.')
    expect(
      shareErrorText({ key: 'share.pair.incorrect', message: 'x', params: { count: 2 } }),
    ).toBe('That code is not right. Attempts left: 2.')
    await expect(share.stopHosting()).rejects.toMatchObject({ key: 'share.err.notHosting' })
  })
})
