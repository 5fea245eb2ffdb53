/**
 * The page's colour theme: the attribute data-theme on the root element,
 * which the global style sheet selects its palette on.
 */
import { detectSystemTheme } from '../ipc/commands'
import { getTheme } from '../shell'

export type Theme = 'light' | 'dark'

const DARK_QUERY = '(prefers-color-scheme: dark)'

function prefersDark(): boolean {
  return typeof matchMedia === 'function' && matchMedia(DARK_QUERY).matches
}

/**
 * The desktop's theme: the back end's answer; when it cannot answer, the
 * window's own theme; when that fails too, the web view's media query.
 */
export async function detectTheme(): Promise<Theme> {
  try {
    return (await detectSystemTheme()) === 'dark' ? 'dark' : 'light'
  } catch {
    // fall through to the window
  }
  try {
    return (await getTheme()) === 'dark' ? 'dark' : 'light'
  } catch {
    // fall through to the media query
  }
  return prefersDark() ? 'dark' : 'light'
}

export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-theme', theme)
}
