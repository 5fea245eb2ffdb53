import { describe, expect, it } from 'vitest'
import { Arrival, ReadingStopped } from './arriving'

/** Small pieces: the reading logic is the same as for megabytes. */
const WHOLE_PIECE = 16
const noop = () => {}

/** A document of `length` bytes (byte i is i % 251) read through a reader that logs what it was asked. */
function source(length: number, fail?: (begin: number) => unknown) {
  const file = Uint8Array.from({ length }, (_, i) => i % 251)
  const asked: Array<[number, number]> = []
  const read = async (begin: number, end: number) => {
    asked.push([begin, end])
    const failure = fail?.(begin)
    if (failure) throw failure
    return file.slice(begin, end)
  }
  return { file, asked, read }
}

describe('bytes arriving', () => {
  it('asks for ranges on their own until the whole read starts, then serves them from its pieces', async () => {
    const length = 2 * WHOLE_PIECE + 10
    const { file, asked, read } = source(length)
    const arrival = new Arrival(length, read, noop, WHOLE_PIECE)
    expect(await arrival.range(5, 9)).toEqual(file.slice(5, 9))
    expect(asked).toEqual([[5, 9]])

    arrival.start()
    const late = arrival.range(length - 3, length)
    const [bytes, tail] = await Promise.all([arrival.ready, late])
    expect(tail).toEqual(file.slice(length - 3))
    expect(bytes).toEqual(file)
    // Pieces only: the range waited for them instead of crossing again.
    expect(asked.slice(1)).toEqual([
      [0, WHOLE_PIECE],
      [WHOLE_PIECE, 2 * WHOLE_PIECE],
      [2 * WHOLE_PIECE, length],
    ])
    expect(arrival.arrived).toBe(bytes)
    // A range is a copy: what pdf.js takes over leaves the whole bytes as they are.
    const copy = await arrival.range(0, 4)
    copy.fill(0)
    expect(bytes.slice(0, 4)).toEqual(file.slice(0, 4))
  })

  it('fails every waiting range and the whole when a piece cannot be read', async () => {
    const length = 3 * WHOLE_PIECE
    const { read } = source(length, (begin) => (begin === WHOLE_PIECE ? 'gone' : null))
    const arrival = new Arrival(length, read, noop, WHOLE_PIECE)
    arrival.start()
    const waiting = arrival.range(length - 1, length)
    await expect(arrival.ready).rejects.toBe('gone')
    await expect(waiting).rejects.toBe('gone')
    await expect(arrival.range(0, 1)).rejects.toBe('gone')
    expect(arrival.failed).toBe(true)
    expect(arrival.arrived).toBeNull()
  })

  it('refuses a short piece instead of keeping a hole', async () => {
    const length = WHOLE_PIECE + 5
    const arrival = new Arrival(
      length,
      async (begin, end) => new Uint8Array(Math.max(0, end - begin - 1)),
    )
    arrival.start()
    await expect(arrival.ready).rejects.toThrow(/bytes at 0 instead of/)
  })

  describe('stopped (the document was closed)', () => {
    const STOPPED = 'The document was closed before its bytes were read'

    it('before the whole read: nothing more is asked for, ever', async () => {
      const { asked, read } = source(3 * WHOLE_PIECE)
      const arrival = new Arrival(3 * WHOLE_PIECE, read, noop, WHOLE_PIECE)
      await arrival.range(0, 4)
      arrival.stop()
      arrival.start()
      await expect(arrival.ready).rejects.toThrow(ReadingStopped)
      await expect(arrival.ready).rejects.toThrow(STOPPED)
      await expect(arrival.range(0, 4)).rejects.toThrow(ReadingStopped)
      await new Promise((r) => setTimeout(r, 10))
      expect(asked).toEqual([[0, 4]])
      expect([arrival.failed, arrival.arrived]).toEqual([true, null])
    })

    it('during the whole read: the piece under way is dropped, what waits fails, no next piece', async () => {
      const length = 3 * WHOLE_PIECE
      const { asked, read } = source(length)
      let release: () => void = noop
      const gate = new Promise<void>((r) => (release = r))
      const arrival = new Arrival(
        length,
        async (b, e) => (await gate, read(b, e)),
        noop,
        WHOLE_PIECE,
      )
      arrival.start()
      const waiting = arrival.range(length - 2, length)
      waiting.catch(noop)
      await Promise.resolve()
      arrival.stop()
      await expect(waiting).rejects.toThrow(ReadingStopped)
      release()
      await expect(arrival.ready).rejects.toThrow(ReadingStopped)
      await new Promise((r) => setTimeout(r, 10))
      expect(asked).toEqual([[0, WHOLE_PIECE]])
      expect(arrival.arrived).toBeNull()
    })

    it('once the bytes have arrived: changes nothing', async () => {
      const { file, read } = source(WHOLE_PIECE + 1)
      const arrival = new Arrival(WHOLE_PIECE + 1, read, noop, WHOLE_PIECE)
      arrival.start()
      await arrival.ready
      arrival.stop()
      expect([arrival.failed, arrival.arrived]).toEqual([false, file])
      expect(await arrival.range(0, 2)).toEqual(file.slice(0, 2))
    })
  })
})
