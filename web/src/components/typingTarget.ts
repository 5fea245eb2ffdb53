/** True when a key aimed at `target` belongs to what the user is typing in: a field, a list or editable text. */
export function isTypingTarget(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null
  if (!el || !el.tagName) return false
  return ['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName) || el.isContentEditable
}

const SPACE_ROLES = ['button', 'checkbox', 'radio', 'switch', 'tab', 'menuitem', 'option', 'link']

/** True when Space pressed on `target` presses it: a button, a summary, a link or a control by its role. */
export function pressedBySpace(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null
  if (!el || !el.tagName) return false
  if (el.tagName === 'BUTTON' || el.tagName === 'SUMMARY') return true
  if (el.tagName === 'A' && el.hasAttribute('href')) return true
  return SPACE_ROLES.includes(el.getAttribute('role') ?? '')
}

/**
 * True while a modal dialog is open: the window's own keys (shortcuts, the
 * menu bar, the page view's and the tools' keys) then do nothing, and only
 * the dialog's own keys act.
 */
export function modalDialogOpen(doc: Document | undefined = globalThis.document): boolean {
  return !!doc?.querySelector('[role=dialog][aria-modal=true], [role=alertdialog][aria-modal=true]')
}
