/**
 * The keyboard of the menu bar, as desktop menu bars have it: F10 opens the
 * first menu, Alt and a menu's access letter open that menu, Up and Down move
 * inside an open menu (disabled entries are visited too, so their reason can
 * be read, but not chosen), Left and Right go to the neighbouring menu (or
 * into and out of a submenu), Home and End to the first and last entry, Enter
 * or Space chooses, Escape closes and gives the focus back. Plain TypeScript:
 * the component maps these answers onto its elements.
 */
import type { MenuId } from './menuModel'

/** The letter each menu answers to when its title has no free letter of its own (Greek, Japanese). */
const FALLBACK_LETTERS: Record<MenuId, string> = {
  file: 'f',
  edit: 'e',
  view: 'v',
  search: 's',
  tools: 't',
  help: 'h',
}

export interface Mnemonic {
  /** The letter, lower case, that opens the menu with Alt. */
  letter: string
  /** Where that letter stands in the title (to underline it), or -1 when it is not in it. */
  index: number
}

const LETTER = /[\p{L}\p{N}]/u

/**
 * Each menu's access letter: the first letter of its title that no earlier
 * menu took; a title without one (a script without Latin keys) answers to
 * its fallback letter, typed on the physical key of that letter.
 */
export function mnemonics(titles: Record<MenuId, string>, order: readonly MenuId[]) {
  const taken = new Set<string>()
  const out = {} as Record<MenuId, Mnemonic>
  for (const id of order) {
    const title = titles[id]
    let found: Mnemonic | null = null
    for (let i = 0; i < title.length; i++) {
      const ch = title[i].toLowerCase()
      if (!LETTER.test(ch) || taken.has(ch) || !/^[a-z0-9]$/.test(latinOf(ch))) continue
      found = { letter: ch, index: i }
      break
    }
    found ??= {
      letter: FALLBACK_LETTERS[id],
      index: title.toLowerCase().indexOf(FALLBACK_LETTERS[id]),
    }
    taken.add(found.letter)
    out[id] = found
  }
  return out
}

/** A letter with its accent taken off, to tell whether a key of a Latin keyboard types it. */
function latinOf(ch: string): string {
  return ch.normalize('NFD').replace(/\p{M}/gu, '')
}

/** The menu opened by Alt and a key, from the key's value or its physical place. */
export function menuForKey(
  marks: Record<MenuId, Mnemonic>,
  key: string,
  code: string,
): MenuId | null {
  const typed = key.toLowerCase()
  const ids = Object.keys(marks) as MenuId[]
  const byValue = ids.find(
    (id) => marks[id].letter === typed || latinOf(marks[id].letter) === typed,
  )
  if (byValue) return byValue
  const physical = /^Key([A-Z])$/.exec(code)?.[1].toLowerCase()
  return (
    ids.find((id) => physical && FALLBACK_LETTERS[id] === physical && marks[id].index < 0) ?? null
  )
}

/** The entry `step` places from `at` among `count`, going round; -1 for none. */
export function stepAmong(count: number, at: number, step: number): number {
  if (count === 0) return -1
  if (at < 0) return step > 0 ? 0 : count - 1
  return (((at + step) % count) + count) % count
}

/** The names of the modifier and editing keys in the interface's language. */
export interface KeyNames {
  Ctrl: string
  Shift: string
  Alt: string
  Del: string
}

/**
 * A shortcut as the menus show it, its key names in the interface's language
 * ("Ctrl+Shift+G" reads "Strg+Umschalt+G" in German); letters and other keys
 * stay as they are.
 */
export function shortcutText(shortcut: string, names: KeyNames): string {
  return shortcut.replace(/\b(Ctrl|Shift|Alt|Del)\b/g, (key) => names[key as keyof KeyNames])
}
