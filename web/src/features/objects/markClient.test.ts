import { describe, expect, it, vi } from 'vitest'
import {
  createMarkClient,
  decodePicture,
  STALE_SESSION,
  toPdfBytes,
  type PageMark,
} from './markClient'

/**
 * A back end with one session, as the page content editor keeps it: opening
 * replaces the session, a stale identifier is refused, each change answers
 * the new document (here: the old one with a byte appended).
 */
function backEnd() {
  let current: { id: string; doc: Uint8Array } | null = null
  let n = 0
  const calls: string[] = []
  const failNext: Record<string, string> = {}
  /** The `nth` call of `name` (from 1) fails with `text`. */
  const failOn = { name: '', nth: 0, text: '' }
  const invoke = vi.fn(async (name: string, args: Record<string, unknown>): Promise<unknown> => {
    calls.push(name)
    if (name === failOn.name && calls.filter((c) => c === name).length === failOn.nth)
      throw failOn.text
    if (failNext[name]) {
      const text = failNext[name]
      delete failNext[name]
      throw text
    }
    if (name === 'open_mark_session') {
      current = { id: `s${++n}`, doc: args.data as Uint8Array }
      return current.id
    }
    if (!current || args.session !== current.id) throw STALE_SESSION
    switch (name) {
      case 'restore_mark_session':
        current.doc = args.data as Uint8Array
        return null
      case 'close_mark_session':
        current = null
        return null
      case 'read_page_marks':
        return {
          objects: [{ kind: 'path', page: args.pageIndex, size: current.doc.length }],
          stats: {},
        }
      default: {
        const next = new Uint8Array(current.doc.length + 1)
        next.set(current.doc)
        next[current.doc.length] = calls.length
        current.doc = next
        return next.buffer
      }
    }
  })
  return {
    invoke,
    calls,
    failNext,
    failOn,
    held: () => current?.doc ?? null,
    openElsewhere: () => (current = { id: 'other', doc: new Uint8Array() }),
  }
}

function client() {
  const back = backEnd()
  let shown: Uint8Array | null = new Uint8Array([1, 2, 3])
  const adopted: Uint8Array[] = []
  const c = createMarkClient({
    invoke: back.invoke,
    bytes: () => shown,
    adopt: (b) => {
      adopted.push(b)
      shown = b
    },
  })
  return { c, back, adopted, show: (b: Uint8Array | null) => (shown = b), shown: () => shown }
}

const mark = (fields: Partial<PageMark> = {}): PageMark => ({
  kind: 'image',
  bbox: [0, 0, 10, 10],
  op_start: 3,
  op_end: 6,
  stream_id: null,
  shared: false,
  filled: true,
  outline: [],
  text_matrix: null,
  ctm: [10, 0, 0, 10, 0, 0],
  xobject: 'Im0',
  ...fields,
})

describe('the mark-editing client', () => {
  it('opens one session however many reads ask at once', async () => {
    const { c, back } = client()
    await Promise.all([c.loadPageMarks(0), c.loadPageMarks(1), c.loadPageMarks(2)])
    expect(back.calls.filter((x) => x === 'open_mark_session')).toHaveLength(1)
    expect([...c.pageMarks.value.keys()].sort()).toEqual([0, 1, 2])
  })

  it('opens again once, silently, when the session was replaced behind its back; a second stale failure is shown', async () => {
    const { c, back } = client()
    await c.loadPageMarks(0)
    back.openElsewhere()
    expect(await c.loadPageMarks(1)).not.toBeNull()
    expect(c.markProblem.value).toBeNull()
    // Every session is replaced before it is used: the retry meets a stale one too.
    const real = back.invoke.getMockImplementation()!
    back.invoke.mockImplementation(async (name, args) => {
      if (name === 'read_page_marks') back.openElsewhere()
      return real(name, args)
    })
    expect(await c.loadPageMarks(2)).toBeNull()
    expect(c.markProblem.value).toBe(STALE_SESSION)
  })

  it('adopts an edit as the very array the back end answered and reads the pages again on it', async () => {
    const { c, back, adopted, shown } = client()
    await c.loadPageMarks(0)
    const session = c.sessionId()
    expect(await c.editPageMarks(0, [{ kind: 'delete', op_start: 1, op_end: 2 }])).toBe(true)
    expect(adopted).toHaveLength(1)
    expect(shown()).toBe(adopted[0])
    await c.followBytes()
    expect(c.sessionId()).toBe(session)
    expect(back.calls).not.toContain('restore_mark_session')
    expect(c.pageMarks.value.get(0)?.objects[0]).toMatchObject({ size: 4 })
  })

  it('restores the session with the shown bytes after an undo instead of opening another', async () => {
    const { c, back, show } = client()
    await c.loadPageMarks(0)
    await c.editPageMarks(0, [{ kind: 'delete', op_start: 1, op_end: 2 }])
    const before = new Uint8Array([1, 2, 3])
    show(before)
    await c.followBytes()
    expect(back.held()).toBe(before)
    expect(back.calls.filter((x) => x === 'open_mark_session')).toHaveLength(1)
    expect(c.pageMarks.value.get(0)?.objects[0]).toMatchObject({ size: 3 })
  })

  it('after a failure inside a group of edits, restores the shown bytes before anything else', async () => {
    const { c, back, adopted, shown } = client()
    await c.loadPageMarks(0)
    Object.assign(back.failOn, {
      name: 'copy_marks_to_page',
      nth: 2,
      text: 'The marks could not be copied.',
    })
    const marks = [mark({ stream_id: null }), mark({ stream_id: [5, 0] })]
    expect(await c.copyMarksToPage(0, marks, 1)).toBe(false)
    expect(adopted).toHaveLength(0)
    expect(c.markProblem.value).toBe('The marks could not be copied.')
    expect(back.held()).toBe(shown())
    expect(back.calls.slice(-1)).toEqual(['restore_mark_session'])
  })

  it('refuses an inline picture before sending anything; sends a picture as Base64', async () => {
    const { c, back } = client()
    const image = {
      width: 1,
      height: 1,
      components: 3 as const,
      samples: new Uint8Array([1, 2, 3]),
      alpha: null,
      dct: null,
    }
    expect(await c.replacePageImage(0, mark({ xobject: null }), image, true)).toBe(false)
    expect(c.markProblem.value).toBe('This picture cannot be replaced: it is drawn inline.')
    expect(back.calls).toEqual([])
    expect(await c.replacePageImage(0, mark(), image, false)).toBe(true)
    const sent = back.invoke.mock.calls.find(([n]) => n === 'replace_page_image')![1]
    expect(sent).toMatchObject({ name: 'Im0', opStart: 3, opEnd: 6, keepAspect: false })
    expect(sent.image).toEqual({
      width: 1,
      height: 1,
      components: 3,
      samples: 'AQID',
      alpha: null,
      dct: null,
    })
  })

  it.each([
    ['a byte array unchanged', new Uint8Array([1]), true],
    ['a buffer viewed', new Uint8Array([2]).buffer, false],
    ['a byte list copied', [3], false],
  ])('takes %s', (_, value, same) => {
    const bytes = toPdfBytes(value)
    expect(bytes).toBeInstanceOf(Uint8Array)
    expect(bytes === value).toBe(same)
  })
})

describe('decodePicture', () => {
  const jpeg = (components: number) =>
    new Uint8Array([
      0xff,
      0xd8,
      0xff,
      0xc0,
      0,
      11,
      8,
      0,
      20,
      0,
      30,
      components,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
    ])
  const decoder = (alphaOf: (p: number) => number) =>
    vi.fn(async () => ({
      width: 2,
      height: 1,
      rgba: new Uint8ClampedArray([10, 20, 30, alphaOf(0), 40, 50, 60, alphaOf(1)]),
    }))

  it('passes a grey or colour JPEG through unchanged', async () => {
    const bytes = jpeg(3)
    const decode = decoder(() => 255)
    expect(await decodePicture(bytes, decode)).toEqual({
      width: 30,
      height: 20,
      components: 3,
      samples: null,
      alpha: null,
      dct: bytes,
    })
    expect(decode).not.toHaveBeenCalled()
  })

  it.each([
    ['a CMYK JPEG, all opaque', jpeg(4), () => 255, null],
    [
      'a PNG with one pixel at 254',
      new Uint8Array([0x89, 0x50]),
      (p: number) => (p ? 254 : 255),
      [255, 254],
    ],
  ])('decodes %s to RGB samples', async (_, bytes, alphaOf, alpha) => {
    const out = await decodePicture(bytes, decoder(alphaOf))
    expect(out).toMatchObject({ width: 2, height: 1, components: 3, dct: null })
    expect([...out.samples!]).toEqual([10, 20, 30, 40, 50, 60])
    expect(out.alpha && [...out.alpha]).toEqual(alpha)
  })
})
