import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import { i18n } from './i18n'
import { invoke, listen } from './ipc'
import { sharedPdfWorker, sharedWorkerReady } from './pdfjs'
import { applyStoredUiScale } from './appearance/uiScale'
import * as documentCore from './document'
import { dispatchRegisteredAction } from './app/actions'
import './styles/index.css'

// Before anything is drawn, so the chrome never appears at the wrong size.
applyStoredUiScale()

const app = createApp(App)
app.use(createPinia())
app.use(i18n)

// The end-to-end tests drive the real program through this handle.
window.__vellumo = {
  invoke,
  listen,
  /** Whether pdf.js parses in a worker of its own (not on the page's thread). */
  pdfWorker: async () => {
    await sharedWorkerReady()
    return { worker: typeof Worker !== 'undefined' && sharedPdfWorker()?.port instanceof Worker }
  },
  documentCore: async () => documentCore,
  /** Runs a feature's action (merge, split, add-pages, …) as the menu will. */
  action: dispatchRegisteredAction,
  /** The built-in converter, loaded as page work loads it. */
  builtinConverter: () => import('./features/pages/builtinConverter'),
}

app.mount('#root')
