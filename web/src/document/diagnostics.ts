/**
 * Diagnostics steps of document work. Inside the program's window a step goes
 * to the back end's diagnostics record (`note_diagnostic`); elsewhere, or when
 * that fails, it is dropped. `setDiagnosticsSink` routes the steps elsewhere.
 */
import { isIpcAvailable } from '../ipc'
import { noteDiagnosticStep } from '../ipc/commands'

export type DiagnosticsSink = (stage: string, detail: string) => void

const ipcSink: DiagnosticsSink = (stage, detail) => {
  if (!isIpcAvailable()) return
  noteDiagnosticStep(stage, detail).catch(() => {})
}

let sink: DiagnosticsSink = ipcSink

export function setDiagnosticsSink(next: DiagnosticsSink | null): void {
  sink = next ?? ipcSink
}

/** Notes one step; never fails. */
export function noteDiagnostic(stage: string, detail: string): void {
  try {
    sink(stage, detail)
  } catch {
    // A diagnostics failure never stops the work it describes.
  }
}

/** Runs `work` between a "started" and a "finished in …ms" (or "threw after …ms: …") note. */
export async function timedDiagnosticStep<T>(stage: string, work: () => Promise<T>): Promise<T> {
  noteDiagnostic(stage, 'started')
  const start = performance.now()
  try {
    const result = await work()
    noteDiagnostic(stage, `finished in ${Math.round(performance.now() - start)}ms`)
    return result
  } catch (err) {
    const text = err instanceof Error ? err.message : String(err)
    noteDiagnostic(stage, `threw after ${Math.round(performance.now() - start)}ms: ${text}`)
    throw err
  }
}
