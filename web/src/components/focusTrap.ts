/**
 * Keeps the keyboard focus inside a dialog while it is open: Tab and
 * Shift+Tab go round its own controls, and a focus that escapes (a click on
 * the dimmed layer) is brought back.
 */
const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]'

export function focusableIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => !el.hidden)
}

/** Starts trapping; the answer stops it. `initial` gets the focus first, else the first control. */
export function trapFocus(root: HTMLElement, initial?: HTMLElement | null): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== 'Tab') return
    const items = focusableIn(root)
    if (items.length === 0) {
      event.preventDefault()
      return
    }
    const first = items[0]
    const last = items[items.length - 1]
    const at = document.activeElement as HTMLElement | null
    const inside = !!at && root.contains(at)
    if (event.shiftKey && (!inside || at === first)) {
      event.preventDefault()
      last.focus()
    } else if (!event.shiftKey && (!inside || at === last)) {
      event.preventDefault()
      first.focus()
    }
  }
  const onFocusIn = (event: FocusEvent) => {
    if (!root.contains(event.target as Node)) (focusableIn(root)[0] ?? root).focus()
  }
  document.addEventListener('keydown', onKey, true)
  document.addEventListener('focusin', onFocusIn)
  const start = initial ?? focusableIn(root)[0]
  start?.focus()
  return () => {
    document.removeEventListener('keydown', onKey, true)
    document.removeEventListener('focusin', onFocusIn)
  }
}
