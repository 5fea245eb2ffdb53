import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia, type Pinia } from 'pinia'

/**
 * A password typed into Office Sharing goes to the back end in the one
 * command that needs it and nowhere else: not to the console, not to the
 * diagnostics record (which the window writes through the back end's
 * `note_diagnostic`), not into any store or the page's storage, and not left
 * in a password field after the attempt. The real share store, IPC layer and
 * diagnostics run here; only the shell's channel is a stand-in back end.
 */

interface Sent {
  name: string
  text: string
}
let sent: Sent[]
let answers: Record<string, Array<{ ok: unknown } | { error: unknown }>>
let status: Record<string, unknown>

function answerOf(name: string): { ok: unknown } | { error: unknown } {
  const queued = answers[name]?.shift()
  if (queued) return queued
  if (name === 'share_execute')
    return { ok: { response: 'news', args: { high: 0, start_over: false, notices: [] } } }
  if (name.startsWith('share_')) return { ok: status }
  return { ok: null }
}

vi.mock('../../../ipc/channel', async (original) => {
  const actual = await original<typeof import('../../../ipc/channel')>()
  return {
    ...actual,
    request: async (name: string, _type: string, body: string | Uint8Array) => {
      sent.push({ name, text: typeof body === 'string' ? body : new TextDecoder().decode(body) })
      const answer = answerOf(name)
      const error = 'error' in answer
      return {
        status: 200,
        contentType: error ? 'application/x-vellumo-error+json' : 'application/json',
        ref: null,
        body: new TextEncoder().encode(JSON.stringify(error ? answer.error : answer.ok))
          .buffer as ArrayBuffer,
      }
    },
  }
})
vi.mock('../../../shell/messages', async (original) => ({
  ...(await original<typeof import('../../../shell/messages')>()),
  askYesNo: vi.fn(async () => false),
}))

const { createInterfaceI18n } = await import('../../../i18n')
const { default: SharingModal } = await import('./SharingModal.vue')

const baseStatus = () => ({
  hosting: { on: false, address: null, fingerprint: null, pairing: null, connected: [] },
  office: {
    name: 'Front Desk',
    server: 'pc-1',
    people: [{ id: 7, login: 'bo', display_name: 'Bo Lind', role: 'reviewer', suspended: false }],
    devices: [],
    library: null,
  },
  known_hosts: [],
  session: null,
})

const consoleSeen: unknown[][] = []
let pinia: Pinia

beforeEach(() => {
  sent = []
  answers = {}
  status = baseStatus()
  consoleSeen.length = 0
  localStorage.clear()
  sessionStorage.clear()
  window.__VELLUMO_IPC__ = { pending: [], onEvent: null, emit() {} }
  for (const method of ['log', 'info', 'warn', 'error', 'debug', 'trace'] as const)
    vi.spyOn(console, method).mockImplementation((...args: unknown[]) => {
      consoleSeen.push(args)
    })
  pinia = createPinia()
  setActivePinia(pinia)
})
afterEach(() => {
  document.body.innerHTML = ''
  delete window.__VELLUMO_IPC__
  vi.restoreAllMocks()
})

const body = () => document.body

function open() {
  return mount(SharingModal, {
    props: { isOpen: true },
    global: { plugins: [pinia, createInterfaceI18n('en')] },
    attachTo: document.body,
  })
}

/** Lets the stand-in back end's answers and the updates they cause all land. */
async function settle(): Promise<void> {
  for (let i = 0; i < 6; i++) await flushPromises()
}

function type(input: HTMLInputElement, value: string): void {
  input.value = value
  input.dispatchEvent(new Event('input'))
}

function text(value: unknown): string {
  if (value instanceof Error) return `${value.message}\n${value.stack ?? ''}`
  try {
    return typeof value === 'string' ? value : JSON.stringify(value)
  } catch {
    return String(value)
  }
}

/** Where each password went: only the commands named, and nothing kept. */
function expectKeptSecret(passwords: Record<string, string>): void {
  for (const [password, command] of Object.entries(passwords)) {
    expect(
      sent.filter((s) => s.text.includes(password)).map((s) => s.name),
      password,
    ).not.toEqual([])
    expect(
      sent.filter((s) => s.text.includes(password) && s.name !== command).map((s) => s.name),
      `${password} went elsewhere than ${command}`,
    ).toEqual([])
    expect(consoleSeen.map((args) => args.map(text).join(' ')).join('\n')).not.toContain(password)
    expect(JSON.stringify(pinia.state.value)).not.toContain(password)
    const stored = [localStorage, sessionStorage].flatMap((s) =>
      Object.keys(s).map((k) => `${k}=${s.getItem(k)}`),
    )
    expect(stored.join('\n')).not.toContain(password)
    expect(body().innerHTML).not.toContain(password)
  }
}

describe('passwords typed into Office Sharing', () => {
  it('signing in: refused, refused as a failure of the link, then accepted', async () => {
    answers.share_pair_address = [{ ok: { fingerprint: 'aa11bb22cc33dd44', office: 'Annex' } }]
    answers.share_connect = [
      { error: { key: 'share.signIn.wrongPassword', message: 'no' } },
      { error: 'IPC request share_connect failed: the link broke' },
      {
        ok: {
          office: 'Annex',
          fingerprint: 'aa11bb22cc33dd44',
          role: 'editor',
          signed_in_as: 'Ana',
        },
      },
    ]
    const wrapper = open()
    await settle()
    ;[...body().querySelectorAll('button')]
      .find((b) => b.textContent?.includes('Pair by address'))!
      .click()
    await settle()
    type(body().querySelector<HTMLInputElement>('input.address')!, '10.0.0.2')
    await settle()
    type(body().querySelector<HTMLInputElement>('input.code')!, 'abcd-efgh')
    await settle()
    status = {
      ...baseStatus(),
      known_hosts: [
        { office: 'Annex', server: 'srv', fingerprint: 'aa11bb22cc33dd44', address: '10.0.0.2' },
      ],
    }
    body().querySelector<HTMLFormElement>('form.pairing')!.requestSubmit()
    await settle()

    const tries = ['first-Secret-1', 'second-Secret-2', 'third-Secret-3']
    for (const [n, password] of tries.entries()) {
      const form = body().querySelector<HTMLFormElement>('form.sign-in')!
      const [login, field] = form.querySelectorAll('input')
      type(login, 'ana')
      type(field, password)
      await settle()
      if (n === 2)
        status = {
          ...status,
          session: { office: 'Annex', fingerprint: 'aa11bb22cc33dd44', role: 'editor' },
        }
      form.requestSubmit()
      await settle()
      expect(field.value).toBe('')
    }
    expect(body().textContent).toContain('Connected to Annex')
    // The sign-in was written to the diagnostics, so they were looked at.
    expect(sent.some((s) => s.name === 'note_diagnostic')).toBe(true)
    expectKeptSecret(Object.fromEntries(tries.map((p) => [p, 'share_connect'])))
    wrapper.unmount()
  })

  it('adding a person (refused, then added) and setting a new password', async () => {
    answers.share_add_person = [
      { error: { key: 'share.people.passwordShort', message: 'short', params: { count: 30 } } },
    ]
    const wrapper = open()
    await settle()
    ;[...body().querySelectorAll<HTMLButtonElement>('[role=tab]')][1].click()
    await settle()
    const form = body().querySelector<HTMLFormElement>('form.add-person')!
    const [full, login, password] = form.querySelectorAll('input')
    type(full, 'Ana Silva')
    type(login, 'ana')
    type(password, 'new-person-Secret')
    await settle()
    form.requestSubmit()
    await settle()
    expect(body().querySelector('[role=alert]')!.textContent).toContain('at least 30')
    form.requestSubmit()
    await settle()
    expect(password.value).toBe('')

    const reset = () =>
      [...body().querySelectorAll('button')].find((b) => b.textContent?.includes('Reset password'))!
    reset().click()
    await settle()
    type(
      body().querySelector<HTMLInputElement>('.person form input[type=password]')!,
      'reset-Secret',
    )
    await settle()
    body().querySelector<HTMLFormElement>('.person form')!.requestSubmit()
    await settle()
    expect(sent.filter((s) => s.name === 'share_update_person')).toHaveLength(1)

    // A new password typed and then left unsent is not offered again.
    reset().click()
    await settle()
    type(
      body().querySelector<HTMLInputElement>('.person form input[type=password]')!,
      'left-Secret',
    )
    reset().click()
    await settle()
    reset().click()
    await settle()
    expect(body().querySelector<HTMLInputElement>('.person form input[type=password]')!.value).toBe(
      '',
    )

    expectKeptSecret({
      'new-person-Secret': 'share_add_person',
      'reset-Secret': 'share_update_person',
    })
    wrapper.unmount()
  })
})
