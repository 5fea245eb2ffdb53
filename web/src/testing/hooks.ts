/**
 * The handle the end-to-end tests drive the real program through,
 * `window.__vellumo`. It exists only when the shell runs the program under
 * automation; an ordinary run has no such handle.
 */
import { invoke, isAutomation, listen } from '../ipc'
import { sharedPdfWorker, sharedWorkerReady } from '../pdfjs'
import * as documentCore from '../document'
import { useAppStore } from '../store/app'

export interface TestHooks {
  invoke: typeof invoke
  listen: typeof listen
  /** Whether pdf.js parses in a worker of its own (not on the page's thread). */
  pdfWorker: () => Promise<{ worker: boolean }>
  documentCore: () => Promise<typeof documentCore>
  /** Chooses a tool, as the toolbar does. */
  setTool: (tool: string) => void
}

declare global {
  interface Window {
    __vellumo?: TestHooks
  }
}

/** Installs `window.__vellumo` under automation; answers whether it did. */
export function installTestHooks(target: Window = window): boolean {
  if (!isAutomation()) return false
  target.__vellumo = {
    invoke,
    listen,
    pdfWorker: async () => {
      await sharedWorkerReady()
      return { worker: typeof Worker !== 'undefined' && sharedPdfWorker()?.port instanceof Worker }
    },
    documentCore: async () => documentCore,
    setTool: (tool) => useAppStore().setTool(tool),
  }
  return true
}
