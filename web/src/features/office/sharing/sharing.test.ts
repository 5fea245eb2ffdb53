import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'

vi.mock('../../../ipc', async (original) => ({
  ...(await original<typeof import('../../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))
vi.mock('../../../shell/messages', async (original) => ({
  ...(await original<typeof import('../../../shell/messages')>()),
  askYesNo: vi.fn(async () => false),
}))

const { createInterfaceI18n } = await import('../../../i18n')
const { default: SharingModal } = await import('./SharingModal.vue')
const { useShareStore } = await import('../shareStore')
const { codeReady, fingerprintDisplay, remainingTime } = await import('./sharingForms')

const status = (over: Record<string, unknown> = {}) => ({
  hosting: { on: false, address: null, fingerprint: null, pairing: null, connected: [] },
  office: { name: 'Front Desk', server: 'pc-1', people: [], devices: [], library: null },
  known_hosts: [],
  session: null,
  ...over,
})

let share: ReturnType<typeof useShareStore>
beforeEach(() => {
  setActivePinia(createPinia())
  share = useShareStore()
  share.status = status() as never
  vi.spyOn(share, 'refresh').mockImplementation(async () => share.status as never)
})
afterEach(() => vi.restoreAllMocks())

function open() {
  return mount(SharingModal, {
    props: { isOpen: true },
    global: { plugins: [createInterfaceI18n('en')] },
    attachTo: document.body,
  })
}
const body = () => document.body

describe('sharing dialog rules', () => {
  it.each([
    ['abcd-efgh', true],
    ['ABCD EFG', false],
    ['ab-cd-ef-gh', true],
  ])('a code %s is ready: %s', (code, ready) => expect(codeReady(code)).toBe(ready))

  it('shows fingerprints and remaining time as people read them', () => {
    expect(fingerprintDisplay('ab12cd34ef56ab78ffff')).toBe('AB12 CD34 EF56 AB78')
    expect(fingerprintDisplay(null)).toBe('')
    expect(remainingTime(247)).toBe('4:07')
    expect(remainingTime(0)).toBe('0:00')
  })
})

describe('connecting to an office', () => {
  it('pairs by address, opens the sign-in form of the paired office and forgets the password after each try', async () => {
    const pair = vi.spyOn(share, 'pairByAddress').mockImplementation(async () => {
      share.status = status({
        known_hosts: [
          { office: 'Annex', server: 'srv', fingerprint: 'aa11bb22cc33dd44', address: '10.0.0.2' },
        ],
      }) as never
      return { fingerprint: 'aa11bb22cc33dd44' }
    })
    const connect = vi
      .spyOn(share, 'connect')
      .mockRejectedValue({ key: 'share.signIn.wrongPassword', message: 'no' })
    const wrapper = open()
    await flushPromises()
    const buttons = () => [...body().querySelectorAll('button')]
    buttons()
      .find((b) => b.textContent?.includes('Pair by address'))!
      .click()
    await flushPromises()
    const address = body().querySelector<HTMLInputElement>('input.address')!
    address.value = '10.0.0.2'
    address.dispatchEvent(new Event('input'))
    await flushPromises()
    const code = body().querySelector<HTMLInputElement>('input.code')!
    code.value = 'abcd-efgh'
    code.dispatchEvent(new Event('input'))
    await flushPromises()
    body().querySelector<HTMLFormElement>('form.pairing')!.requestSubmit()
    await flushPromises()
    expect(pair).toHaveBeenCalledWith('10.0.0.2', 'abcd-efgh')
    expect(body().textContent).toContain('Fingerprint AA11 BB22 CC33 DD44')

    const form = body().querySelector<HTMLFormElement>('form.sign-in')!
    const [name, password] = form.querySelectorAll('input')
    name.value = 'ana'
    name.dispatchEvent(new Event('input'))
    password.value = 'secret'
    password.dispatchEvent(new Event('input'))
    await flushPromises()
    form.requestSubmit()
    await flushPromises()
    expect(connect).toHaveBeenCalledWith('aa11bb22cc33dd44', 'ana', 'secret')
    expect(body().querySelector('[role=alert]')!.textContent).toBe(
      'That name and password do not match an active account.',
    )
    expect(body().querySelector<HTMLInputElement>('form.sign-in input[type=password]')!.value).toBe(
      '',
    )
    expect(body().querySelector<HTMLInputElement>('form.sign-in input')!.value).toBe('ana')
    wrapper.unmount()
  })
})

describe('forgetting a paired office', () => {
  it('asks first and forgets only on yes', async () => {
    const { askYesNo } = await import('../../../shell/messages')
    share.status = status({
      known_hosts: [{ office: 'Annex', server: 'srv', fingerprint: 'aa11', address: null }],
    }) as never
    const forget = vi.spyOn(share, 'forgetHost').mockResolvedValue(undefined as never)
    const wrapper = open()
    await flushPromises()
    const button = body().querySelector<HTMLButtonElement>(
      'button[aria-label="Forget this office"]',
    )!
    expect(button.title).toBe('Forget this office')
    vi.mocked(askYesNo).mockResolvedValueOnce(false)
    button.click()
    await flushPromises()
    expect(forget).not.toHaveBeenCalled()
    vi.mocked(askYesNo).mockResolvedValueOnce(true)
    button.click()
    await flushPromises()
    expect(forget).toHaveBeenCalledWith('aa11')
    wrapper.unmount()
  })
})

describe('hosting an office', () => {
  it('opens on the host tab while hosting, and renaming to the same name sends nothing', async () => {
    share.status = status({
      hosting: {
        on: true,
        address: '10.0.0.1',
        fingerprint: 'ff',
        pairing: { code: 'ABCD-EFGH', seconds_left: 247 },
        connected: [],
      },
    }) as never
    const rename = vi.spyOn(share, 'setOfficeName').mockResolvedValue(share.status as never)
    const wrapper = open()
    await flushPromises()
    expect(body().textContent).toContain('ABCD-EFGH')
    expect(body().textContent).toContain('Expires in 4:07')
    const name = body().querySelector<HTMLInputElement>('.host input.gtk-entry')!
    name.value = '  Front Desk '
    name.dispatchEvent(new Event('input'))
    name.dispatchEvent(new Event('change'))
    await flushPromises()
    expect(rename).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  it('lists person, computer and address apart, and the fingerprint alone when no address is known', async () => {
    share.status = status({
      hosting: {
        on: true,
        address: null,
        fingerprint: 'aa11bb22',
        pairing: null,
        connected: [
          { person: 'Bea Brown', device: 'vm', address: '127.0.0.1:40000' },
          { person: 'Al', device: 'desk', address: null },
        ],
      },
    }) as never
    const wrapper = open()
    await flushPromises()
    const text = (e: Element) => (e.textContent ?? '').replace(/\s+/g, ' ').trim()
    const lines = [...body().querySelectorAll('.host .line')].map(text)
    expect(lines).toEqual(['Bea Brown · vm · 127.0.0.1:40000', 'Al · desk'])
    const card = [...body().querySelectorAll('.host .card .small')].map(text)
    expect(card[0]).toBe('Fingerprint AA11 BB22')
    wrapper.unmount()
  })

  it('shows the loopback address and says so when no network was found', async () => {
    for (const noNetwork of [true, false]) {
      share.status = status({
        hosting: {
          on: true,
          address: noNetwork ? '127.0.0.1:7374' : '10.0.0.1:7374',
          no_network: noNetwork,
          fingerprint: 'aa11bb22',
          pairing: null,
          connected: [],
        },
      }) as never
      const wrapper = open()
      await flushPromises()
      const text = (body().querySelector('.host .card')?.textContent ?? '').replace(/\s+/g, ' ')
      const note = body().querySelector('.host .no-network')
      if (noNetwork) {
        expect(text).toContain('127.0.0.1:7374 · Fingerprint AA11 BB22')
        expect(note?.textContent?.trim()).toBe(
          'No network was found: only this computer can reach the office, at 127.0.0.1:7374.',
        )
      } else {
        expect(text).toContain('10.0.0.1:7374')
        expect(note).toBeNull()
      }
      wrapper.unmount()
    }
  })

  it('says how many old versions the library keeps, and within how many bytes', async () => {
    const cases: Array<[unknown, string | null]> = [
      [{ kept: 20, bytes: null }, 'The library keeps the 20 newest old versions of each document.'],
      [
        { kept: 1, bytes: 50 * 1024 * 1024 },
        'The library keeps the newest old version of each document, within 50.00 MB.',
      ],
      [undefined, null],
    ]
    for (const [versions, expected] of cases) {
      const base = status({
        hosting: { on: true, address: null, fingerprint: 'aa', pairing: null, connected: [] },
      }) as { office: Record<string, unknown> }
      share.status = { ...base, office: { ...base.office, versions } } as never
      const wrapper = open()
      await flushPromises()
      const line = body().querySelector('.host .versions-kept')
      expect(line?.textContent?.trim() ?? null).toBe(expected)
      wrapper.unmount()
    }
  })

  it('sends the versions kept as typed: MB to bytes, empty for no limit, what is no number as 0', async () => {
    const set = vi.spyOn(share, 'setVersions').mockResolvedValue(share.status as never)
    const base = status({
      hosting: { on: true, address: null, fingerprint: 'aa', pairing: null, connected: [] },
    }) as { office: Record<string, unknown> }
    share.status = {
      ...base,
      office: { ...base.office, versions: { kept: 20, bytes: 2 * 1024 * 1024 } },
    } as never
    const wrapper = open()
    await flushPromises()
    const count = body().querySelector<HTMLInputElement>('.host input.versions-count')!
    const size = body().querySelector<HTMLInputElement>('.host input.versions-size')!
    expect([count.value, size.value]).toEqual(['20', '2'])
    const cases: Array<[string, string, [number, number | null]]> = [
      ['3', '1.5', [3, 1.5 * 1024 * 1024]],
      [' 7 ', '', [7, null]],
      ['two', 'x', [0, 0]],
      ['', '-1', [0, 0]],
    ]
    for (const [kept, bytes, sent] of cases) {
      count.value = kept
      count.dispatchEvent(new Event('input'))
      size.value = bytes
      size.dispatchEvent(new Event('input'))
      await flushPromises()
      body().querySelector<HTMLButtonElement>('.host button.versions-keep')!.click()
      await flushPromises()
      expect(set).toHaveBeenLastCalledWith(...sent)
    }
    wrapper.unmount()
  })

  it('keeps what was typed when a person is refused, and clears it when added', async () => {
    const add = vi
      .spyOn(share, 'addPerson')
      .mockRejectedValueOnce({
        key: 'share.people.passwordShort',
        message: 'short',
        params: { count: 8 },
      })
      .mockResolvedValueOnce(share.status as never)
    const wrapper = open()
    await flushPromises()
    ;[...body().querySelectorAll<HTMLButtonElement>('[role=tab]')][1].click()
    await flushPromises()
    const form = body().querySelector<HTMLFormElement>('form.add-person')!
    const [full, login, password] = form.querySelectorAll('input')
    for (const [input, value] of [
      [full, 'Ana Silva'],
      [login, 'ana'],
      [password, 'abc'],
    ] as const) {
      input.value = value
      input.dispatchEvent(new Event('input'))
    }
    await flushPromises()
    form.requestSubmit()
    await flushPromises()
    expect(body().querySelector('[role=alert]')!.textContent).toBe(
      'A password needs at least 8 characters.',
    )
    expect(login.value).toBe('ana')
    form.requestSubmit()
    await flushPromises()
    expect(add).toHaveBeenLastCalledWith('ana', 'Ana Silva', 'reviewer', 'abc')
    expect([full.value, login.value, password.value]).toEqual(['', '', ''])
    wrapper.unmount()
  })
})
