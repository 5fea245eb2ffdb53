/**
 * Heavy reading done on a worker of its own, off the window's thread, so the
 * window stays responsive meanwhile. Where no worker can start (under Node,
 * or when its script fails to load) the same work runs on this thread, with
 * the same answer. A worker module answers through `serveAside`; its client
 * makes it with `asideWorker` (the `new Worker(new URL(…))` stays in the
 * client's own module, where the bundler finds it).
 */

interface Waiting<Res> {
  resolve: (result: Res) => void
  reject: (err: Error) => void
  /** Does the work on this thread instead (the worker could not start). */
  here: () => void
}

/** A request as the worker receives it, and its answer. */
export interface AsideRequest<Req> {
  id: number
  request: Req
}
export type AsideAnswer<Res> = { id: number; result: Res } | { id: number; error: string }

export interface Aside<Req, Res> {
  /** Starts the worker ahead of its first request, so its script loads meanwhile. */
  start(): void
  /** Does the work on the worker where there is one, else on this thread. */
  run(request: Req, transfer?: Transferable[]): Promise<Res>
}

const inNode = typeof process !== 'undefined' && !!process.versions?.node

/**
 * The client of a worker `make` starts, named `name` in warnings; `here` does
 * the same work on this thread. `available` says whether workers can start
 * here at all.
 */
export function asideWorker<Req, Res>(
  name: string,
  make: () => Worker,
  here: (request: Req) => Promise<Res>,
  available = !inNode && typeof Worker !== 'undefined',
): Aside<Req, Res> {
  let helper: { worker: Worker; waiting: Map<number, Waiting<Res>> } | null = null
  let failed = !available
  let asked = 0

  const fail = (err: unknown) => {
    console.warn(`The ${name} could not start; working on the page`, err)
    failed = true
  }

  function current(): typeof helper {
    if (helper || failed) return helper
    try {
      const worker = make()
      const waiting = new Map<number, Waiting<Res>>()
      worker.onmessage = (event: MessageEvent<AsideAnswer<Res>>) => {
        const answer = event.data
        const w = waiting.get(answer.id)
        if (!w) return
        waiting.delete(answer.id)
        if ('error' in answer) w.reject(new Error(answer.error))
        else w.resolve(answer.result)
      }
      worker.onerror = (event) => {
        event.preventDefault()
        fail(event)
        helper = null
        worker.terminate()
        for (const w of waiting.values()) w.here()
        waiting.clear()
      }
      helper = { worker, waiting }
    } catch (err) {
      fail(err)
    }
    return helper
  }

  return {
    start: () => void current(),
    run(request, transfer = []) {
      const h = current()
      if (!h) return here(request)
      return new Promise<Res>((resolve, reject) => {
        const id = ++asked
        h.waiting.set(id, { resolve, reject, here: () => here(request).then(resolve, reject) })
        h.worker.postMessage({ id, request } satisfies AsideRequest<Req>, transfer)
      })
    },
  }
}

/**
 * The worker's side: answers each request with the work's result (its
 * `transfer` parts moved, not copied) or the text of its failure.
 */
export function serveAside<Req, Res>(
  work: (request: Req) => Promise<Res>,
  transfer: (result: Res) => Transferable[] = () => [],
): void {
  self.onmessage = (event: MessageEvent<AsideRequest<Req>>) => {
    const { id, request } = event.data
    work(request).then(
      (result) =>
        self.postMessage({ id, result } satisfies AsideAnswer<Res>, { transfer: transfer(result) }),
      (err: unknown) =>
        self.postMessage({
          id,
          error: err instanceof Error ? err.message : String(err),
        } satisfies AsideAnswer<Res>),
    )
  }
}
