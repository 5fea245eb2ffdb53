/**
 * The interface's side of diagnostics: where the log is, and the problem report
 * the user may copy, save or mail. Steps go to the back end's trail through
 * `noteDiagnostic` of the document core (document/diagnostics.ts).
 *
 * The report holds the version, the kind of computer, the back end's last
 * steps (stage and detail: names and sizes of files, never their contents)
 * and what the user typed. Nothing the interface notes carries a password or
 * a document's text.
 */
import { diagnosticsPath } from '../../ipc/commands'
import { FLATPAK_ID, PRODUCT_NAME, SUPPORT_EMAIL } from '../../product'

export interface DiagnosticsStatus {
  path: string
  recording: boolean
}

/** Where the log is and whether this run writes it; empty and false when unknown. */
export async function diagnosticsStatus(): Promise<DiagnosticsStatus> {
  try {
    const [path, recording] = await diagnosticsPath()
    return { path: String(path ?? ''), recording: recording === true }
  } catch {
    return { path: '', recording: false }
  }
}

/** The command line that starts the program with diagnostics on. */
export function diagnosticsCommand(flatpak: boolean): string {
  return flatpak
    ? `flatpak run --env=VELLUMO_DIAGNOSTICS=1 ${FLATPAK_ID}`
    : 'VELLUMO_DIAGNOSTICS=1 vellumo'
}

/** The text of the diagnostic-log notice. */
export function diagnosticsNotice(
  status: DiagnosticsStatus,
  flatpak: boolean,
  t: (key: string, params?: Record<string, unknown>) => string,
): string {
  return status.recording
    ? t('diagnostics.recording', { path: status.path })
    : t('diagnostics.notRecording', { path: status.path, command: diagnosticsCommand(flatpak) })
}

/** "Linux", "macOS", "Windows" or "Unknown OS", from the web view's own description. */
export function operatingSystem(platform: string = navigator.userAgent): string {
  const p = platform.toLowerCase()
  if (/windows|win32|win64/.test(p)) return 'Windows'
  if (p.includes('mac')) return 'macOS'
  if (p.includes('linux') || p.includes('x11')) return 'Linux'
  return 'Unknown OS'
}

export function summaryLine(version: string, os: string, flatpak: boolean): string {
  return `${PRODUCT_NAME} ${version || 'unknown'} · ${os}${flatpak ? ' (Flatpak)' : ''}`
}

export function problemReportText(summary: string, description: string, details: string): string {
  return [
    summary,
    '',
    '== What happened ==',
    description.trim() || '(not described)',
    '',
    details,
  ].join('\n')
}

/** The "mailto:" address of the support e-mail; `pasteLine` only when the report was copied. */
export function supportMailto(
  summary: string,
  description: string,
  pasteLine: string | null,
): string {
  const subject = `${PRODUCT_NAME} problem report — ${summary}`
  let body = `${summary}\n\n${description.trim()}\n\n`
  if (pasteLine) body += `${pasteLine}\n\n`
  return `mailto:${SUPPORT_EMAIL}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`
}
