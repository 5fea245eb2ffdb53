/**
 * The actions whose feature is not part of the program yet. Each one says so
 * in a message box ("… is not available yet"), so that no control ever does
 * nothing silently. A feature that lands provides its entry (`provideFeature`)
 * and from then on the action runs it.
 *
 * The names are the hub's action names (menu bar events, shortcuts, welcome
 * screen); `images-to-pdf` takes the pictures chosen or dropped.
 */
import { shallowReactive } from 'vue'
import { showInfo } from '../shell/messages'

export const PENDING_FEATURES = {
  'new-document': 'newDocument',
  'merge-pdfs': 'mergePdfs',
  'images-to-pdf': 'imagesToPdf',
  print: 'print',
  preferences: 'preferences',
  'find-replace': 'findReplace',
} as const

export type PendingFeature = keyof typeof PENDING_FEATURES

type Translate = (key: string, params?: Record<string, unknown>) => string
type Run = (arg?: unknown) => void

// Reactive, so that what asks `isProvided` (the menu bar) follows it.
const provided = shallowReactive(new Map<PendingFeature, Run>())

/** Wires a feature that has landed to its action; answers the undo of that. */
export function provideFeature(name: PendingFeature, run: Run): () => void {
  provided.set(name, run)
  return () => {
    if (provided.get(name) === run) provided.delete(name)
  }
}

export function isPendingFeature(name: string): name is PendingFeature {
  return Object.prototype.hasOwnProperty.call(PENDING_FEATURES, name)
}

/** Whether a feature has landed and provided its entry. */
export function isProvided(name: PendingFeature): boolean {
  return provided.has(name)
}

/** The text that says the feature is not available yet. */
export function notYetAvailableText(name: PendingFeature, t: Translate): string {
  return t('app.unavailable.notYet', { feature: t(`app.unavailable.${PENDING_FEATURES[name]}`) })
}

/** Runs the feature when it has landed; otherwise says it is not available yet. */
export function runPendingFeature(name: PendingFeature, t: Translate, arg?: unknown): void {
  const run = provided.get(name)
  if (run) run(arg)
  else showInfo(notYetAvailableText(name, t))
}
