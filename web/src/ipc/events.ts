import { getBridge, IPC_UNAVAILABLE, type IpcBridge } from './bridge'

type Handler = (payload: unknown) => void

const handlers = new Map<string, Set<Handler>>()
// Events the shell delivered before anyone listened for their name (before
// the bridge was taken over, or after, while the page was still starting up).
// They are handed to the first listener of that name, then forgotten; the
// oldest go once there are BACKLOG_LIMIT of them.
const backlog: Array<[string, unknown]> = []
const BACKLOG_LIMIT = 256
// Names that have had a listener: their later events are not kept.
const listened = new Set<string>()
let installedOn: IpcBridge | null = null

function keep(name: string, payload: unknown): void {
  backlog.push([name, payload])
  if (backlog.length > BACKLOG_LIMIT) backlog.splice(0, backlog.length - BACKLOG_LIMIT)
}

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
    if (!dispatch(name, payload) && !listened.has(name)) keep(name, payload)
  }
  for (const [name, payload] of bridge.pending.splice(0)) keep(name, payload)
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
  listened.add(event)
  drainBacklog(event)

  return () => {
    set.delete(entry)
  }
}

/** Forgets every listener and the backlog (tests only). */
export function resetListenersForTests(): void {
  handlers.clear()
  listened.clear()
  backlog.length = 0
  installedOn = null
}
