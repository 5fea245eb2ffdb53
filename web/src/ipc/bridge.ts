/**
 * The object the shell injects into the page before any page script runs.
 * `token` authenticates every request; events that arrive before the page
 * subscribes wait in `pending` until `onEvent` is installed.
 */
export interface IpcBridge {
  token: string
  pending: Array<[string, unknown]>
  onEvent: ((name: string, payload: unknown) => void) | null
  emit(name: string, payload: unknown): void
}

declare global {
  interface Window {
    __VELLUMO_IPC__?: IpcBridge
    __vellumo?: {
      invoke: typeof import('./index').invoke
      listen: typeof import('./index').listen
      pdfWorker?: () => Promise<{ worker: boolean }>
      documentCore?: () => Promise<typeof import('../document')>
      action?: (name: string, arg?: unknown) => boolean
      builtinConverter?: () => Promise<{
        convertBuiltinToPdf(bytes: Uint8Array, name: string): Promise<Uint8Array>
      }>
    }
  }
}

export const IPC_UNAVAILABLE = 'IPC is not available'

export function getBridge(): IpcBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__VELLUMO_IPC__
}
