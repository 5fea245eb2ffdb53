/**
 * The object the shell injects into the page before any page script runs.
 * It holds no secret (the token stays in the shell's channel, channel.ts);
 * events that arrive before the page subscribes wait in `pending` until
 * `onEvent` is installed.
 */
export interface IpcBridge {
  /** Set by the shell only when the program runs under automation (end-to-end tests). */
  automation?: boolean
  pending: Array<[string, unknown]>
  onEvent: ((name: string, payload: unknown) => void) | null
  emit(name: string, payload: unknown): void
}

declare global {
  interface Window {
    __VELLUMO_IPC__?: IpcBridge
  }
}

export const IPC_UNAVAILABLE = 'IPC is not available'

export function getBridge(): IpcBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__VELLUMO_IPC__
}

/** True only when the shell runs the program under automation. */
export function isAutomation(): boolean {
  return getBridge()?.automation === true
}
