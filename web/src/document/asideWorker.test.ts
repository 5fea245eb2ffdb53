// The message contract between a worker made with `serveAside` and its
// client made with `asideWorker`: requests and answers matched by id, results
// moved where the worker says so, failures as their text, and the work done
// on this thread when the worker fails to start. The worker here is a stand-in
// running `serveAside` behind a structured clone, as a real one would.
import { afterEach, describe, expect, it } from 'vitest'
import { asideWorker, serveAside } from './asideWorker'
import { readForRedaction } from '../features/redaction/redactionReading'
import { wordsPdf } from '../testing/redaction'

type Listener = ((event: MessageEvent) => void) | null
const scope = globalThis as unknown as { onmessage: Listener; postMessage: unknown }
const saved = { onmessage: scope.onmessage, postMessage: scope.postMessage }
afterEach(() => Object.assign(scope, saved))

/** A worker whose script is `script` (which calls serveAside), messages cloned both ways. */
function standIn(script: () => void, moved: Transferable[][] = []) {
  return () => {
    const worker = {
      onmessage: null as Listener,
      onerror: null as ((event: Event) => void) | null,
      terminate() {},
      postMessage(message: unknown) {
        queueMicrotask(() => scope.onmessage?.({ data: structuredClone(message) } as MessageEvent))
      },
    }
    scope.postMessage = (message: unknown, options?: { transfer?: Transferable[] }) => {
      moved.push(options?.transfer ?? [])
      queueMicrotask(() => worker.onmessage?.({ data: structuredClone(message) } as MessageEvent))
    }
    script()
    return worker as unknown as Worker
  }
}

describe('work on a worker of its own', () => {
  it('answers each request by its id, moves what the worker says, and fails with the text', async () => {
    const moved: Transferable[][] = []
    const aside = asideWorker<number, Uint8Array>(
      'doubler',
      standIn(
        () =>
          serveAside(
            async (n: number) => {
              if (n < 0) throw new Error(`no ${n}`)
              await new Promise((r) => setTimeout(r, 10 - n))
              return new Uint8Array([n, n * 2])
            },
            (bytes) => [bytes.buffer],
          ),
        moved,
      ),
      async () => {
        throw new Error('not on this thread')
      },
      true,
    )
    const answers = await Promise.all([1, 2, 3].map((n) => aside.run(n)))
    expect(answers.map((a) => [...a])).toEqual([
      [1, 2],
      [2, 4],
      [3, 6],
    ])
    expect(moved.every((list) => list.length === 1 && list[0] instanceof ArrayBuffer)).toBe(true)
    await expect(aside.run(-1)).rejects.toThrow('no -1')
  })

  it('does the work on this thread when the worker fails to start, for the requests waiting too', async () => {
    let worker: { onerror: ((event: Event) => void) | null } | undefined
    const aside = asideWorker<number, number>(
      'failing',
      () => {
        worker = { onerror: null, postMessage() {}, terminate() {} } as never
        return worker as unknown as Worker
      },
      async (n) => n + 100,
      true,
    )
    const waiting = aside.run(1)
    worker!.onerror!(new Event('error'))
    expect(await waiting).toBe(101)
    expect(await aside.run(2)).toBe(102)
  })

  it("Find and Redact's reading crosses to the window as plain data, the same on either side", async () => {
    const reading = await readForRedaction(wordsPdf(2))
    expect(structuredClone(reading)).toEqual(reading)
    expect(reading.views).toHaveLength(2)
    expect(reading.marked.map((m) => m.count)).toEqual([0, 0])
  })
})
