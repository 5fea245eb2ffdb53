import { afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import { createInterfaceI18n } from '../../i18n'
import LinkAddressEntry from './LinkAddressEntry.vue'

let w: VueWrapper | null = null
afterEach(() => {
  w?.unmount()
  w = null
})

async function typed(text: string, key = 'Enter') {
  w = mount(LinkAddressEntry, {
    attachTo: document.body,
    global: { plugins: [createInterfaceI18n('en')] },
  }) as VueWrapper
  const input = document.body.querySelector<HTMLInputElement>('#link-address')!
  expect(document.activeElement).toBe(input)
  input.value = text
  input.dispatchEvent(new Event('input'))
  input.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
  await nextTick()
  return w
}

describe('the link address entry', () => {
  it.each([
    ['example.org', [['https://example.org']], undefined],
    ['javascript:alert(1)', undefined, 'Only web addresses'],
    ['   ', [['']], undefined],
  ])('Enter on %j', async (text, confirmed, message) => {
    const entry = await typed(text)
    expect(entry.emitted('confirm')).toEqual(confirmed)
    if (message) expect(document.body.textContent).toContain(message)
  })

  it('Escape cancels', async () => {
    const entry = await typed('example.org', 'Escape')
    expect(entry.emitted('cancel')).toHaveLength(1)
    expect(entry.emitted('confirm')).toBeUndefined()
  })
})
