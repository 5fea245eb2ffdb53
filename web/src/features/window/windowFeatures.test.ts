import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'

const answers: Record<string, unknown> = {}
const calls: Array<[string, unknown]> = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: async (name: string, args?: unknown) => {
    calls.push([name, args])
    const a = answers[name]
    if (a instanceof Error) throw a
    return typeof a === 'function' ? a(args) : (a ?? null)
  },
  listen: vi.fn(),
}))

const { createWindowFeatures } = await import('./windowFeatures')
const offer = await import('../defaultApp/defaultAppOffer')
const { useAppStore } = await import('../../store/app')

const DAY = 24 * 60 * 60 * 1000
const t = (key: string, p?: Record<string, unknown>) => (p ? `${key} ${JSON.stringify(p)}` : key)
const messages = () =>
  calls
    .filter(([n]) => n === 'plugin:dialog|message')
    .map(([, a]) => (a as { message: string }).message)

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  calls.length = 0
  for (const k of Object.keys(answers)) delete answers[k]
  answers.recovery_list = []
  answers.default_pdf_app_status = { kind: 'linux', isDefault: false, canSet: true }
})

describe('the default-application offer', () => {
  it('comes as a bar from the third launch, not while recovery is offered, and not within 14 days of "Not Now"', async () => {
    const launch = async (entries: unknown[] = []) => {
      answers.recovery_list = entries
      const f = createWindowFeatures(useAppStore(), t)
      await f.afterPendingFiles()
      f.stop()
      return f
    }
    expect((await launch()).state.defaultAppBar).toBeNull()
    expect((await launch()).state.defaultAppBar).toBeNull()
    const third = await launch([{ session: 's', doc_id: 'd', name: 'x', path: null, saved_at: 0 }])
    expect([third.recovery.state.open, third.state.defaultAppBar]).toEqual([true, null])
    const fourth = await launch()
    // Never a dialog over the document: the bar takes no keys.
    expect(fourth.state.defaultApp.open).toBe(false)
    expect(fourth.state.defaultAppBar).toMatchObject({ kind: 'linux', canSet: true })
    fourth.defaultAppNotNow()
    expect(fourth.state.defaultAppBar).toBeNull()
    expect(offer.loadDefaultAppOffer().notBefore).toBeGreaterThan(Date.now() + 13 * DAY)
    expect((await launch()).state.defaultAppBar).toBeNull()
    expect(offer.loadDefaultAppOffer().launches).toBe(5)
    const f = await launch()
    f.defaultAppNeverAsk()
    expect(
      offer.shouldOfferDefaultApp(offer.loadDefaultAppOffer(), false, Date.now() + 100 * DAY),
    ).toBe(false)
  })

  it.each([
    [{ launches: 3, neverAsk: false, notBefore: 0 }, false, 0, true],
    [{ launches: 3, neverAsk: false, notBefore: 0 }, null, 0, true],
    [{ launches: 3, neverAsk: false, notBefore: 0 }, true, 0, false],
    [{ launches: 2, neverAsk: false, notBefore: 0 }, false, 0, false],
    [{ launches: 9, neverAsk: true, notBefore: 0 }, false, 0, false],
    [{ launches: 9, neverAsk: false, notBefore: 10 }, false, 9, false],
    [{ launches: 9, neverAsk: false, notBefore: 10 }, false, 10, true],
  ])('record %j, isDefault %s, at %s: offer %s', (record, isDefault, now, expected) => {
    expect(offer.shouldOfferDefaultApp(record, isDefault, now)).toBe(expected)
  })

  it.each([
    ['not json{', { launches: 0, neverAsk: false, notBefore: 0 }],
    ['{"launches":4}', { launches: 4, neverAsk: false, notBefore: 0 }],
    ['{"launches":4,"other":"kept out"}', { launches: 4, neverAsk: false, notBefore: 0 }],
    ['{"launches":"x"}', { launches: 0, neverAsk: false, notBefore: 0 }],
    ['{"launches":9,"neverAsk":"yes"}', { launches: 0, neverAsk: false, notBefore: 0 }],
    ['{"launches":9,"notBefore":null}', { launches: 0, neverAsk: false, notBefore: 0 }],
    ['{"launches":-2}', { launches: 0, neverAsk: false, notBefore: 0 }],
    ['[3]', { launches: 0, neverAsk: false, notBefore: 0 }],
  ])('reads the stored text %s as %j', (text, record) => {
    localStorage.setItem('Vellumo_default_app_offer', text)
    expect(offer.loadDefaultAppOffer()).toEqual(record)
  })

  it('offers again from a stored record of the wrong kind, which the launches replace', async () => {
    localStorage.setItem('Vellumo_default_app_offer', '{"launches":"x"}')
    const opened = []
    for (let n = 0; n < 3; n++) {
      const f = createWindowFeatures(useAppStore(), t)
      await f.afterPendingFiles()
      f.stop()
      opened.push(f.state.defaultAppBar !== null)
    }
    expect(opened).toEqual([false, false, true])
    expect(JSON.parse(localStorage.getItem('Vellumo_default_app_offer')!)).toMatchObject({
      launches: 3,
    })
  })

  it('the menu opens the dialog unasked-style, with a general status when the query fails', async () => {
    answers.default_pdf_app_status = new Error('gone')
    const f = createWindowFeatures(useAppStore(), t)
    f.actions['default-app']()
    await vi.waitFor(() => expect(f.state.defaultApp.open).toBe(true))
    expect(f.state.defaultApp).toMatchObject({
      offered: false,
      status: { kind: 'other', isDefault: null, canSet: false },
    })
  })
})

describe('the update check', () => {
  const newer = {
    current_version: '2.5.0',
    latest_version: '2.5.1',
    update_available: true,
    download_url: 'https://x',
    notes: '',
    managed_externally: false,
    is_linux: true,
    via_repo: false,
  }

  it('runs 3 s after start-up, and stays silent for a version put off', async () => {
    vi.useFakeTimers()
    answers.check_for_updates = newer
    const f = createWindowFeatures(useAppStore(), t)
    await f.afterPendingFiles()
    await vi.advanceTimersByTimeAsync(2999)
    expect(calls.some(([n]) => n === 'check_for_updates')).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(f.state.update).toMatchObject({
      open: true,
      details: { latestVersion: '2.5.1', isLinux: true },
    })
    f.updateRemindLater()
    expect(localStorage.getItem('Vellumo_update_dismissed_version')).toBe('2.5.1')

    const again = createWindowFeatures(useAppStore(), t)
    await again.afterPendingFiles()
    await vi.advanceTimersByTimeAsync(3000)
    expect(again.state.update.open).toBe(false)
    again.actions['check-for-updates']()
    await vi.advanceTimersByTimeAsync(0)
    expect(again.state.update.open).toBe(true)
    vi.useRealTimers()
  })

  it.each([
    [{ ...newer, update_available: false }, 'app.updates.upToDate {"version":"2.5.0"}'],
    [{ ...newer, managed_externally: true }, 'app.updates.managedExternally'],
    [new Error('offline'), 'app.updates.checkFailed'],
    [null, 'app.updates.checkFailed'],
  ])('the menu reports %j, the automatic check says nothing', async (answer, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    answers.check_for_updates = answer
    const f = createWindowFeatures(useAppStore(), t)
    f.actions['check-for-updates']()
    await vi.waitFor(() => expect(messages()).toEqual([text]))
    calls.length = 0
    vi.useFakeTimers()
    await f.afterPendingFiles()
    await vi.advanceTimersByTimeAsync(3000)
    vi.useRealTimers()
    expect(messages()).toEqual([])
  })
})

describe('the diagnostic log notice', () => {
  it('shows the command line that records a run when nothing is recorded', async () => {
    answers.diagnostics_path = ['/home/u/.local/share/vellumo/diagnostics.log', false]
    const f = createWindowFeatures(useAppStore(), t)
    f.actions['diagnostic-log']()
    await vi.waitFor(() => expect(messages()).toHaveLength(1))
    expect(messages()[0]).toBe(
      'diagnostics.notRecording {"path":"/home/u/.local/share/vellumo/diagnostics.log","command":"VELLUMO_DIAGNOSTICS=1 vellumo"}',
    )
  })
})

describe('the leftovers of killed saves', () => {
  it('are looked for once a start has opened its files, in each folder of the recent documents once', async () => {
    const store = useAppStore()
    store.recentFiles = [
      { path: '/home/u/reports/q1.pdf', name: 'q1.pdf', openedAt: new Date() },
      { path: '/home/u/letters/a.pdf', name: 'a.pdf', openedAt: new Date() },
      { path: '/home/u/reports/q2.pdf', name: 'q2.pdf', openedAt: new Date() },
    ]
    answers.remove_leftover_saves = new Error('no such folder')
    const f = createWindowFeatures(store, t)
    await f.afterPendingFiles()
    f.stop()
    expect(calls.filter(([n]) => n === 'remove_leftover_saves')).toEqual([
      ['remove_leftover_saves', { folders: ['/home/u/reports', '/home/u/letters'] }],
    ])
    // A failure to look stops nothing and says nothing.
    expect(messages()).toEqual([])
  })
})
