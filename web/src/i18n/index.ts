/**
 * The interface-language instance: one for the whole interface.
 * Components use `useI18n()` or `$t`; other code uses `i18n.global`.
 */
import { createI18n } from 'vue-i18n'
import en, { type MessageSchema } from './locales/en'
import es from './locales/es'
import fr from './locales/fr'
import de from './locales/de'
import ptBR from './locales/pt-BR'
import it from './locales/it'
import nl from './locales/nl'
import el from './locales/el'
import ja from './locales/ja'
import { detectInterfaceLanguage, interfaceLanguages, storeLanguage } from './languages'
import { choosePluralForm } from './plural'

export { detectInterfaceLanguage, interfaceLanguages, LOCALE_STORAGE_KEY } from './languages'
export type { InterfaceLanguage } from './languages'
export type { MessageSchema } from './locales/en'

export const messages: Record<string, MessageSchema> = {
  en,
  es,
  fr,
  de,
  'pt-BR': ptBR,
  it,
  nl,
  el,
  ja,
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

export function createInterfaceI18n(locale = detectInterfaceLanguage()) {
  return createI18n({ ...i18nOptions(locale), messages })
}

export const i18n = createInterfaceI18n()

/** Switches every visible text to `code` at once and remembers the choice. */
export function setInterfaceLanguage(code: string): void {
  i18n.global.locale.value = code
  storeLanguage(code)
}
