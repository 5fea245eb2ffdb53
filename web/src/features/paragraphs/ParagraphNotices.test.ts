import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createInterfaceI18n } from '../../i18n'
import en from '../../i18n/locales/paragraphs/en'
import ParagraphNotices from './ParagraphNotices.vue'

afterEach(() => vi.useRealTimers())

describe('the paragraph notice', () => {
  it('says why no paragraph was found, for a few seconds, then asks to be dismissed', async () => {
    vi.useFakeTimers()
    const wrapper = mount(ParagraphNotices, {
      props: { linesOver: 0, problem: null },
      global: { plugins: [createInterfaceI18n('en')] },
    })
    expect(wrapper.find('.paragraph-notice').exists()).toBe(false)
    await wrapper.setProps({ problem: 'viewer.noParagraphHere' })
    expect(wrapper.get('.paragraph-notice').text()).toBe(en.viewer.noParagraphHere)
    expect(wrapper.get('.paragraph-notice').attributes('role')).toBe('alert')
    vi.advanceTimersByTime(4900)
    expect(wrapper.emitted('dismiss')).toBeUndefined()
    vi.advanceTimersByTime(200)
    expect(wrapper.emitted('dismiss')).toHaveLength(1)
  })
})
