import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'

const picked: { value: unknown } = { value: null }
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))
vi.mock('../../files/fileService', async (real) => ({
  ...(await real<object>()),
  openImageFile: vi.fn(async () => picked.value),
}))
// The web view decodes pictures; happy-dom does not. TIFF is what it refuses.
vi.mock('./signatures', async (real) => {
  const actual = await real<typeof import('./signatures')>()
  return {
    ...actual,
    importedPicture: async (url: string) => {
      if (url.startsWith('data:image/tiff')) throw new actual.UnreadablePicture()
      return 'data:image/png;base64,UE5H'
    },
  }
})

const { createInterfaceI18n } = await import('../../i18n')
const { default: SignatureModal } = await import('./SignatureModal.vue')

const saved = (id: string) => ({
  id,
  name: `Name ${id}`,
  imageData: 'data:image/png;base64,',
  createdAt: new Date(0),
})
let w: VueWrapper | null = null
async function open(props: Record<string, unknown> = {}) {
  w = mount(SignatureModal as never, {
    props: { isOpen: false, existingSignatures: [], ...props } as never,
    attachTo: document.body,
    global: { plugins: [createInterfaceI18n('en')] },
  }) as VueWrapper
  await w.setProps({ isOpen: true } as never)
  await flushPromises()
  return w
}
const q = <T extends HTMLElement>(s: string) => document.body.querySelector<T>(s)
const text = () => document.body.textContent ?? ''

beforeEach(() => {
  picked.value = null
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  w?.unmount()
  w = null
  vi.restoreAllMocks()
})

describe('the signature dialog', () => {
  it.each([
    ['the tool with none saved', { defaultTab: 'draw' }, 'draw'],
    ['the tool with two saved', { defaultTab: 'saved' }, 'saved'],
    ['managing only', { manageOnly: true, defaultTab: 'draw' }, 'saved'],
  ])('opens from %s on its tab', async (_, props, tab) => {
    await open(props)
    expect(q(`[data-tab=${tab}]`)!.getAttribute('aria-selected')).toBe('true')
  })

  it('saves a drawing under the next default name and closes', async () => {
    const dialog = await open({ existingSignatures: [saved('a'), saved('b'), saved('c')] })
    q<HTMLButtonElement>('[data-action=save-signature]')!.click()
    const [[record]] = dialog.emitted('save') as [[{ name: string; imageData: string }]]
    expect(record.name).toBe('Signature 4')
    expect(dialog.emitted('close')).toHaveLength(1)
  })

  it('cannot save a typed name of spaces only', async () => {
    await open()
    q<HTMLElement>('[data-tab=type]')!.click()
    await nextTick()
    const field = document.body.querySelector<HTMLInputElement>('.signature-tab input')!
    field.value = '   '
    field.dispatchEvent(new Event('input'))
    await nextTick()
    expect(q<HTMLButtonElement>('[data-action=save-signature]')!.disabled).toBe(true)
    expect(text()).toContain('Type your name above to see style options')
  })

  it('refuses a TIFF import with a message naming the formats that work', async () => {
    await open()
    q<HTMLElement>('[data-tab=upload]')!.click()
    await nextTick()
    picked.value = { path: '/tmp/sig.tiff', name: 'sig.tiff', data: new Uint8Array([1, 2]) }
    q<HTMLButtonElement>('[data-action=choose-image]')!.click()
    await flushPromises()
    expect(text()).toContain('Use a PNG, JPEG, GIF, BMP or WebP file.')
    expect(q<HTMLButtonElement>('[data-action=save-signature]')!.disabled).toBe(true)
  })

  it('imports a GIF as PNG, named after the file', async () => {
    const dialog = await open()
    q<HTMLElement>('[data-tab=upload]')!.click()
    await nextTick()
    picked.value = { path: '/tmp/jane.gif', name: 'jane.gif', data: new Uint8Array([1]) }
    q<HTMLButtonElement>('[data-action=choose-image]')!.click()
    await flushPromises()
    // Background removal needs a real canvas; here the picture is taken as it comes.
    const box = document.body.querySelector<HTMLInputElement>('.check input')!
    box.checked = false
    box.dispatchEvent(new Event('change'))
    await flushPromises()
    q<HTMLButtonElement>('[data-action=save-signature]')!.click()
    const [[record]] = dialog.emitted('save') as [[{ name: string; imageData: string }]]
    expect(record).toMatchObject({ name: 'jane', imageData: 'data:image/png;base64,UE5H' })
  })

  it('uses and deletes saved signatures; Escape closes', async () => {
    const dialog = await open({ existingSignatures: [saved('a')], defaultTab: 'saved' })
    expect(text()).toContain('Saved (1)')
    const buttons = [...document.body.querySelectorAll<HTMLButtonElement>('.saved-row button')]
    buttons[1].click()
    expect(dialog.emitted('deleteSignature')).toEqual([['a']])
    buttons[0].click()
    expect((dialog.emitted('selectExisting') as unknown[][])[0][0]).toMatchObject({ id: 'a' })
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(dialog.emitted('close')!.length).toBeGreaterThanOrEqual(2)
  })
})
