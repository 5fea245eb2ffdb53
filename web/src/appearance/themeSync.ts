/**
 * Keeps the page's theme, and the native window's, in step with the user's
 * preference and the desktop.
 */
import { getTheme, onFocusChanged, onThemeChanged, setTheme } from '../shell'
import { applyTheme, detectTheme, type Theme } from './theme'

export type ThemePreference = 'system' | 'light' | 'dark'

/** The preference when it names a theme, else the desktop's. */
export function resolveTheme(preference: ThemePreference, system: Theme): Theme {
  return preference === 'light' || preference === 'dark' ? preference : system
}

export function createThemeSync(preference: () => ThemePreference) {
  /** The window theme this page set last; null when it set none since the preference changed. */
  let windowTheme: Theme | null = null

  async function apply(): Promise<void> {
    const pref = preference()
    const resolved = resolveTheme(pref, pref === 'system' ? await detectTheme() : 'light')
    applyTheme(resolved)
    if (pref !== 'system') return
    try {
      if (windowTheme === resolved) return
      if (windowTheme === null && ((await getTheme()) === 'dark' ? 'dark' : 'light') === resolved)
        return
      await setTheme(resolved)
      windowTheme = resolved
    } catch {
      // The page's theme is set; the window keeps its own.
    }
  }

  async function preferenceChanged(): Promise<void> {
    const pref = preference()
    try {
      await setTheme(pref === 'system' ? null : pref)
    } catch {
      // Apply all the same.
    }
    windowTheme = null
    await apply()
  }

  /** Follows the window's theme, the window's focus and the media query. Answers the function that stops. */
  async function listen(): Promise<() => void> {
    const stops: Array<() => void> = []
    try {
      stops.push(await onThemeChanged(() => void apply()))
      stops.push(
        await onFocusChanged((focused) => {
          if (focused && preference() === 'system') void apply()
        }),
      )
    } catch {
      // The shell would not tell: the media query still does.
    }
    if (typeof matchMedia === 'function') {
      const query = matchMedia('(prefers-color-scheme: dark)')
      const onChange = () => void apply()
      query.addEventListener?.('change', onChange)
      stops.push(() => query.removeEventListener?.('change', onChange))
    }
    return () => stops.forEach((stop) => stop())
  }

  return { apply, preferenceChanged, listen }
}
