// The Bates and header/footer dialogs opened through the hub's dispatcher:
// applying changes the document in one undo step; XFA forms are refused.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'

const calls: Array<{ name: string; args?: Record<string, unknown> }> = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args })
    return null
  }),
  listen: vi.fn(async () => () => {}),
}))

const { pagesPdf } = await import('../../testing/pdfTools')
const { mountTools, until, inBody } = await import('../testHarness')
const { words } = await import('../bandTesting')

afterEach(() => {
  calls.length = 0
  document.body.innerHTML = ''
})

function type(selector: string, value: string): void {
  const input = inBody(selector) as HTMLInputElement
  input.value = value
  input.dispatchEvent(new Event('input'))
  input.dispatchEvent(new Event('change'))
}

describe('Bates dialog', () => {
  it('previews the first and last labels and numbers every page in one undo step', async () => {
    const { dispatch, doc, store, flushed } = await mountTools(pagesPdf(3))
    const before = doc().data
    expect(await dispatch('bates')).toBe(true)
    type('[data-testid=bates-prefix]', 'ΑΠ-')
    type('[data-testid=bates-start]', '7')
    type('[data-testid=bates-digits]', '3')
    await flushPromises()
    expect(inBody('[data-testid=bates-preview]')!.textContent).toBe('ΑΠ-007 … ΑΠ-009')
    inBody('[data-testid=bates-apply]')!.click()
    await until(() => !inBody('[data-testid=bates-modal]'))
    expect(flushed.length).toBe(1)
    expect(
      words(doc().data)
        .filter((w) => w.text.startsWith('ΑΠ-'))
        .map((w) => w.text),
    ).toEqual(['ΑΠ-007', 'ΑΠ-008', 'ΑΠ-009'])
    expect(doc().isModified).toBe(true)
    store.undo()
    expect(doc().data).toBe(before)
  })

  it('refuses an XFA form', async () => {
    const { dispatch, store, doc } = await mountTools(pagesPdf(1))
    store.updateDocument(doc().id, { isXfa: true })
    await dispatch('bates')
    expect(inBody('[data-testid=bates-modal]')).toBeNull()
    expect(calls.some((c) => c.name.startsWith('plugin:dialog|message'))).toBe(true)
  })
})

const messages = () =>
  calls
    .filter((c) => c.name.startsWith('plugin:dialog|message'))
    .map((c) => String(c.args?.message))

describe('texts the bundled fonts cannot draw', () => {
  it.each([
    [
      'bates',
      '[data-testid=bates-prefix]',
      '[data-testid=bates-apply]',
      '[data-testid=bates-modal]',
    ],
    [
      'header-footer',
      '[data-testid=hf-header-left]',
      '[data-testid=hf-apply]',
      '[data-testid=header-footer-modal]',
    ],
  ])(
    '%s: Korean is refused with the characters named, the document unchanged',
    async (action, field, apply, modal) => {
      const { dispatch, doc } = await mountTools(pagesPdf(2))
      const before = doc().data
      await dispatch(action)
      await until(() => !!inBody(modal))
      type(field, '증거-')
      await flushPromises()
      inBody(apply)!.click()
      await until(() => messages().length > 0)
      expect(messages()[0]).toBe(
        'These characters cannot be drawn with the fonts Vellumo carries, so nothing was changed: 증 거',
      )
      expect(doc().data).toBe(before)
      expect(doc().isModified).toBe(false)
      expect(inBody(modal)).not.toBeNull()
    },
  )
})

describe('headers and footers dialog', () => {
  it('starts from "Page {page} of {pages}", previews the range and applies it with undo', async () => {
    const { dispatch, doc, store } = await mountTools(pagesPdf(4), 'minutes.pdf')
    const before = doc().data
    await dispatch('header-footer')
    await until(() => !!inBody('[data-testid=header-footer-modal]'))
    type('[data-testid=hf-from]', '2')
    type('[data-testid=hf-to]', '3')
    await flushPromises()
    expect(inBody('[data-testid=hf-preview-footer-center]')!.textContent!.trim()).toBe(
      'Page 1 of 2',
    )
    // A token goes to the field last focused, after a blank.
    ;(inBody('[data-testid=hf-header-left]') as HTMLInputElement).dispatchEvent(new Event('focus'))
    type('[data-testid=hf-header-left]', 'Ref')
    inBody('[data-testid=hf-token-filename]')!.click()
    await flushPromises()
    expect((inBody('[data-testid=hf-header-left]') as HTMLInputElement).value).toBe(
      'Ref {filename}',
    )
    expect((inBody('[data-testid=hf-preset]') as HTMLSelectElement).value).toBe('custom')
    inBody('[data-testid=hf-apply]')!.click()
    await until(() => !inBody('[data-testid=header-footer-modal]'))
    const found = words(doc().data)
    expect(found.filter((w) => w.text === 'minutes.pdf').map((w) => w.page)).toEqual([2, 3])
    store.undo()
    expect(doc().data).toBe(before)
  })

  it('leaves Apply off while every field is blank', async () => {
    const { dispatch } = await mountTools(pagesPdf(1))
    await dispatch('header-footer')
    await until(() => !!inBody('[data-testid=header-footer-modal]'))
    type('[data-testid=hf-footer-center]', '   ')
    await flushPromises()
    expect((inBody('[data-testid=hf-apply]') as HTMLButtonElement).disabled).toBe(true)
  })
})
