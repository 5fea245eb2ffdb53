import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  LONGEST_WAIT_MS,
  documentOpening,
  giveUpForOpening,
  noteDocumentOpening,
  openingsDone,
  pagesInViewDrawn,
  setPagesInViewWaiting,
} from './pagesInView'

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

  it('while a document opens, the work under way is given up and other work waits until it is open', async () => {
    vi.useFakeTimers()
    const given: string[] = []
    const stopA = giveUpForOpening(() => given.push('a'))
    const stopB = giveUpForOpening(() => given.push('b'))
    stopB()
    const opened = noteDocumentOpening()
    expect(given).toEqual(['a'])
    expect(documentOpening()).toBe(true)
    // A second opening gives up what is still under way again.
    const second = noteDocumentOpening()
    expect(given).toEqual(['a', 'a'])
    stopA()
    const released: string[] = []
    void pagesInViewDrawn().then(() => released.push('other work'))
    void openingsDone().then(() => released.push('given up'))
    await vi.advanceTimersByTimeAsync(100)
    opened()
    opened()
    await vi.advanceTimersByTimeAsync(0)
    expect(released).toEqual([])
    // A page in view waiting holds the other work, not what was given up.
    setPagesInViewWaiting(true)
    second()
    await vi.advanceTimersByTimeAsync(0)
    expect(released).toEqual(['given up'])
    expect(documentOpening()).toBe(false)
    setPagesInViewWaiting(false)
    await vi.advanceTimersByTimeAsync(0)
    expect(released).toEqual(['given up', 'other work'])
    // An opening that never ends holds nobody longer than the longest wait.
    const never = noteDocumentOpening()
    let late = false
    void openingsDone().then(() => (late = true))
    await vi.advanceTimersByTimeAsync(LONGEST_WAIT_MS)
    expect(late).toBe(true)
    never()
  })
})
