import { describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia } from 'pinia'

const calls: string[] = []
const listened: string[] = []
vi.mock('./ipc', () => ({
  invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push(args ? `${name} ${JSON.stringify(args)}` : name)
    if (name === 'detect_system_theme') return 'dark'
    return null
  }),
  listen: vi.fn(async (event: string) => {
    listened.push(event)
    return () => {}
  }),
}))

const { default: App } = await import('./App.vue')
const { createInterfaceI18n } = await import('./i18n')

describe('App start-up', () => {
  it('applies the theme, titles the window, listens for pending files and shows the welcome screen', async () => {
    const wrapper = mount(App, {
      global: { plugins: [createPinia(), createInterfaceI18n('en')] },
    })
    await flushPromises()
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark')
    expect(calls).toEqual(['detect_system_theme', 'plugin:window|set_title {"title":"Vellumo"}'])
    expect(listened).toEqual(['open-pending-files'])
    expect(wrapper.get('.app .main-content [data-testid="welcome-screen"]')).toBeTruthy()
    wrapper.unmount()
  })
})
