import { afterEach, describe, expect, it, vi } from 'vitest'
import { LONGEST_WAIT_MS, pagesInViewDrawn, setPagesInViewWaiting } from './pagesInView'

describe('waiting for the pages in view', () => {
  afterEach(() => {
    setPagesInViewWaiting(false)
    vi.useRealTimers()
  })

  it('lets other work go at once when nothing waits, and holds it while a page in view waits', async () => {
    vi.useFakeTimers()
    await pagesInViewDrawn()
    setPagesInViewWaiting(true)
    let released = false
    void pagesInViewDrawn().then(() => (released = true))
    await vi.advanceTimersByTimeAsync(100)
    expect(released).toBe(false)
    setPagesInViewWaiting(false)
    await vi.advanceTimersByTimeAsync(0)
    expect(released).toBe(true)
  })

  it('never holds other work longer than the longest wait', async () => {
    vi.useFakeTimers()
    setPagesInViewWaiting(true)
    let released = false
    void pagesInViewDrawn().then(() => (released = true))
    await vi.advanceTimersByTimeAsync(LONGEST_WAIT_MS - 1)
    expect(released).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(released).toBe(true)
  })
})
