/**
 * The interface-language instance: one for the whole interface.
 * Components use `useI18n()` or `$t`; other code uses `i18n.global`.
 */
import { createI18n } from 'vue-i18n'
import en, { type MessageSchema } from './locales/en'
import { detectInterfaceLanguage, interfaceLanguages, storeLanguage } from './languages'
import { choosePluralForm } from './plural'

export { detectInterfaceLanguage, interfaceLanguages, LOCALE_STORAGE_KEY } from './languages'
export type { InterfaceLanguage } from './languages'
export type { MessageSchema } from './locales/en'

/**
 * Each language's catalogue but English (the fallback, always present) is a
 * chunk of its own, loaded when it is chosen: the start-up reads one.
 */
export const catalogueLoaders: Record<string, () => Promise<{ default: MessageSchema }>> = {
  es: () => import('./locales/es'),
  fr: () => import('./locales/fr'),
  de: () => import('./locales/de'),
  'pt-BR': () => import('./locales/pt-BR'),
  it: () => import('./locales/it'),
  nl: () => import('./locales/nl'),
  el: () => import('./locales/el'),
  ja: () => import('./locales/ja'),
}

const pluralRules = Object.fromEntries(
  interfaceLanguages.map(({ code }) => [code, choosePluralForm]),
)

/** The options of the instance, apart from the catalogue. */
export function i18nOptions(locale: string) {
  return {
    legacy: false as const,
    globalInjection: true,
    locale,
    fallbackLocale: 'en',
    pluralRules,
    missingWarn: false,
    fallbackWarn: false,
    // Two texts carry inline markup on purpose; they are shown by the dialogs
    // that own them, never from document content.
    warnHtmlMessage: false,
  }
}

/** The catalogues loaded so far: English, and each language once chosen. */
const loaded: Record<string, MessageSchema> = { en }

/** An instance holding the catalogues loaded so far (see `loadInterfaceLanguage`). */
export function createInterfaceI18n(locale = detectInterfaceLanguage()) {
  return createI18n({ ...i18nOptions(locale), messages: { ...loaded } })
}

export const i18n = createInterfaceI18n()

/** Adds a language's catalogue to the interface (and to instances made after). */
export function addCatalogue(code: string, catalogue: MessageSchema): void {
  loaded[code] = catalogue
  i18n.global.setLocaleMessage(code, catalogue)
}

/** Loads the catalogue of `code` when it is not yet there (English texts stand in should it fail). */
export async function loadInterfaceLanguage(code: string): Promise<void> {
  const load = catalogueLoaders[code]
  if (!load || loaded[code]) return
  try {
    addCatalogue(code, (await load()).default)
  } catch (err) {
    console.warn(`Could not load the ${code} catalogue:`, err)
  }
}

/** Switches every visible text to `code` at once, its catalogue loaded first, and remembers the choice. */
export async function setInterfaceLanguage(code: string): Promise<void> {
  await loadInterfaceLanguage(code)
  i18n.global.locale.value = code
  storeLanguage(code)
}
