import { afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import { createInterfaceI18n } from '../../i18n'
import StampPicker from './StampPicker.vue'

let w: VueWrapper | null = null
afterEach(() => {
  w?.unmount()
  w = null
})
function open(savedStamps = [{ text: 'seen by\nthe board', color: '#000000' }]) {
  w = mount(StampPicker, {
    props: { savedStamps },
    attachTo: document.body,
    global: { plugins: [createInterfaceI18n('en')] },
  }) as VueWrapper
  return w
}
const all = (s: string) => [...document.body.querySelectorAll<HTMLButtonElement>(s)]

describe('the stamp picker', () => {
  it('offers the seven stamps and the saved ones by their first line', () => {
    const picker = open()
    const options = all('.stamp-option').map((b) => b.textContent!.trim())
    expect(options).toEqual([
      'APPROVED',
      'REJECTED',
      'DRAFT',
      'CONFIDENTIAL',
      'FINAL',
      'REVIEWED',
      'PAID',
      'SEEN BY',
    ])
    expect(all('.stamp-option')[7].title).toBe('seen by\nthe board')
    all('.stamp-option')[2].click()
    expect(picker.emitted('builtIn')![0][0]).toMatchObject({ text: 'DRAFT', color: '#FF9800' })
    all('.saved-stamp-remove')[0].click()
    expect(picker.emitted('remove')).toEqual([[0]])
    expect(picker.emitted('text')).toBeUndefined()
  })

  it('creates a custom stamp only with text, and Escape cancels', async () => {
    const picker = open([])
    all('[data-action=custom]')[0].click()
    await nextTick()
    const create = all('[data-action=create]')[0]
    const area = document.body.querySelector<HTMLTextAreaElement>('#custom-stamp-text')!
    expect(create.disabled).toBe(true)
    expect(document.body.querySelector('.custom-stamp-preview')!.textContent).toContain('PREVIEW')
    area.value = '  \n '
    area.dispatchEvent(new Event('input'))
    await nextTick()
    expect(create.disabled).toBe(true)
    area.value = 'paid in full'
    area.dispatchEvent(new Event('input'))
    await nextTick()
    all('.stamp-colour')[6].click()
    await nextTick()
    create.click()
    expect(picker.emitted('create')).toEqual([[{ text: 'paid in full', color: '#795548' }]])
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(picker.emitted('cancel')).toHaveLength(1)
  })
})
