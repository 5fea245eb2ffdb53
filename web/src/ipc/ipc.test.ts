import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { invoke, listen, IPC_UNAVAILABLE } from './index'
import { resetListenersForTests } from './events'
import type { IpcBridge } from './bridge'

// The shell's channel, as it sends a request: a POST with the token.
vi.mock('./channel', async (original) => {
  const actual = await original<typeof import('./channel')>()
  return {
    ...actual,
    request: async (name: string, contentType: string, body: string | Uint8Array) =>
      actual.replyOf(
        await fetch('/__ipc/' + encodeURIComponent(name), {
          method: 'POST',
          headers: { 'X-Vellumo-Ipc': 'secret', 'Content-Type': contentType },
          body: body as BodyInit,
        }),
      ),
  }
})

function makeBridge(): IpcBridge {
  return {
    pending: [],
    onEvent: null,
    emit(name, payload) {
      if (this.onEvent) this.onEvent(name, payload)
      else this.pending.push([name, payload])
    },
  }
}

interface Sent {
  url: string
  headers: Record<string, string>
  bytes: Uint8Array
}

async function bodyBytes(body: BodyInit | null | undefined): Promise<Uint8Array> {
  if (typeof body === 'string') return new TextEncoder().encode(body)
  if (body instanceof Uint8Array) return body
  if (body instanceof Blob) return new Uint8Array(await body.arrayBuffer())
  throw new Error('unexpected body type')
}

let sent: Sent[]
let reply: () => Response | Promise<Response>

beforeEach(() => {
  sent = []
  reply = () => json(null)
  window.__VELLUMO_IPC__ = makeBridge()
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    sent.push({
      url,
      headers: init.headers as Record<string, string>,
      bytes: await bodyBytes(init.body),
    })
    return reply()
  })
})

afterEach(() => {
  vi.unstubAllGlobals()
  delete window.__VELLUMO_IPC__
  resetListenersForTests()
})

function json(value: unknown, type = 'application/json') {
  return new Response(JSON.stringify(value), { headers: { 'Content-Type': type } })
}

function text(bytes: Uint8Array) {
  return new TextDecoder().decode(bytes)
}

/** Splits a framed body into its JSON value and the binary tail. */
function unframe(bytes: Uint8Array): { json: unknown; tail: number[] } {
  const length = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, false)
  return {
    json: JSON.parse(text(bytes.subarray(4, 4 + length))),
    tail: Array.from(bytes.subarray(4 + length)),
  }
}

describe('invoke: request', () => {
  it('posts to the command path with the token', async () => {
    await invoke('plugin:window|set_title', { title: 'Vellumo' })
    expect(sent[0].url).toBe('/__ipc/plugin%3Awindow%7Cset_title')
    expect(sent[0].headers['X-Vellumo-Ipc']).toBe('secret')
  })

  const sub = new Uint8Array([9, 1, 2, 3, 9]).subarray(1, 4)

  it.each([
    ['no arguments', undefined, 'application/json', '{}'],
    [
      'plain object',
      { path: '/tmp/a.pdf', n: 2 },
      'application/json',
      '{"path":"/tmp/a.pdf","n":2}',
    ],
    ['nested array of numbers', { data: [1, 2] }, 'application/json', '{"data":[1,2]}'],
    ['raw Uint8Array', new Uint8Array([1, 2, 255]), 'application/octet-stream', [1, 2, 255]],
    ['raw ArrayBuffer', new Uint8Array([7, 8]).buffer, 'application/octet-stream', [7, 8]],
    ['raw subarray view', sub, 'application/octet-stream', [1, 2, 3]],
  ])('%s', async (_case, args, type, expected) => {
    await invoke('cmd', args as never)
    expect(sent[0].headers['Content-Type']).toBe(type)
    if (typeof expected === 'string') expect(text(sent[0].bytes)).toBe(expected)
    else expect(Array.from(sent[0].bytes)).toEqual(expected)
  })

  it.each([
    [
      'one top-level Uint8Array',
      { path: 'a.pdf', data: new Uint8Array([1, 2, 3]) },
      { path: 'a.pdf', data: { $bytes: [0, 3] } },
      [1, 2, 3],
    ],
    [
      'ArrayBuffer and Uint8Array in order',
      { a: new Uint8Array([5]).buffer, b: 'x', c: new Uint8Array([6, 7]) },
      { a: { $bytes: [0, 1] }, b: 'x', c: { $bytes: [1, 2] } },
      [5, 6, 7],
    ],
    [
      'elements of a top-level array',
      { files: [new Uint8Array([1]), 'keep', new Uint8Array([2, 3])], last: new Uint8Array([4]) },
      { files: [{ $bytes: [0, 1] }, 'keep', { $bytes: [1, 2] }], last: { $bytes: [3, 1] } },
      [1, 2, 3, 4],
    ],
    ['a subarray sends only its own bytes', { data: sub }, { data: { $bytes: [0, 3] } }, [1, 2, 3]],
    [
      'non-ASCII JSON is measured in UTF-8 bytes',
      { name: 'Ελληνικά — 日本語.pdf', data: new Uint8Array([0]) },
      { name: 'Ελληνικά — 日本語.pdf', data: { $bytes: [0, 1] } },
      [0],
    ],
  ])('framed body: %s', async (_case, args, expectedJson, expectedTail) => {
    await invoke('cmd', args)
    expect(sent[0].headers['Content-Type']).toBe('application/x-vellumo-args')
    expect(unframe(sent[0].bytes)).toEqual({ json: expectedJson, tail: expectedTail })
  })

  it('sends a long text beside the JSON as UTF-8', async () => {
    const long = 'é'.repeat(70 * 1024)
    await invoke('write_pdf_file', { path: 'a.pdf', data: long })
    expect(sent[0].headers['Content-Type']).toBe('application/x-vellumo-args')
    const { json, tail } = unframe(sent[0].bytes)
    const size = new TextEncoder().encode(long).length
    expect(json).toEqual({ path: 'a.pdf', data: { $text: [0, size] } })
    expect(new TextDecoder().decode(new Uint8Array(tail))).toBe(long)
  })

  it('sends a 100 MB framed body without touching it byte by byte', async () => {
    const big = new Uint8Array(100 * 1024 * 1024)
    big[big.length - 1] = 42
    let size = 0
    vi.stubGlobal('fetch', async (_url: string, init: RequestInit) => {
      size = (init.body as Uint8Array).byteLength
      return json(true)
    })
    await expect(invoke('write_pdf_file', { path: 'big.pdf', data: big })).resolves.toBe(true)
    expect(size).toBe(4 + '{"path":"big.pdf","data":{"$bytes":[0,104857600]}}'.length + big.length)
  })
})

describe('invoke: JSON reply with byte arrays', () => {
  it('turns every byte reference into a view of its part', async () => {
    const text = new TextEncoder().encode(
      '{"path":"/a.pdf","data":{"$bytes":[2,3]},"n":[{"$bytes":[0,2]}]}',
    )
    const framed = new Uint8Array(4 + text.length + 5)
    new DataView(framed.buffer).setUint32(0, text.length)
    framed.set(text, 4)
    framed.set([9, 8, 7, 6, 5], 4 + text.length)
    reply = () =>
      new Response(framed, { headers: { 'Content-Type': 'application/x-vellumo-json-bytes' } })
    const got = (await invoke('get_pending_file_data')) as {
      path: string
      data: Uint8Array
      n: Uint8Array[]
    }
    expect(got.path).toBe('/a.pdf')
    expect(got.data).toBeInstanceOf(Uint8Array)
    expect(Array.from(got.data)).toEqual([7, 6, 5])
    expect(Array.from(new Uint8Array(got.n[0]))).toEqual([9, 8])
  })

  it('refuses a reference outside the reply', async () => {
    const text = new TextEncoder().encode('{"data":{"$bytes":[0,9]}}')
    const framed = new Uint8Array(4 + text.length + 2)
    new DataView(framed.buffer).setUint32(0, text.length)
    framed.set(text, 4)
    reply = () =>
      new Response(framed, { headers: { 'Content-Type': 'application/x-vellumo-json-bytes' } })
    await expect(invoke('x')).rejects.toMatch(/out of range/)
  })
})

describe('invoke: reply', () => {
  const bytes = new Uint8Array([1, 2, 3])
  const binary = (type: string) => () =>
    new Response(bytes.slice(), { headers: { 'Content-Type': type } })

  it.each([
    ['JSON object', () => json({ a: 1 }), { a: 1 }],
    ['JSON null', () => json(null), null],
    ['JSON with charset', () => json('ok', 'application/json; charset=utf-8'), 'ok'],
    ['JSON, upper-case type', () => json(5, 'Application/JSON'), 5],
  ])('resolves %s', async (_case, make, expected) => {
    reply = make
    await expect(invoke('cmd')).resolves.toEqual(expected)
  })

  it('resolves a binary reply as an ArrayBuffer', async () => {
    reply = binary('application/octet-stream')
    const result = await invoke<ArrayBuffer>('recovery_read_data')
    expect(result).toBeInstanceOf(ArrayBuffer)
    expect(Array.from(new Uint8Array(result))).toEqual([1, 2, 3])
  })

  it('resolves a byte array as a Uint8Array', async () => {
    reply = binary('application/x-vellumo-bytes')
    const result = await invoke<Uint8Array>('read_pdf_file')
    expect(result).toBeInstanceOf(Uint8Array)
    expect(Array.from(result)).toEqual([1, 2, 3])
  })

  it.each([
    [
      'an English error text',
      json('File not found', 'application/x-vellumo-error+json'),
      'File not found',
    ],
    [
      'a sharing error record',
      json(
        { key: 'share.err.notHosting', message: 'Not hosting', params: {} },
        'application/x-vellumo-error+json',
      ),
      { key: 'share.err.notHosting', message: 'Not hosting', params: {} },
    ],
  ])('rejects with %s', async (_case, response, expected) => {
    reply = () => response
    await expect(invoke('cmd')).rejects.toEqual(expected)
  })

  it.each([
    [
      'an unknown content type',
      () => new Response('<html>', { status: 404, headers: { 'Content-Type': 'text/html' } }),
      /Unexpected reply to cmd: HTTP 404, content type "text\/html"/,
    ],
    [
      'no content type',
      () => new Response(null, { status: 500 }),
      /Unexpected reply to cmd: HTTP 500/,
    ],
    [
      'broken JSON',
      () => new Response('{', { headers: { 'Content-Type': 'application/json' } }),
      /Invalid JSON in the reply to cmd/,
    ],
    [
      'a network failure',
      () => Promise.reject(new TypeError('Load failed')),
      /IPC request cmd failed: Load failed/,
    ],
  ])('rejects with a descriptive text on %s', async (_case, make, pattern) => {
    reply = make
    const error = await invoke('cmd').catch((e: unknown) => e)
    expect(typeof error).toBe('string')
    expect(error).toMatch(pattern)
  })

  it('rejects when the bridge is absent', async () => {
    delete window.__VELLUMO_IPC__
    await expect(invoke('cmd')).rejects.toBe(IPC_UNAVAILABLE)
    await expect(listen('x', () => {})).rejects.toBe(IPC_UNAVAILABLE)
    expect(sent).toHaveLength(0)
  })
})

describe('listen', () => {
  it('delivers events emitted before and after the first listener, by name', async () => {
    const bridge = window.__VELLUMO_IPC__!
    bridge.emit('open-pending-files', null)
    bridge.emit('shell://focus-changed', { focused: true })

    const pendingFiles: unknown[] = []
    const focus: unknown[] = []
    await listen('open-pending-files', (p) => pendingFiles.push(p))
    expect(bridge.pending).toHaveLength(0)
    expect(pendingFiles).toEqual([null])

    bridge.emit('open-pending-files', 1)
    await listen('shell://focus-changed', (p) => focus.push(p))
    expect(pendingFiles).toEqual([null, 1])
    expect(focus).toEqual([{ focused: true }])
  })

  // The page takes the bridge over with its first listener and registers the
  // others while it starts up: an event for a name nobody listens to yet (a
  // later launch handing over a file while the first file still opens) waits
  // for its listener instead of being dropped.
  it('keeps an event that arrives after the first listener, until its own listener comes', async () => {
    const bridge = window.__VELLUMO_IPC__!
    await listen('shell://focus-changed', () => {})
    bridge.emit('open-pending-files', null)
    const pendingFiles: unknown[] = []
    const stop = await listen('open-pending-files', (p) => pendingFiles.push(p))
    expect(pendingFiles).toEqual([null])
    // Once a name has had a listener, its events are not kept for a later one.
    stop()
    bridge.emit('open-pending-files', 2)
    await listen('open-pending-files', (p) => pendingFiles.push(p))
    expect(pendingFiles).toEqual([null])
    // A flood of events nobody listens to keeps only the newest.
    for (let i = 0; i < 1000; i++) bridge.emit('never-listened', i)
    const seen: number[] = []
    await listen<number>('never-listened', (n) => seen.push(n))
    expect(seen).toHaveLength(256)
    expect(seen[255]).toBe(999)
  })

  it('stops delivering after unlisten, and one failing handler does not stop others', async () => {
    const bridge = window.__VELLUMO_IPC__!
    const seen: number[] = []
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    await listen('e', () => {
      throw new Error('boom')
    })
    const stop = await listen<number>('e', (n) => seen.push(n))
    bridge.emit('e', 1)
    stop()
    bridge.emit('e', 2)
    expect(seen).toEqual([1])
    expect(error).toHaveBeenCalledTimes(2)
    error.mockRestore()
  })
})

describe('documents the back end just sent', () => {
  function framedReply(json: string, parts: Uint8Array) {
    const text = new TextEncoder().encode(json)
    const framed = new Uint8Array(4 + text.length + parts.length)
    new DataView(framed.buffer).setUint32(0, text.length)
    framed.set(text, 4)
    framed.set(parts, 4 + text.length)
    return new Response(framed, { headers: { 'Content-Type': 'application/x-vellumo-json-bytes' } })
  }

  it('are named instead of sent again, in either reply form', async () => {
    reply = () =>
      new Response(new Uint8Array([1, 2, 3]), {
        headers: { 'Content-Type': 'application/x-vellumo-bytes', 'X-Vellumo-Ref': 'r1' },
      })
    const read = await invoke<Uint8Array>('read_pdf_file', { path: '/a.pdf' })
    reply = () => framedReply('{"path":"/b.pdf","data":{"$bytes":[0,2],"$ref":"r2"}}', new Uint8Array([7, 8]))
    const pending = await invoke<{ data: Uint8Array }>('get_pending_file_data')
    expect(Array.from(pending.data)).toEqual([7, 8])

    reply = () => json(true)
    await invoke('scan_pdf_security', { data: read })
    await invoke('merge_pdfs', { pdfDataList: [pending.data, new Uint8Array([5])] })
    // Only names: a plain JSON body.
    expect(sent[2].headers['Content-Type']).toBe('application/json')
    expect(JSON.parse(text(sent[2].bytes))).toEqual({ data: { $ref: 'r1' } })
    expect(unframe(sent[3].bytes)).toEqual({
      json: { pdfDataList: [{ $ref: 'r2' }, { $bytes: [0, 1] }] },
      tail: [5],
    })
    // A copy, or bytes without a name, go as bytes.
    await invoke('scan_pdf_security', { data: read.slice() })
    expect(unframe(sent[4].bytes).tail).toEqual([1, 2, 3])
  })

  it('are sent as bytes when the back end no longer holds them', async () => {
    reply = () =>
      new Response(new Uint8Array([4, 5]), {
        headers: { 'Content-Type': 'application/x-vellumo-bytes', 'X-Vellumo-Ref': 'old' },
      })
    const read = await invoke<Uint8Array>('read_pdf_file', { path: '/a.pdf' })
    let answers = 0
    reply = () =>
      answers++ === 0
        ? json({ $documentGone: 'old' }, 'application/x-vellumo-error+json')
        : json({ encrypted: false })
    await expect(invoke('is_pdf_encrypted', { data: read })).resolves.toEqual({ encrypted: false })
    expect(JSON.parse(text(sent[1].bytes))).toEqual({ data: { $ref: 'old' } })
    expect(unframe(sent[2].bytes)).toEqual({ json: { data: { $bytes: [0, 2] } }, tail: [4, 5] })
    // Any other failure is the caller's, without a second request.
    reply = () => json('Failed to load PDF', 'application/x-vellumo-error+json')
    await expect(invoke('is_pdf_encrypted', { data: read })).rejects.toBe('Failed to load PDF')
    expect(sent).toHaveLength(4)
  })
})
