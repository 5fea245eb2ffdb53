import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { createInterfaceI18n } from '../i18n'
import WelcomeScreen from './WelcomeScreen.vue'

function mountWelcome(locale = 'en') {
  const i18n = createInterfaceI18n(locale)
  const wrapper = mount(WelcomeScreen, { global: { plugins: [i18n] } })
  return { wrapper, i18n }
}

describe('WelcomeScreen', () => {
  it.each([
    ['welcome-open-pdf', 'openFile', 'Open PDF', 'Open an existing document'],
    [
      'welcome-new-blank',
      'newBlank',
      'New Blank Document',
      'Start from a blank page — build forms, add text and images',
    ],
    ['welcome-merge-pdfs', 'mergeFiles', 'Merge PDFs', 'Combine multiple files'],
  ])('%s shows its texts and emits %s with no payload', async (testid, event, title, hint) => {
    const { wrapper } = mountWelcome()
    const button = wrapper.get(`[data-testid="${testid}"]`)
    expect(button.text()).toContain(title)
    expect(button.text()).toContain(hint)
    await button.trigger('click')
    for (const name of ['openFile', 'newBlank', 'mergeFiles'])
      expect(wrapper.emitted(name)).toEqual(name === event ? [[]] : undefined)
  })

  it('shows the hero, the feature tiles and the shortcut hint in English', () => {
    const { wrapper } = mountWelcome()
    expect(wrapper.find('[data-testid="welcome-screen"]').exists()).toBe(true)
    const icon = wrapper.get('img')
    expect(icon.attributes('src')).toBe('/app-icon.png')
    expect(icon.attributes('alt')).toBe('Vellumo')
    expect(wrapper.get('h1').text()).toBe('Vellumo')
    expect(wrapper.text()).toContain('A modern PDF editor for Linux')
    expect(wrapper.findAll('.welcome-feature').map((f) => f.text())).toEqual([
      'View & Navigate PDFs',
      'Add Text & Annotations',
      'Draw & Highlight',
      'Merge & Split Pages',
    ])
    expect(wrapper.get('.welcome-footer').text()).toBe('Ctrl + O to open a file')
    expect(wrapper.findAll('.welcome-action.primary')).toHaveLength(1)
  })

  it.each([
    [
      'de',
      [
        'PDFs anzeigen und durchblättern',
        'Text und Anmerkungen hinzufügen',
        'Zeichnen und hervorheben',
        'Seiten zusammenführen und aufteilen',
      ],
    ],
    [
      'ja',
      [
        'PDF の表示とナビゲーション',
        'テキストと注釈の追加',
        '描画とハイライト',
        'ページの結合と分割',
      ],
    ],
  ])('follows a switch to %s without remounting', async (locale, tiles) => {
    const { wrapper, i18n } = mountWelcome('en')
    i18n.global.locale.value = locale
    await wrapper.vm.$nextTick()
    expect(wrapper.findAll('.welcome-feature').map((f) => f.text())).toEqual(tiles)
  })
})
