import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia } from 'pinia'

const calls: string[] = []
const listeners = new Map<string, (payload: unknown) => void>()
const pending: Array<{ path: string; data: Uint8Array }> = []
let listeningWhenFirstTaken: boolean | null = null
/** Set: the shell does not answer about the window's theme (a slow answer at start-up). */
let themeHeld = false
vi.mock('./ipc', async (original) => ({
  ...(await original<typeof import('./ipc')>()),
  // No back end to draw thumbnails: the sidebar draws them with pdf.js.
  isIpcAvailable: () => false,
  invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push(
      args && name.startsWith('plugin:window|set_') ? `${name} ${JSON.stringify(args)}` : name,
    )
    if (themeHeld && name === 'plugin:window|set_theme') return new Promise(() => {})
    switch (name) {
      case 'detect_system_theme':
        return 'dark'
      case 'plugin:window|theme':
        return 'dark'
      case 'get_pending_file':
        listeningWhenFirstTaken ??= listeners.has('open-pending-files')
        return pending[0]?.path ?? null
      case 'read_pdf_file':
        return pending.shift()!.data
      case 'is_pdf_encrypted':
        return { encrypted: false, needs_password: false }
      case 'scan_pdf_security':
        return { is_safe: true, risk_level: 'none', threats: [] }
      case 'recovery_list':
        return []
      case 'default_pdf_app_status':
        return { kind: 'linux', isDefault: false, canSet: true }
      case 'is_flatpak':
        return false
      default:
        return null
    }
  }),
  listen: vi.fn(async (event: string, handler: (payload: unknown) => void) => {
    listeners.set(event, handler)
    return () => listeners.delete(event)
  }),
}))

const { makePdf } = await import('./testing/pdfTools')
const { default: App } = await import('./App.vue')
const { createInterfaceI18n } = await import('./i18n')

afterEach(() => {
  themeHeld = false
  calls.length = 0
  document.body.innerHTML = ''
})

describe('App start-up', () => {
  it('applies the theme, installs its handlers, fetches pending files and shows the welcome screen', async () => {
    const wrapper = mount(App, { global: { plugins: [createPinia(), createInterfaceI18n('en')] } })
    await flushPromises()
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark')
    // The theme is asked beside the rest, each road in its own order.
    expect([...calls].sort()).toEqual(
      [
        'plugin:window|set_title {"title":"Vellumo"}',
        'plugin:window|set_theme {"theme":null}',
        'detect_system_theme',
        'share_status',
        'plugin:window|theme',
        'share_execute',
        'is_flatpak',
        'plugin:window|set_close_handler {"enabled":true}',
        'get_pending_file',
        'take_unnamable_pending_files',
        'recovery_list',
        'default_pdf_app_status',
      ].sort(),
    )
    const inOrder = (names: string[]) =>
      expect(names.map((n) => calls.indexOf(n))).toEqual(
        names.map((n) => calls.indexOf(n)).sort((a, b) => a - b),
      )
    inOrder([
      'plugin:window|set_title {"title":"Vellumo"}',
      'plugin:window|set_theme {"theme":null}',
      'detect_system_theme',
      'plugin:window|theme',
    ])
    inOrder([
      'is_flatpak',
      'plugin:window|set_close_handler {"enabled":true}',
      'get_pending_file',
      'take_unnamable_pending_files',
      'recovery_list',
      'default_pdf_app_status',
    ])
    expect([...listeners.keys()].sort()).toEqual([
      'open-pending-files',
      'share-lost',
      'share-news',
      'shell://close-requested',
      'shell://drag-drop',
      'shell://focus-changed',
      'shell://theme-changed',
    ])
    // A file handed over while the start-up's own files open is heard, not lost.
    expect(listeningWhenFirstTaken).toBe(true)
    expect(wrapper.get('.app .main-content [data-testid="welcome-screen"]')).toBeTruthy()
    expect(wrapper.find('[data-testid=tab-bar]').exists()).toBe(false)
    wrapper.unmount()
  })

  it('takes the files handed over without waiting for the window theme', async () => {
    themeHeld = true
    const wrapper = mount(App, { global: { plugins: [createPinia(), createInterfaceI18n('en')] } })
    await flushPromises()
    expect(calls).toContain('get_pending_file')
    // What follows the opened files still waits for the theme.
    expect(calls).not.toContain('recovery_list')
    wrapper.unmount()
  })

  it('opens a file handed over by a second launch in a tab and titles the window', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {})
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const wrapper = mount(App, {
      attachTo: document.body,
      global: { plugins: [createPinia(), createInterfaceI18n('en')] },
    })
    await flushPromises()
    calls.length = 0
    pending.push({ path: '/docs/handed.pdf', data: makePdf([{ width: 200, height: 200 }]) })
    listeners.get('open-pending-files')!(null)
    // The viewer's code loads with the first document.
    await vi.waitFor(() => expect(wrapper.find('[data-testid=pdf-viewer]').exists()).toBe(true))
    expect(wrapper.get('[data-testid=tab-bar]').text()).toContain('handed.pdf')
    expect(calls).toContain('plugin:window|set_title {"title":"handed.pdf — Vellumo"}')
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'r', ctrlKey: true, bubbles: true }))
    await flushPromises()
    expect(calls).toContain('plugin:window|set_title {"title":"• handed.pdf — Vellumo"}')
    wrapper.unmount()
  })

  it.each([
    ['welcome-merge-pdfs', 'merge-modal'],
    ['welcome-new-blank', 'new-document-modal'],
  ])('the welcome screen’s %s opens %s', async (button, dialog) => {
    const wrapper = mount(App, {
      attachTo: document.body,
      global: { plugins: [createPinia(), createInterfaceI18n('en')] },
    })
    await flushPromises()
    document.querySelector<HTMLElement>(`[data-testid=${button}]`)!.click()
    // The dialog's code loads the first time it opens.
    await vi.waitFor(() => expect(document.querySelector(`[data-testid=${dialog}]`)).not.toBeNull())
    wrapper.unmount()
  })
})
