// The accessibility dialog on a real file: no fix can be asked for while a
// check runs (the first, or the one after the bytes changed) or while a fix is
// being written; once the check is in, the fixes can be pressed.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

// Each reading of the pages waits until the test lets it go.
let release: () => void = () => {}
vi.mock('../text/pageText', async (original) => {
  const real = await original<typeof import('../text/pageText')>()
  return {
    ...real,
    findPagesWithoutText: async (bytes: Uint8Array) => {
      await new Promise<void>((go) => (release = go))
      return real.findPagesWithoutText(bytes)
    },
  }
})

const { createInterfaceI18n } = await import('../../i18n')
const { loadPDFDocument } = await import('../../document')
const { pagesPdf } = await import('../../testing/pdfTools')
const { default: AccessibilityModal } = await import('./AccessibilityModal.vue')

let wrapper: VueWrapper | null = null
beforeEach(() => setActivePinia(createPinia()))
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
})

const fixButtons = () =>
  [...document.body.querySelectorAll<HTMLButtonElement>('[data-check] button')].concat(
    document.body.querySelector<HTMLButtonElement>('[data-testid=accessibility-again]')!,
  )

async function until(test: () => boolean): Promise<void> {
  for (const end = Date.now() + 300_000; Date.now() < end && !test();) {
    await flushPromises()
    await new Promise((r) => setTimeout(r, 10))
  }
  expect(test()).toBe(true)
}

describe('the accessibility dialog', () => {
  it('keeps its fix buttons disabled while a check runs and while a fix is written', async () => {
    const doc = await loadPDFDocument(pagesPdf(1), 'report.pdf', '/tmp/report.pdf')
    wrapper = mount(AccessibilityModal, {
      props: { isOpen: true, document: doc, fixedAt: 0, fixing: false },
      attachTo: document.body,
      global: { plugins: [createInterfaceI18n('en')] },
    })
    await flushPromises()
    expect(document.body.querySelector('[data-testid=accessibility-again]')).not.toBeNull()
    expect(fixButtons().every((b) => b.disabled)).toBe(true)
    release()
    await until(() => !!document.body.querySelector('[data-testid=fix-title-button]'))
    const enabled = fixButtons().filter((b) => !b.disabled)
    expect(enabled.length).toBeGreaterThan(2)

    // A fix being written: nothing can be pressed; a press asks for nothing.
    await wrapper.setProps({ fixing: true })
    expect(fixButtons().every((b) => b.disabled)).toBe(true)
    document.body.querySelector<HTMLButtonElement>('[data-testid=fix-title-button]')!.click()
    expect(wrapper.emitted('fix')).toBeUndefined()

    // The fix written, the changed bytes are checked again: still nothing to press.
    await wrapper.setProps({
      fixing: false,
      fixedAt: 1,
      document: { ...doc, data: pagesPdf(1) },
    })
    await flushPromises()
    expect(fixButtons().every((b) => b.disabled)).toBe(true)
    release()
    await until(() => fixButtons().filter((b) => !b.disabled).length === enabled.length)
  })

  it.each([
    ['C', ''],
    ['de-DE', 'de-DE'],
  ])('under the system locale %j offers the document language %j', async (locale, offered) => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue(locale)
    const doc = await loadPDFDocument(pagesPdf(1), 'report.pdf', '/tmp/report.pdf')
    wrapper = mount(AccessibilityModal, {
      props: { isOpen: true, document: doc, fixedAt: 0, fixing: false },
      attachTo: document.body,
      global: { plugins: [createInterfaceI18n('en')] },
    })
    await flushPromises()
    release()
    await until(() => !!document.body.querySelector('[data-testid=fix-language]'))
    expect(document.body.querySelector<HTMLInputElement>('[data-testid=fix-language]')!.value).toBe(
      offered,
    )
    vi.restoreAllMocks()
  })
})
