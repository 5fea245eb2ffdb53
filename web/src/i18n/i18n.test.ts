import { describe, expect, it, beforeEach } from 'vitest'
import { createI18n } from 'vue-i18n'
import {
  catalogueLoaders,
  createInterfaceI18n,
  detectInterfaceLanguage,
  i18n,
  i18nOptions,
  interfaceLanguages,
  LOCALE_STORAGE_KEY,
  setInterfaceLanguage,
} from './index'
import { choosePluralForm } from './plural'

describe('detectInterfaceLanguage', () => {
  it.each([
    ['nothing stored, pt-PT then en-US', null, ['pt-PT', 'en-US'], 'pt-BR'],
    ['de-AT', null, ['de-AT'], 'de'],
    ['zh-CN then ja-JP', null, ['zh-CN', 'ja-JP'], 'ja'],
    ['only zh-CN', null, ['zh-CN'], 'en'],
    ['pt-br, case ignored', null, ['pt-br'], 'pt-BR'],
    ['fr-CA before en-US', null, ['fr-CA', 'en-US'], 'fr'],
    ['EL in upper case', null, ['EL'], 'el'],
    ['empty entries skipped', null, ['', 'nl-BE'], 'nl'],
    ['no preferences', null, [], 'en'],
    ['stored code wins', 'ja', ['de-DE'], 'ja'],
    ['stored pt-BR', 'pt-BR', ['en-US'], 'pt-BR'],
    ['stored code in the wrong case is ignored', 'PT-br', ['it-IT'], 'it'],
    ['stored unknown code is ignored', 'zh', ['es-MX'], 'es'],
  ])('%s', (_case, stored, preferred, expected) => {
    expect(detectInterfaceLanguage(stored, preferred)).toBe(expected)
  })
})

describe('t and te', () => {
  const { t, te } = createInterfaceI18n('en').global

  it.each([
    ['a plain text', () => t('common.cancel'), 'Cancel'],
    [
      'a filled placeholder',
      () => t('app.errors.saveFile', { error: 'disk full' }),
      'Error saving file: disk full',
    ],
    ['a missing key gives the key', () => t('nothing.here'), 'nothing.here'],
    [
      'a placeholder without a value is left empty',
      () => t('app.errors.saveFile'),
      'Error saving file: ',
    ],
    [
      'line breaks kept',
      () =>
        t('app.compression.complete', {
          original: '2 MB',
          compressed: '1 MB',
          savings: 50,
          path: '/a.pdf',
        }),
      'Compression complete!\n\nOriginal: 2 MB\nCompressed: 1 MB\nReduced by 50%\n\nSaved to: /a.pdf',
    ],
    ['te of a known key', () => te('welcome.tagline'), true],
    ['te of an unknown key', () => te('share.err.nothing'), false],
  ])('%s', (_case, run, expected) => {
    expect(run()).toBe(expected)
  })

  it('falls back to English for a key the current language lacks', () => {
    const de = createI18n({
      ...i18nOptions('de'),
      messages: { en: { only: { english: 'English text' } }, de: {} },
    }).global
    expect(de.t('only.english')).toBe('English text')
  })
})

describe('plural forms', () => {
  const computers = 'No computers connected | 1 computer connected | {count} computers connected'
  const { t } = createI18n({
    ...i18nOptions('en'),
    messages: {
      en: { three: computers, two: 'one file | {n} files' },
      ja: { three: '{count} 台のコンピューターが接続されています' },
    },
  }).global

  it.each([
    ['three forms, 0', () => t('three', { count: 0 }), 'No computers connected'],
    ['three forms, 1', () => t('three', { count: 1 }), '1 computer connected'],
    ['three forms, 5', () => t('three', { count: 5 }), '5 computers connected'],
    ['three forms, count passed', () => t('three', 2), '2 computers connected'],
    ['two forms, 1', () => t('two', { n: 1 }), 'one file'],
    ['two forms, 0', () => t('two', { n: 0 }), '0 files'],
    ['two forms, 3', () => t('two', { n: 3 }), '3 files'],
    [
      'one form in Japanese',
      () => t('three', { count: 1 }, { locale: 'ja' }),
      '1 台のコンピューターが接続されています',
    ],
  ])('%s', (_case, run, expected) => {
    expect(run()).toBe(expected)
  })

  it.each([
    [1, 2, 0],
    [0, 2, 1],
    [7, 2, 1],
    [0, 3, 0],
    [1, 3, 1],
    [2, 3, 2],
    [40, 4, 2],
    [9, 1, 0],
  ])('n=%i with %i forms picks form %i', (n, count, expected) => {
    expect(choosePluralForm(n, count)).toBe(expected)
  })
})

describe('setInterfaceLanguage', () => {
  beforeEach(() => localStorage.clear())

  it('switches the language once its catalogue is there and remembers it', async () => {
    await setInterfaceLanguage('el')
    expect(i18n.global.t('common.cancel')).toBe('Ακύρωση')
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('el')
    await setInterfaceLanguage('en')
  })

  it('has a loader for every language but English, which is always there', async () => {
    expect(Object.keys(catalogueLoaders).sort()).toEqual(
      interfaceLanguages
        .map((l) => l.code)
        .filter((c) => c !== 'en')
        .sort(),
    )
    expect((await catalogueLoaders.ja()).default.common.cancel).toBe(
      i18n.global.t('common.cancel', {}, { locale: 'ja' }),
    )
  })
})
