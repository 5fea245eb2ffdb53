/**
 * Actions that features register with the hub. A feature folder registers
 * its dialog's opening under the menu's action id; the hub's dispatcher runs
 * it like one of its own. The registry is reactive, so the menu's enabled
 * entries follow registrations made after it was drawn.
 */
import { shallowReactive } from 'vue'

type Run = (arg?: unknown) => void

const registered = shallowReactive(new Map<string, Run>())

/** Registers `run` under `action`; answers the undo of that. */
export function registerAction(action: string, run: Run): () => void {
  registered.set(action, run)
  return () => {
    if (registered.get(action) === run) registered.delete(action)
  }
}

export function featureAction(action: string): Run | undefined {
  return registered.get(action)
}
