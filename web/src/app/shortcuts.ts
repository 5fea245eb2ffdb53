/**
 * The page's global keyboard shortcuts: which key press asks for which
 * action. Ctrl is the Control or the Command key.
 */
import { modalDialogOpen } from '../components/typingTarget'

export type ShortcutAction =
  | 'find-next'
  | 'find-previous'
  | 'undo'
  | 'redo'
  | 'save-document'
  | 'save-as'
  | 'close-document'
  | 'quit'
  | 'open-document'
  | 'find'
  | 'preferences'
  | 'find-replace'
  | 'print'
  | 'zoom-in'
  | 'zoom-out'
  | 'fit-page'
  | 'actual-size'
  | 'fit-width'
  | 'rotate-page'
  | 'toggle-comment'
  | 'toggle-sidebar'
  | 'paste-from-clipboard'
  | 'next-tab'
  | 'previous-tab'
  | 'export-pdf'

export interface KeyPress {
  key: string
  /** The physical key, where the key value is not known (Shift+Tab arrives as "Unidentified" in the web view). */
  code?: string
  ctrlKey: boolean
  metaKey: boolean
  shiftKey: boolean
  altKey: boolean
  target: EventTarget | null
}

/** Keys taken everywhere, also while typing: compared without regard to case. */
function anywhere(e: KeyPress, ctrl: boolean): ShortcutAction | null {
  if (!ctrl) return null
  const name = e.key === 'Unidentified' && e.code === 'Tab' ? 'tab' : e.key.toLowerCase()
  switch (name) {
    case 'g':
      return e.shiftKey ? 'find-previous' : 'find-next'
    case 'z':
      return e.shiftKey ? 'redo' : 'undo'
    case 'y':
      return 'redo'
    case 's':
      return e.shiftKey ? 'save-as' : 'save-document'
    case 'w':
      return e.shiftKey || e.altKey ? null : 'close-document'
    case 'q':
      return e.shiftKey || e.altKey ? null : 'quit'
    case 'tab':
      return e.altKey ? null : e.shiftKey ? 'previous-tab' : 'next-tab'
    case 'pagedown':
      return e.altKey || e.shiftKey ? null : 'next-tab'
    case 'pageup':
      return e.altKey || e.shiftKey ? null : 'previous-tab'
  }
  return null
}

/** Keys left to text fields while they have the focus: the key value must match exactly. */
function outsideFields(e: KeyPress, ctrl: boolean): ShortcutAction | null {
  if (e.key === 'F9' && !ctrl) return 'toggle-sidebar'
  if (!ctrl) return null
  switch (e.key) {
    case 'o':
      return 'open-document'
    case 'f':
      return 'find'
    case ',':
      return 'preferences'
    case 'h':
      return e.ctrlKey ? 'find-replace' : null
    case 'p':
      return 'print'
    case 'e':
      return 'export-pdf'
    case '=':
    case '+':
      return 'zoom-in'
    case '-':
      return 'zoom-out'
    case '0':
      return 'fit-page'
    case '1':
      return 'actual-size'
    case '2':
      return 'fit-width'
    case 'r':
      return 'rotate-page'
    case 'm':
      return 'toggle-comment'
    case 'v':
      // Editable text keeps its own paste.
      return (e.target as HTMLElement | null)?.isContentEditable ? null : 'paste-from-clipboard'
  }
  return null
}

function inField(target: EventTarget | null): boolean {
  const tag = (target as HTMLElement | null)?.tagName
  return tag === 'INPUT' || tag === 'TEXTAREA'
}

/** The action a key press asks for, or null for a key the page leaves alone. */
export function shortcutFor(e: KeyPress): ShortcutAction | null {
  const ctrl = e.ctrlKey || e.metaKey
  return anywhere(e, ctrl) ?? (inField(e.target) ? null : outsideFields(e, ctrl))
}

/**
 * Installs the handler on the document: a key that names an action runs it
 * and loses the web view's own meaning. Answers the function that removes it.
 */
export function installShortcuts(
  run: (action: ShortcutAction) => void,
  target: Document = document,
): () => void {
  const handler = (event: KeyboardEvent) => {
    // Behind a modal dialog only the dialog's own keys act.
    if (modalDialogOpen(target)) return
    const action = shortcutFor(event)
    if (!action) return
    event.preventDefault()
    run(action)
  }
  target.addEventListener('keydown', handler)
  return () => target.removeEventListener('keydown', handler)
}
