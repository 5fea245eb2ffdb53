/**
 * The window's own dialogs and start-up steps, registered with the hub:
 * recovery (synchronised every 15 s, copies of earlier runs offered at
 * start-up), the default-application offer, the update check 3 s after
 * start-up, the diagnostic log notice, the problem report, preferences and
 * About. The hub shows the dialogs from `state` and routes their events here.
 */
import { reactive } from 'vue'
import { defaultPdfAppStatus, removeLeftoverSaves, type DefaultAppStatus } from '../../ipc/commands'
import { hubExtensions } from '../../app/extensions'
import { showError, showInfo } from '../../shell/messages'
import type { AppStore } from '../../store/app'
import {
  loadDefaultAppOffer,
  postponeDefaultAppOffer,
  saveDefaultAppOffer,
  shouldOfferDefaultApp,
  UNKNOWN_STATUS,
} from '../defaultApp/defaultAppOffer'
import { diagnosticsNotice, diagnosticsStatus } from '../diagnostics/diagnostics'
import {
  createRecoveryFlow,
  createRecoverySync,
  RECOVERY_INTERVAL_MS,
} from '../recovery/recoveryFlow'
import type { PreferencesSection } from '../preferences/preferenceChoices'
import {
  dismissVersion,
  runUpdateCheck,
  UPDATE_CHECK_DELAY_MS,
  type UpdateDetails,
} from '../update/updateCheck'

type T = (key: string, params?: Record<string, unknown>) => string

export function createWindowFeatures(store: AppStore, t: T) {
  const sync = createRecoverySync(store)
  const recovery = createRecoveryFlow({ store, sync, t })
  const state = reactive({
    preferences: { open: false, section: undefined as PreferencesSection | undefined },
    about: false,
    problemReport: false,
    defaultApp: { open: false, status: null as DefaultAppStatus | null, offered: false },
    /** The unasked offer, shown as a bar (DefaultAppBar.vue) while set. */
    defaultAppBar: null as DefaultAppStatus | null,
    update: { open: false, details: null as UpdateDetails | null },
  })
  const syncNow = () => sync.syncNow()
  const timers: Array<ReturnType<typeof setTimeout>> = []
  let interval: ReturnType<typeof setInterval> | null = null

  async function checkForUpdates(askedByUser: boolean): Promise<void> {
    const outcome = await runUpdateCheck(askedByUser)
    if (outcome.kind === 'show') {
      state.update.details = outcome.update
      state.update.open = true
    } else if (outcome.kind === 'info') showInfo(t(outcome.key, outcome.params))
    else if (outcome.kind === 'error') showError(t(outcome.key))
  }

  async function offerDefaultApp(): Promise<void> {
    const record = loadDefaultAppOffer()
    record.launches += 1
    saveDefaultAppOffer(record)
    let status: DefaultAppStatus
    try {
      status = await defaultPdfAppStatus()
    } catch {
      return
    }
    if (recovery.state.open) return
    if (!shouldOfferDefaultApp(record, status.isDefault, Date.now())) return
    // A bar, not a dialog: it never comes over the document being worked on.
    state.defaultAppBar = status
  }

  async function openDefaultApp(): Promise<void> {
    let status: DefaultAppStatus
    try {
      status = await defaultPdfAppStatus()
    } catch {
      status = UNKNOWN_STATUS
    }
    state.defaultApp = { open: true, status, offered: false }
  }

  async function showDiagnosticLog(): Promise<void> {
    const status = await diagnosticsStatus()
    showInfo(diagnosticsNotice(status, store.isFlatpak, t), t('diagnostics.title'))
  }

  function openPreferences(section?: PreferencesSection): void {
    state.preferences = { open: true, section }
  }

  /** The hub's actions of these features, by event name. */
  const actions: Record<string, (arg?: unknown) => void> = {
    preferences: () => openPreferences(),
    about: () => (state.about = true),
    'report-problem': () => (state.problemReport = true),
    'diagnostic-log': () => void showDiagnosticLog(),
    'default-app': () => void openDefaultApp(),
    'check-for-updates': () => void checkForUpdates(true),
  }

  return {
    state,
    sync,
    recovery,
    actions,
    openPreferences,

    /**
     * Start-up step: one recovery synchronisation every 15 s for the life of
     * the window, and one at once whenever the hub asks (a save, redactions
     * applied).
     */
    startRecoverySync(): void {
      interval ??= setInterval(() => void sync.sync(), RECOVERY_INTERVAL_MS)
      hubExtensions.syncRecoveryNow = syncNow
    },

    /** Start-up steps after the handed-over files: recovery offer, default-app offer, update timer. */
    async afterPendingFiles(): Promise<void> {
      // A save killed mid-write leaves its partial file beside the document:
      // the folders of the recent documents are cleared of them at each start.
      const folders = [
        ...new Set(
          store.recentFiles
            .map((r) => r.path.slice(0, r.path.lastIndexOf('/')))
            .filter((f) => f.startsWith('/')),
        ),
      ]
      if (folders.length)
        void removeLeftoverSaves(folders).catch((err: unknown) =>
          console.warn('Could not look for the leftovers of killed saves:', err),
        )
      await recovery.lookForCopies()
      await offerDefaultApp()
      timers.push(setTimeout(() => void checkForUpdates(false), UPDATE_CHECK_DELAY_MS))
    },

    stop(): void {
      if (hubExtensions.syncRecoveryNow === syncNow) delete hubExtensions.syncRecoveryNow
      if (interval) clearInterval(interval)
      interval = null
      for (const timer of timers.splice(0)) clearTimeout(timer)
    },

    defaultAppNotNow(): void {
      saveDefaultAppOffer(postponeDefaultAppOffer(loadDefaultAppOffer(), Date.now()))
      state.defaultApp.open = false
      state.defaultAppBar = null
    },
    defaultAppNeverAsk(): void {
      saveDefaultAppOffer({ ...loadDefaultAppOffer(), neverAsk: true })
      state.defaultApp.open = false
      state.defaultAppBar = null
    },
    /** The bar's "Show Me How": the menu's dialog with the steps; the offer waits as after Not Now. */
    defaultAppShowHow(): void {
      const status = state.defaultAppBar
      saveDefaultAppOffer(postponeDefaultAppOffer(loadDefaultAppOffer(), Date.now()))
      state.defaultAppBar = null
      state.defaultApp = { open: true, status, offered: false }
    },
    closeDefaultAppBar(): void {
      state.defaultAppBar = null
    },
    updateRemindLater(): void {
      if (state.update.details) dismissVersion(state.update.details.latestVersion)
      state.update.open = false
    },
  }
}

export type WindowFeatures = ReturnType<typeof createWindowFeatures>
