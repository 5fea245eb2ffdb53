/**
 * The interface languages, the stored choice and the choice at start-up.
 * Plain TypeScript: nothing here needs the i18n instance.
 */

export interface InterfaceLanguage {
  code: string
  name: string
}

/** In the order the preferences dialog offers them. */
export const interfaceLanguages: readonly InterfaceLanguage[] = [
  { code: 'en', name: 'English' },
  { code: 'es', name: 'Español' },
  { code: 'fr', name: 'Français' },
  { code: 'de', name: 'Deutsch' },
  { code: 'pt-BR', name: 'Português (Brasil)' },
  { code: 'it', name: 'Italiano' },
  { code: 'nl', name: 'Nederlands' },
  { code: 'el', name: 'Ελληνικά' },
  { code: 'ja', name: '日本語' },
]

export const LOCALE_STORAGE_KEY = 'Vellumo_locale'

const codes = interfaceLanguages.map((l) => l.code)

export function readStoredLanguage(): string | null {
  try {
    return localStorage.getItem(LOCALE_STORAGE_KEY)
  } catch {
    return null
  }
}

export function storeLanguage(code: string): void {
  try {
    localStorage.setItem(LOCALE_STORAGE_KEY, code)
  } catch {
    // Not remembered: the language still applies for this run.
  }
}

export function preferredLanguages(): string[] {
  if (typeof navigator === 'undefined') return []
  return [...(navigator.languages ?? []), navigator.language]
}

/**
 * The language to start with: the stored code when it is exactly one of ours;
 * else the first preferred language that is one of ours ignoring case, or
 * whose primary subtag is ("pt" always means "pt-BR"); else English.
 */
export function detectInterfaceLanguage(
  stored: string | null = readStoredLanguage(),
  preferred: readonly (string | null | undefined)[] = preferredLanguages(),
): string {
  if (stored && codes.includes(stored)) return stored
  for (const entry of preferred) {
    if (!entry) continue
    const exact = codes.find((code) => code.toLowerCase() === entry.toLowerCase())
    if (exact) return exact
    const primary = entry.split('-')[0].toLowerCase()
    if (primary === 'pt') return 'pt-BR'
    if (codes.includes(primary)) return primary
  }
  return 'en'
}
