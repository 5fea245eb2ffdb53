import { afterEach, describe, expect, it, vi } from 'vitest'
import { CHANNEL_KEY, request } from './channel'
import { CONTENT_BYTES, CONTENT_FRAMED_ARGS, CONTENT_JSON } from './encode'

interface Posted {
  message: Record<string, { name: string; contentType: string; body: string | Uint8Array }>
  origin: string
  transfer: Transferable[]
}

// The shell's channel as seen from the page: it answers on the posted port.
function answering(answer: unknown): Posted[] {
  const posted: Posted[] = []
  vi.spyOn(window, 'postMessage').mockImplementation(((
    message: Posted['message'],
    origin: string,
    transfer: Transferable[],
  ) => {
    posted.push({ message, origin, transfer })
    ;(transfer[0] as MessagePort).postMessage(answer)
  }) as typeof window.postMessage)
  return posted
}

afterEach(() => vi.restoreAllMocks())

describe('the channel request', () => {
  it('posts to its own origin with one port and resolves with the reply', async () => {
    const body = new TextEncoder().encode('{}').buffer
    const posted = answering({ status: 200, contentType: CONTENT_JSON, ref: null, body })
    const reply = await request('get_app_version', CONTENT_JSON, '{}')
    expect(reply.status).toBe(200)
    expect(reply.contentType).toBe(CONTENT_JSON)
    expect(posted[0].origin).toBe(location.origin)
    expect(posted[0].transfer).toHaveLength(1)
    expect(posted[0].message[CHANNEL_KEY]).toEqual({
      name: 'get_app_version',
      contentType: CONTENT_JSON,
      body: '{}',
    })
  })

  it('rejects with the reason when the channel refuses', async () => {
    answering({ failed: 'IPC refused: the page has opened a frame' })
    await expect(request('x', CONTENT_JSON, '{}')).rejects.toThrow('opened a frame')
  })

  // What goes with the message: a view's own bytes only, and a buffer made for
  // the request handed over (the caller's own buffer is left alone).
  it.each([
    ['the caller\u2019s whole buffer', CONTENT_BYTES, () => new Uint8Array(1000), 1000, false],
    [
      'a view into a larger buffer',
      CONTENT_BYTES,
      () => new Uint8Array(1000).subarray(10, 20),
      10,
      true,
    ],
    [
      'a framed body made for the request',
      CONTENT_FRAMED_ARGS,
      () => new Uint8Array(500),
      500,
      true,
    ],
  ])('%s', async (_label, contentType, make, length, handedOver) => {
    const posted = answering({
      status: 200,
      contentType: CONTENT_JSON,
      ref: null,
      body: new ArrayBuffer(0),
    })
    const body = make()
    await request('x', contentType, body)
    const sent = posted[0].message[CHANNEL_KEY].body as Uint8Array
    expect(sent.byteLength).toBe(length)
    expect(sent.buffer.byteLength).toBe(length)
    expect(posted[0].transfer.includes(sent.buffer as ArrayBuffer)).toBe(handedOver)
    expect(posted[0].transfer.includes(body.buffer as ArrayBuffer)).toBe(
      handedOver && body === sent,
    )
  })
})
