/**
 * The web side of the page content editor's single mark-editing session:
 * opening it once (one shared opening, however many reads ask at once),
 * reading pages' marks, sending edits, copies and picture replacements,
 * adopting the new bytes as a content step of the document's own history,
 * and keeping the back end's document in step with the shown bytes (an undo
 * or redo of the store restores the session with them rather than
 * reopening it; so does a failure inside a group of edits).
 *
 * One client per viewer; plain TypeScript with Vue refs for what the tool's
 * bar shows. Page indexes are `originalPageIndex`es (pages of the bytes).
 */
import { ref, shallowRef } from 'vue'
import { readJpegHeader } from '../../document/jpeg'
import { uint8ArrayToBase64 } from '../../files/fileService'

export const STALE_SESSION = 'That editing session is no longer open.'
/** The back end's refusal to delete text whose font lists no widths, mid-line. */
export const TEXT_WIDTHS_UNKNOWN =
  "The widths of that text's font are not known, so deleting it would move the text after it on its line."

export type StreamId = [number, number] | null

export interface PageMark {
  kind: 'path' | 'image' | 'shading' | 'text'
  bbox: [number, number, number, number]
  op_start: number
  op_end: number
  stream_id: StreamId
  shared: boolean
  filled: boolean
  outline: Array<Array<[number, number]>>
  text_matrix: number[] | null
  /** Text shown invisibly (rendering mode 3 or 7, as an OCR layer is). */
  invisible?: boolean
  ctm: number[]
  xobject: string | null
}

export interface PageMarks {
  objects: PageMark[]
  stats: { too_many_marks: boolean; painted_objects: number }
}

/** A replacement picture before its bytes are written as Base64. */
export interface NewImage {
  width: number
  height: number
  components: 1 | 3
  samples: Uint8Array | null
  alpha: Uint8Array | null
  dct: Uint8Array | null
}

export type PageEdit = Record<string, unknown> & { kind: string }

type Invoke = (name: string, args: Record<string, unknown>) => Promise<unknown>

/** A document result as bytes: a byte array unchanged, a buffer viewed, a byte list copied. */
export function toPdfBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value
  if (value instanceof ArrayBuffer) return new Uint8Array(value)
  if (Array.isArray(value)) return Uint8Array.from(value as number[])
  throw new Error('The editor answered no document.')
}

const messageOf = (err: unknown) =>
  err instanceof Error ? err.message : typeof err === 'string' ? err : String(err)

/** Draws a picture file's pixels: RGBA rows from the top, or a failure. */
export type PictureDecoder = (
  bytes: Uint8Array,
) => Promise<{ width: number; height: number; rgba: Uint8ClampedArray }>

/** The webview's decoder, drawn at the picture's own size on an off-screen canvas. */
export const decodeWithCanvas: PictureDecoder = async (bytes) => {
  const bitmap = await createImageBitmap(new Blob([bytes as BlobPart]))
  try {
    const canvas = document.createElement('canvas')
    canvas.width = bitmap.width
    canvas.height = bitmap.height
    const ctx = canvas.getContext('2d', { willReadFrequently: true })
    if (!ctx) throw new Error('No canvas to decode the picture with.')
    ctx.drawImage(bitmap, 0, 0)
    const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data
    return { width: bitmap.width, height: bitmap.height, rgba: data }
  } finally {
    bitmap.close()
  }
}

/**
 * A picture file as the editor takes it: a grey or colour JPEG as it is
 * (its compressed data reaches the document unchanged); anything else (a
 * CMYK JPEG, PNG, ...) decoded to RGB samples, with a transparency plane
 * only when some pixel is not fully opaque.
 */
export async function decodePicture(
  bytes: Uint8Array,
  decode: PictureDecoder = decodeWithCanvas,
): Promise<NewImage> {
  const jpeg = readJpegHeader(bytes)
  if (jpeg && (jpeg.components === 1 || jpeg.components === 3))
    return {
      width: jpeg.width,
      height: jpeg.height,
      components: jpeg.components,
      samples: null,
      alpha: null,
      dct: bytes,
    }
  const { width, height, rgba } = await decode(bytes)
  const n = width * height
  const samples = new Uint8Array(n * 3)
  const alpha = new Uint8Array(n)
  let translucent = false
  for (let p = 0; p < n; p++) {
    samples[3 * p] = rgba[4 * p]
    samples[3 * p + 1] = rgba[4 * p + 1]
    samples[3 * p + 2] = rgba[4 * p + 2]
    alpha[p] = rgba[4 * p + 3]
    if (alpha[p] !== 255) translucent = true
  }
  return { width, height, components: 3, samples, alpha: translucent ? alpha : null, dct: null }
}

function imageWire(image: NewImage) {
  const b64 = (v: Uint8Array | null) => (v ? uint8ArrayToBase64(v) : null)
  return {
    width: image.width,
    height: image.height,
    components: image.components,
    samples: b64(image.samples),
    alpha: b64(image.alpha),
    dct: b64(image.dct),
  }
}

export interface MarkClientHost {
  invoke: Invoke
  /** The shown document's bytes now (null when it has none). */
  bytes(): Uint8Array | null
  /** Puts new bytes in place as one content step of the document's history. */
  adopt(bytes: Uint8Array): void
}

/** The performance mark set when a page's marks have been read. */
export const MARKS_READ = 'vellumo:marks-read'

export function createMarkClient(host: MarkClientHost) {
  let sessionId: string | null = null
  let sessionBytes: Uint8Array | null = null
  let opening: Promise<string | null> | null = null
  const pageMarks = shallowRef(new Map<number, PageMarks>())
  const marksBusy = ref(false)
  const markProblem = ref<string | null>(null)

  function fail(line: string, err: unknown): void {
    console.error(line, err)
    markProblem.value = messageOf(err)
  }

  /** The open session's identifier, opening one with the shown bytes when needed (once). */
  function ensureMarkSession(): Promise<string | null> {
    if (sessionId) return Promise.resolve(sessionId)
    if (opening) return opening
    const bytes = host.bytes()
    if (!bytes) return Promise.resolve(null)
    const attempt = (async () => {
      try {
        const id = (await host.invoke('open_mark_session', { data: bytes })) as string
        sessionId = id
        sessionBytes = bytes
        return id
      } catch (err) {
        fail('Could not open an editing session:', err)
        return null
      } finally {
        opening = null
      }
    })()
    opening = attempt
    return attempt
  }

  function dropMarkSession(): void {
    const id = sessionId
    sessionId = null
    sessionBytes = null
    if (id) host.invoke('close_mark_session', { session: id }).catch(() => {})
  }

  /** Runs `action` with the session; a stale session is opened again and the action run once more. */
  async function withMarkSession<T>(action: (id: string) => Promise<T>): Promise<T | null> {
    const id = await ensureMarkSession()
    if (!id) return null
    try {
      return await action(id)
    } catch (err) {
      if (!messageOf(err).includes(STALE_SESSION)) throw err
      dropMarkSession()
      const again = await ensureMarkSession()
      return again ? action(again) : null
    }
  }

  /** Puts the session's document back to the shown bytes (same identifier). */
  async function restoreToShown(): Promise<void> {
    const bytes = host.bytes()
    const id = sessionId
    if (!id || !bytes || sessionBytes === bytes) return
    try {
      await host.invoke('restore_mark_session', { session: id, data: bytes })
      sessionBytes = bytes
    } catch (err) {
      console.error('Could not step the session back:', err)
      dropMarkSession()
    }
  }

  async function loadPageMarks(index: number): Promise<PageMarks | null> {
    if (!host.bytes()) return null
    const known = pageMarks.value.get(index)
    if (known) return known
    marksBusy.value = true
    markProblem.value = null
    try {
      const marks = await withMarkSession(
        (session) =>
          host.invoke('read_page_marks', { session, pageIndex: index }) as Promise<PageMarks>,
      )
      if (!marks) return null
      // When the answer came (the benchmark measures from here to the overlay drawn).
      performance.mark(MARKS_READ)
      const next = new Map(pageMarks.value)
      next.set(index, marks)
      pageMarks.value = next
      return marks
    } catch (err) {
      fail('Could not read page marks:', err)
      return null
    } finally {
      marksBusy.value = false
    }
  }

  /**
   * Runs one or more commands that each answer new bytes (an edit of several
   * streams is one command per stream) and adopts the last answer as one
   * step. After a failure the session is restored to the shown bytes before
   * anything else is sent. Answers whether the bytes were adopted.
   */
  async function runSessionEdit(
    steps: Array<(session: string) => Promise<unknown>>,
    consoleLine = 'Could not edit page marks:',
  ): Promise<boolean> {
    if (marksBusy.value || !host.bytes() || steps.length === 0) return false
    marksBusy.value = true
    markProblem.value = null
    let changed = false
    try {
      let result: Uint8Array | null = null
      for (const step of steps) {
        const answer = await withMarkSession(step)
        if (answer === null) {
          // No session could be opened: what earlier steps changed is put back.
          if (changed) await restoreToShown()
          return false
        }
        changed = true
        result = toPdfBytes(answer)
        // What the session holds now (not yet shown).
        sessionBytes = result
      }
      if (!result) return false
      host.adopt(result)
      return true
    } catch (err) {
      fail(consoleLine, err)
      if (changed) await restoreToShown()
      return false
    } finally {
      marksBusy.value = false
    }
  }

  /** One `edit_page_marks` command: the page's new bytes. */
  const invokeEdit = (session: string, index: number, edits: PageEdit[], streamId: StreamId) =>
    host.invoke('edit_page_marks', { session, pageIndex: index, edits, streamId })

  const editPageMarks = (index: number, edits: PageEdit[], streamId: StreamId = null) =>
    runSessionEdit([(session) => invokeEdit(session, index, edits, streamId)])

  function copyMarksToPage(
    from: number,
    marks: PageMark[],
    to: number,
    offset: number[] = [1, 0, 0, 1, 0, 0],
  ): Promise<boolean> {
    // One command per content stream the marks come from.
    const byStream = new Map<string, PageMark[]>()
    for (const m of marks) {
      const key = JSON.stringify(m.stream_id)
      byStream.set(key, [...(byStream.get(key) ?? []), m])
    }
    return runSessionEdit(
      [...byStream.values()].map(
        (group) => (session: string) =>
          host.invoke('copy_marks_to_page', {
            session,
            sourcePageIndex: from,
            streamId: group[0].stream_id,
            marks: group.map((m) => [m.op_start, m.op_end]),
            destinationPageIndex: to,
            offset,
          }),
      ),
      'Could not copy to another page:',
    )
  }

  async function replacePageImage(
    index: number,
    mark: PageMark,
    picture: NewImage,
    keepAspect: boolean,
  ): Promise<boolean> {
    if (!mark.xobject) {
      markProblem.value = 'This picture cannot be replaced: it is drawn inline.'
      return false
    }
    const image = imageWire(picture)
    return runSessionEdit([
      (session) =>
        host.invoke('replace_page_image', {
          session,
          pageIndex: index,
          streamId: mark.stream_id,
          name: mark.xobject,
          opStart: mark.op_start,
          opEnd: mark.op_end,
          bbox: mark.bbox,
          ctm: mark.ctm,
          keepAspect,
          image,
        }),
    ])
  }

  /**
   * The shown bytes changed: after the client's own edit the pages read are
   * read again; after anything else (an undo or redo, another feature) the
   * open session is restored with the shown bytes first.
   */
  async function followBytes(): Promise<void> {
    const bytes = host.bytes()
    const read = [...pageMarks.value.keys()]
    pageMarks.value = new Map()
    if (!bytes) {
      dropMarkSession()
      return
    }
    if (sessionId && sessionBytes !== bytes) await restoreToShown()
    await Promise.all(read.map((i) => loadPageMarks(i)))
  }

  return {
    pageMarks,
    marksBusy,
    markProblem,
    sessionId: () => sessionId,
    ensureMarkSession,
    dropMarkSession,
    withMarkSession,
    loadPageMarks,
    runSessionEdit,
    invokeEdit,
    editPageMarks,
    copyMarksToPage,
    replacePageImage,
    followBytes,
  }
}

export type MarkClient = ReturnType<typeof createMarkClient>
