import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { default: OfficeToast } = await import('./OfficeToast.vue')
const { default: OfficeBanner } = await import('./OfficeBanner.vue')
const { useShareStore } = await import('./shareStore')
const { useAppStore } = await import('../../store/app')

beforeEach(() => {
  setActivePinia(createPinia())
  vi.useFakeTimers()
})
afterEach(() => vi.useRealTimers())

const mountWith = (component: object, language = 'en') =>
  mount(component, { global: { plugins: [createInterfaceI18n(language)] } })

describe('office toast', () => {
  it('shows a refusal in the interface language, the newest replacing the last for a full 4 s', async () => {
    const wrapper = mountWith(OfficeToast, 'de')
    const share = useShareStore()
    share.say({
      key: 'share.markup.busy',
      message: 'Ana is editing this right now.',
      params: { name: 'Ana' },
    })
    await nextTick()
    expect(wrapper.text()).toBe('Ana bearbeitet dies gerade.')
    vi.advanceTimersByTime(3000)
    useAppStore().refuseHeld('d', []) // nothing held: no refusal
    useAppStore().heldRefusal = { name: 'Bo', tick: 7, checkedOut: true }
    await nextTick()
    expect(wrapper.text()).toContain('Bo ändert gerade die Seiten')
    vi.advanceTimersByTime(3500)
    await nextTick()
    expect(wrapper.text()).toContain('Bo')
    vi.advanceTimersByTime(600)
    await nextTick()
    expect(wrapper.find('.office-toast').exists()).toBe(false)
    // A key the catalogue does not know shows what the host sent.
    share.say({ key: 'share.future.thing', message: 'As the host says.' })
    await nextTick()
    expect(wrapper.text()).toBe('As the host says.')
  })
})

describe('office banner', () => {
  it.each([
    [{ hosting: { on: false }, session: null }, null],
    [
      { hosting: { on: true, connected: [] }, session: null },
      'Hosting Front Desk·No computers connected',
    ],
    [
      {
        hosting: {
          on: true,
          connected: [
            { device: 'pc1', person: 'a' },
            { device: 'pc1', person: 'b' },
          ],
        },
        session: null,
      },
      'Hosting Front Desk·1 computer connected',
    ],
    [
      {
        hosting: { on: true, connected: [] },
        session: { office: 'Annex', fingerprint: 'F', role: 'editor', signed_in_as: 'Ana' },
      },
      'Connected to Annex as Ana',
    ],
  ])('says how this computer takes part (%#)', async (status, text) => {
    const share = useShareStore()
    share.status = { office: { name: 'Front Desk' }, known_hosts: [], ...status } as never
    const wrapper = mountWith(OfficeBanner)
    await nextTick()
    if (text === null) expect(wrapper.find('.office-banner').exists()).toBe(false)
    else expect(wrapper.text().replace(/\s+/g, '')).toBe(text.replace(/\s+/g, ''))
  })

  it('says that a connected office is not answering, and that it answers again', async () => {
    const share = useShareStore()
    share.status = {
      office: { name: 'Front Desk' },
      known_hosts: [],
      hosting: { on: false },
      session: { office: 'Annex', fingerprint: 'F', role: 'editor', signed_in_as: 'Ana' },
    } as never
    const wrapper = mountWith(OfficeBanner)
    share.notAnswering = true
    await nextTick()
    expect(wrapper.text()).toBe('Annex is not answering. Waiting for it…')
    expect(wrapper.find('.office-banner.not-answering').exists()).toBe(true)
    share.answered()
    await nextTick()
    expect(wrapper.text()).toBe('Annex is answering again.')
    vi.advanceTimersByTime(5_000)
    await nextTick()
    expect(wrapper.text()).toBe('Connected to Annex as Ana')
    wrapper.unmount()
  })

  it('refreshes the hosting status every 5 s while hosting, and not after', async () => {
    const share = useShareStore()
    share.status = {
      office: { name: 'X' },
      known_hosts: [],
      hosting: { on: true },
      session: null,
    } as never
    const refresh = vi.spyOn(share, 'refresh').mockResolvedValue(share.status as never)
    const wrapper = mountWith(OfficeBanner)
    await nextTick()
    vi.advanceTimersByTime(10_000)
    expect(refresh).toHaveBeenCalledTimes(2)
    wrapper.unmount()
    vi.advanceTimersByTime(10_000)
    expect(refresh).toHaveBeenCalledTimes(2)
  })
})
