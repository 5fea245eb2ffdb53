import { afterEach, describe, expect, it, vi } from 'vitest'
import { Holds, makeSessionId, type HoldTransport } from './holds'

function transport(refuse: Record<string, unknown> = {}) {
  const sent: string[] = []
  const t: HoldTransport & { sent: string[]; said: unknown[]; fetched: string[] } = {
    sent,
    said: [],
    fetched: [],
    hold: vi.fn(async (doc: string, item: string, session: string) => {
      sent.push(`hold ${doc} ${item} ${session}`)
      if (refuse[item]) throw refuse[item]
    }),
    release: vi.fn(async (doc: string, item: string, session: string) => {
      sent.push(`release ${doc} ${item} ${session}`)
    }),
    say: (r) => void t.said.push(r),
    fetch: (doc) => void t.fetched.push(doc),
  }
  return t
}

const live = { officeDocId: 'o1' }
const busy = {
  key: 'share.markup.busy',
  message: 'Ann is editing this right now.',
  params: { name: 'Ann' },
}

afterEach(() => vi.useRealTimers())

describe('holds on selected annotations', () => {
  it('holds the new selection and releases the old one; none releases all', async () => {
    const t = transport()
    const holds = new Holds(t, () => 's1')
    expect(await holds.holdItem('d', live, 'a')).toBe(true)
    expect(await holds.holdItem('d', live, 'a')).toBe(true) // already held: nothing sent
    expect(await holds.holdItem('d', live, 'b')).toBe(true)
    expect(await holds.holdItem('d', live, null)).toBe(true)
    expect(t.sent).toEqual(['hold o1 a s1', 'release o1 a s1', 'hold o1 b s1', 'release o1 b s1'])
    expect(holds.holding('d')).toEqual([])
    holds.stop()
  })

  it('answers false for an item someone else holds, says so and asks again who holds what', async () => {
    const t = transport({ a: busy })
    const holds = new Holds(t, () => 's1')
    expect(await holds.holdItem('d', live, 'a')).toBe(false)
    expect(t.said).toEqual([busy])
    expect(t.fetched).toEqual(['o1'])
    expect(holds.holding('d')).toEqual([])
  })

  it('goes ahead without a hold when the office fails otherwise, for unseen items and local documents', async () => {
    const t = transport({ a: new Error('connection reset'), b: { key: 'share.err.notConnected' } })
    const holds = new Holds(t, () => 's1')
    expect(await holds.holdItem('d', live, 'a')).toBe(true)
    expect(await holds.holdItem('d', live, 'b')).toBe(true)
    expect(t.said).toEqual([])
    // A new annotation the office has not seen, and a document that is not shared.
    expect(await holds.holdItem('d', { officeDocId: 'o1', known: () => false }, 'new')).toBe(true)
    expect(await holds.holdItem('x', { officeDocId: null }, 'a')).toBe(true)
    expect(t.sent.filter((s) => s.startsWith('hold'))).toEqual(['hold o1 a s1', 'hold o1 b s1'])
  })

  it('renews every 20 s and drops a hold whose renewal fails', async () => {
    vi.useFakeTimers()
    const refuse: Record<string, unknown> = {}
    const t = transport(refuse)
    const holds = new Holds(t, () => 's1')
    await holds.holdItem('d', live, 'a')
    await holds.holdItem('e', { officeDocId: 'o2' }, 'b')
    refuse.a = busy
    await vi.advanceTimersByTimeAsync(20_000)
    expect(t.sent.filter((s) => s.startsWith('hold'))).toEqual([
      'hold o1 a s1',
      'hold o2 b s1',
      'hold o1 a s1',
      'hold o2 b s1',
    ])
    expect(holds.holding('d')).toEqual([])
    expect(holds.holding('e')).toEqual(['b'])
    holds.releaseAll('e')
    expect(t.sent.at(-1)).toBe('release o2 b s1')
    holds.stop()
  })

  it('makes one 32-character session id without hyphens, also without a UUID maker', () => {
    expect(makeSessionId(() => '0F8FAD5B-D9CB-469F-A165-70867728950E')).toBe(
      '0f8fad5bd9cb469fa16570867728950e',
    )
    const fallback = makeSessionId(null)
    expect(fallback).toMatch(/^w\d+$/)
  })
})
