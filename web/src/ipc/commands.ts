/** Typed wrappers of the back end's own commands. */
import { invoke } from './index'

/** The desktop's colour scheme: "dark" or, for anything else, "light". */
export function detectSystemTheme(): Promise<string> {
  return invoke<string>('detect_system_theme')
}
