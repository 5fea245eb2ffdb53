import { getBridge, IPC_UNAVAILABLE, type IpcBridge } from './bridge'

type Handler = (payload: unknown) => void

const handlers = new Map<string, Set<Handler>>()
// Events the shell delivered before anyone listened for their name. They are
// handed to the first listener of that name, then forgotten.
const backlog: Array<[string, unknown]> = []
let installedOn: IpcBridge | null = null

function dispatch(name: string, payload: unknown): boolean {
  const set = handlers.get(name)
  if (!set || set.size === 0) return false
  for (const handler of [...set]) {
    try {
      handler(payload)
    } catch (err) {
      console.error(`Handler of the event ${name} failed:`, err)
    }
  }
  return true
}

function install(bridge: IpcBridge): void {
  if (installedOn === bridge) return
  installedOn = bridge
  bridge.onEvent = (name, payload) => {
    dispatch(name, payload)
  }
  backlog.push(...bridge.pending.splice(0))
}

function drainBacklog(name: string): void {
  for (let i = 0; i < backlog.length;) {
    const [eventName, payload] = backlog[i]
    if (eventName === name) {
      backlog.splice(i, 1)
      dispatch(eventName, payload)
    } else {
      i++
    }
  }
}

/**
 * Calls `handler` with the payload of every window event `event` the shell
 * emits. Resolves to the function that stops listening. Rejects with
 * "IPC is not available" outside the program's window.
 */
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const bridge = getBridge()
  if (!bridge) throw IPC_UNAVAILABLE
  install(bridge)

  const entry: Handler = (payload) => handler(payload as T)
  let set = handlers.get(event)
  if (!set) handlers.set(event, (set = new Set()))
  set.add(entry)
  drainBacklog(event)

  return () => {
    set.delete(entry)
  }
}

/** Forgets every listener and the backlog (tests only). */
export function resetListenersForTests(): void {
  handlers.clear()
  backlog.length = 0
  installedOn = null
}
