/**
 * Every language's catalogue at once, for the tests that check them all and
 * for the test set-up (the program loads one language at a time, see
 * `loadInterfaceLanguage`).
 */
import type { MessageSchema } from './locales/en'
import en from './locales/en'
import es from './locales/es'
import fr from './locales/fr'
import de from './locales/de'
import ptBR from './locales/pt-BR'
import it from './locales/it'
import nl from './locales/nl'
import el from './locales/el'
import ja from './locales/ja'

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
