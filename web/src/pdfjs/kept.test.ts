// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest'
import { keepPdfJs, KEPT_FOR_MS, takeKeptPdfJs, type PdfJsDocument } from './index'

/** A stand-in pdf.js document that notes being closed. */
function fakeDoc() {
  const closed = { value: false }
  const doc = {
    loadingTask: {
      destroy: async () => {
        closed.value = true
      },
    },
  } as unknown as PdfJsDocument
  return { doc, closed }
}

afterEach(() => vi.useRealTimers())

describe('documents kept for the viewer', () => {
  it('hands a kept document over once, to the same bytes only', () => {
    const bytes = new Uint8Array([1])
    const { doc, closed } = fakeDoc()
    keepPdfJs(bytes, doc)
    expect(takeKeptPdfJs(new Uint8Array([1]))).toBeUndefined()
    expect(takeKeptPdfJs(bytes)).toBe(doc)
    expect(takeKeptPdfJs(bytes)).toBeUndefined()
    expect(closed.value).toBe(false)
  })

  it('closes a document never taken after a while, and the oldest beyond two', async () => {
    vi.useFakeTimers()
    const [a, b, c] = [fakeDoc(), fakeDoc(), fakeDoc()]
    const bytes = [new Uint8Array(1), new Uint8Array(1), new Uint8Array(1)]
    keepPdfJs(bytes[0], a.doc)
    keepPdfJs(bytes[1], b.doc)
    keepPdfJs(bytes[2], c.doc)
    await vi.advanceTimersByTimeAsync(0)
    expect([a.closed.value, b.closed.value, c.closed.value]).toEqual([true, false, false])
    expect(takeKeptPdfJs(bytes[2])).toBe(c.doc)
    await vi.advanceTimersByTimeAsync(KEPT_FOR_MS)
    // The one taken is the taker's; the one left is closed.
    expect([b.closed.value, c.closed.value]).toEqual([true, false])
    expect(takeKeptPdfJs(bytes[1])).toBeUndefined()
  })
})
