/**
 * The update check as the window runs it: on its own 3 s after start-up
 * (silent about everything but a new version the user has not put off) or
 * from the Help menu (reporting every outcome).
 */
import { checkForUpdates, type UpdateInfo } from '../../ipc/commands'

export const UPDATE_CHECK_DELAY_MS = 3000
export const DISMISSED_VERSION_KEY = 'Vellumo_update_dismissed_version'

export interface UpdateDetails {
  currentVersion: string
  latestVersion: string
  downloadUrl: string
  notes: string
  isLinux: boolean
  viaRepo: boolean
}

export type UpdateOutcome =
  | { kind: 'show'; update: UpdateDetails }
  | { kind: 'info'; key: string; params?: Record<string, unknown> }
  | { kind: 'error'; key: string }
  | { kind: 'none' }

export function dismissedVersion(): string | null {
  try {
    return localStorage.getItem(DISMISSED_VERSION_KEY)
  } catch {
    return null
  }
}

export function dismissVersion(version: string): void {
  try {
    localStorage.setItem(DISMISSED_VERSION_KEY, version)
  } catch {
    // The automatic check may then show this version again.
  }
}

/** Whether an address may be handed to the opener as a download: https only. */
export function isSafeDownloadUrl(url: string): boolean {
  return /^https:\/\/[^\s]+$/i.test(url.trim())
}

export async function runUpdateCheck(
  askedByUser: boolean,
  check: () => Promise<UpdateInfo> = checkForUpdates,
): Promise<UpdateOutcome> {
  let info: UpdateInfo
  try {
    info = await check()
    if (typeof info !== 'object' || info === null) throw new Error('the reply holds no update record')
  } catch (err) {
    console.error('Failed to check for updates:', err)
    return askedByUser ? { kind: 'error', key: 'app.updates.checkFailed' } : { kind: 'none' }
  }
  if (info.managed_externally)
    return askedByUser ? { kind: 'info', key: 'app.updates.managedExternally' } : { kind: 'none' }
  if (info.update_available) {
    const update: UpdateDetails = {
      currentVersion: info.current_version,
      latestVersion: info.latest_version,
      downloadUrl: info.download_url ?? '',
      notes: info.notes ?? '',
      isLinux: info.is_linux === true,
      viaRepo: info.via_repo === true,
    }
    return askedByUser || dismissedVersion() !== info.latest_version
      ? { kind: 'show', update }
      : { kind: 'none' }
  }
  return askedByUser
    ? { kind: 'info', key: 'app.updates.upToDate', params: { version: info.current_version } }
    : { kind: 'none' }
}
