/**
 * The program's window, as the shell's window service offers it.
 * Every call goes through the ipc module.
 */
import { invoke, listen } from '../ipc'

export type WindowTheme = 'light' | 'dark'

export function setTitle(title: string): Promise<void> {
  return invoke('plugin:window|set_title', { title })
}

/** The window's current theme. */
export function getTheme(): Promise<WindowTheme> {
  return invoke<WindowTheme>('plugin:window|theme')
}

/** Fixes the window's theme; null lets the window follow the system. */
export function setTheme(theme: WindowTheme | null): Promise<void> {
  return invoke('plugin:window|set_theme', { theme })
}

/** Asks the window to close: raises a close request like the close button. */
export function closeWindow(): Promise<void> {
  return invoke('plugin:window|close')
}

/** Destroys the window at once, without a close request. */
export function destroyWindow(): Promise<void> {
  return invoke('plugin:window|destroy')
}

export function setFocus(): Promise<void> {
  return invoke('plugin:window|set_focus')
}

export function onThemeChanged(cb: (theme: WindowTheme) => void): Promise<() => void> {
  return listen<{ theme: WindowTheme }>('shell://theme-changed', (p) => cb(p.theme))
}

export function onFocusChanged(cb: (focused: boolean) => void): Promise<() => void> {
  return listen<{ focused: boolean }>('shell://focus-changed', (p) => cb(p.focused))
}

export interface DragDropEvent {
  type: 'enter' | 'over' | 'drop' | 'leave'
  paths: string[]
  position: { x: number; y: number }
}

/** Files dragged over or dropped on the window, with their paths. */
export function onDragDropEvent(cb: (event: DragDropEvent) => void): Promise<() => void> {
  return listen<DragDropEvent>('shell://drag-drop', cb)
}

export interface CloseRequestedEvent {
  preventDefault(): void
}
export type CloseRequestedHandler = (event: CloseRequestedEvent) => void | Promise<void>

const closeHandlers = new Set<CloseRequestedHandler>()
let closeListener: Promise<() => void> | null = null

async function handleCloseRequest(): Promise<void> {
  let prevented = false
  const event: CloseRequestedEvent = {
    preventDefault: () => {
      prevented = true
    },
  }
  try {
    for (const handler of [...closeHandlers]) await handler(event)
  } catch (err) {
    // A handler that fails may have been halfway through saving: keep the window.
    console.error('Close request handler failed:', err)
    return
  }
  if (!prevented) await destroyWindow()
}

/**
 * Runs `handler` on every close request of the window (close button, Alt+F4,
 * `closeWindow`). Unless a handler calls `preventDefault`, the window is
 * destroyed once the handlers have finished. While at least one handler is
 * registered the shell leaves closing to the page. Resolves to the function
 * that removes the handler; rejects when the shell refuses.
 */
export async function onCloseRequested(handler: CloseRequestedHandler): Promise<() => void> {
  closeHandlers.add(handler)
  try {
    closeListener ??= listen<null>('shell://close-requested', () => {
      handleCloseRequest().catch((err) => console.error('Could not close the window:', err))
    })
    await closeListener
    await invoke('plugin:window|set_close_handler', { enabled: true })
  } catch (err) {
    closeHandlers.delete(handler)
    if (closeHandlers.size === 0) {
      void closeListener?.then(
        (stop) => stop(),
        () => {},
      )
      closeListener = null
    }
    throw err
  }
  return () => {
    if (!closeHandlers.delete(handler) || closeHandlers.size > 0) return
    const listener = closeListener
    closeListener = null
    void listener?.then((stop) => stop())
    invoke('plugin:window|set_close_handler', { enabled: false }).catch(() => {})
  }
}
