import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import { i18n, loadInterfaceLanguage } from './i18n'
import { isAutomation } from './ipc'
import { applyStoredUiScale } from './appearance/uiScale'
import { registerOpening } from './features/opening/register'
import { registerSanitizeNotice } from './features/sanitize/register'
import { registerTextSearch } from './features/text/register'
import { installTooltips } from './components/tooltip/tooltips'
import './styles/index.css'

// Before anything is drawn, so the chrome never appears at the wrong size.
applyStoredUiScale()

// Features that plug into the hub's opening flows, before any file is opened.
registerOpening()
registerSanitizeNotice()
registerTextSearch()

// The window's tooltips, placed inside it and gone when a dialog opens.
installTooltips()

const app = createApp(App)
app.use(createPinia())
app.use(i18n)

// The end-to-end tests' handle, only under automation; an ordinary run loads
// none of it.
if (isAutomation()) void import('./testing/hooks').then((m) => m.installTestHooks())

// The active language's catalogue (a chunk of its own unless English) first.
void loadInterfaceLanguage(i18n.global.locale.value).then(() => app.mount('#root'))
