/**
 * Page thumbnails: small JPEG pictures of pages as the document's bytes hold
 * them, drawn by pdf.js at their own small size, a few at a time from the
 * pdf.js document the viewer shows (lent, never closed here). They belong to one byte array (its identity, not
 * its length): new bytes drop them all; a page turned drops only its own. Each
 * is made as many device pixels wide as its entry needs; an entry grown wider
 * (a wider panel, a larger grid cell) asks again and keeps the smaller picture
 * until then. Only the pages near the sidebar's view are asked for, in the
 * order the sidebar gives (those in view first); a picture under way for a
 * page scrolled away is given up, and the pictures of pages further away are
 * kept for a few pages at most and made again on return.
 *
 * Pages the bytes hold as they are, at their own turn, are drawn by the back
 * end where it can (`routedDraw`, nativeThumbnails.ts), off the window's
 * thread, many at once; the others, and any the back end did not draw, by
 * pdf.js as below.
 *
 * Annotations exist as the document's records until they are saved: a page
 * whose annotations changed is drawn without the program's own annotations
 * of the bytes and with its records over it. Its picture is made again once
 * the changes rest (only when it is near the view or kept), the earlier one
 * shown until then; a page away from the view, when it comes back.
 */
import { shallowReactive } from 'vue'
import { pdfjsLib, shownPdfJs, stopAwaitingPdfJs, type PDFDocumentProxy } from '../../pdfjs'
import type { AnnotationRecord, PageRecord } from '../../document/records'
import { paintRecordsOver } from '../../viewer/render'
import { bytesIdentity } from '../../viewer/viewCache'
import { documentOpening, giveUpForOpening, pagesInViewDrawn } from '../../viewer/pagesInView'
import { quarterTurnOrZero } from '../../document/pageSizes'
import { forgetPicture } from './nativeThumbnails'

export const THUMBNAIL_SCALE = 0.3
export const MAX_THUMBNAIL_RENDERS = 2
/** Pictures asked at once where the back end draws them (pdf.js's still `MAX_THUMBNAIL_RENDERS`). */
export const MAX_ROUTED_RENDERS = 24
/** Pictures kept for pages away from the sidebar's view. */
export const KEPT_AWAY = 40
/** How long a page's annotations rest unchanged before its picture is made again (ms). */
export const MARKS_REST_MS = 300

/** What a page whose annotations changed is drawn with. */
export interface PageMarks {
  page: PageRecord
  records: readonly AnnotationRecord[]
  /** pdf.js ids of the page's own annotations in the bytes (drawn from records instead). */
  hidden: readonly string[]
}

export interface Thumbnail {
  url: string
  rotation: number
  /** Device pixels across. */
  width: number
  /** The page's annotation changes drawn (none, 0: the bytes' own). */
  edit?: number
}

/**
 * Draws page `index` turned by `rotation`, `width` device pixels across (0:
 * the thumbnail scale), with `marks` when its annotations changed; gives up
 * (a `RenderingCancelledException`) once `signal` is aborted.
 */
export type DrawPage = (
  pdf: PDFDocumentProxy,
  index: number,
  rotation: number,
  width: number,
  marks?: PageMarks | null,
  signal?: AbortSignal,
) => Promise<string>

const givenUp = (why: string) =>
  Object.assign(new Error(why), { name: 'RenderingCancelledException' })

/** The scale that makes a page of this width (at scale 1) `width` pixels across. */
export function scaleForWidth(pageWidth: number, width: number): number {
  return width > 0 && pageWidth > 0 ? width / pageWidth : THUMBNAIL_SCALE
}

/** Draws a page and encodes it as JPEG; the canvas is released (the page stays the viewer's). */
export const drawThumbnail: DrawPage = async (pdf, index, rotation, width, marks, signal) => {
  // The viewer's pages in view go first on the shared worker.
  await pagesInViewDrawn()
  if (signal?.aborted) throw givenUp('Scrolled away')
  const page = await pdf.getPage(index + 1)
  if (signal?.aborted) throw givenUp('Scrolled away')
  const natural = page.getViewport({ scale: 1, rotation })
  const viewport = page.getViewport({ scale: scaleForWidth(natural.width, width), rotation })
  const canvas = document.createElement('canvas')
  canvas.width = Math.max(1, Math.round(viewport.width))
  // Its last row whole, as the back end's pictures have it (a page's picture
  // keeps its size whichever draws it).
  canvas.height = Math.max(1, Math.ceil(viewport.height - 1e-6))
  try {
    const ctx = canvas.getContext('2d')!
    ctx.fillStyle = '#fff'
    ctx.fillRect(0, 0, canvas.width, canvas.height)
    // A document being opened goes first: the drawing is given up (and asked
    // again), and not begun while it opens.
    if (documentOpening()) throw givenUp('Given up for an opening')
    // So is a page scrolled away from the sidebar's view.
    const drawn = async (task: { promise: Promise<void>; cancel(): void }) => {
      const stop = giveUpForOpening(() => task.cancel())
      const away = () => task.cancel()
      signal?.addEventListener('abort', away)
      try {
        await task.promise
      } finally {
        stop()
        signal?.removeEventListener('abort', away)
      }
    }
    if (!marks) await drawn(page.render({ canvas, viewport }))
    else {
      // As the viewer does: the own annotations the records stand for are not drawn.
      for (const id of marks.hidden) pdf.annotationStorage.setValue(id, { noView: true })
      const { AnnotationMode } = await pdfjsLib()
      await drawn(page.render({ canvas, viewport, annotationMode: AnnotationMode.ENABLE_STORAGE }))
      await paintRecordsOver(canvas, page.view, viewport.scale, rotation, marks.page, marks.records)
    }
    if (signal?.aborted) throw givenUp('Scrolled away')
    return canvas.toDataURL('image/jpeg', 0.7)
  } finally {
    canvas.width = 0
    canvas.height = 0
    // What pdf.js keeps for drawing the page goes too (not while the viewer draws it).
    page.cleanup()
  }
}

/** The back end's drawing, as `routedDraw` uses it (nativeThumbnails.ts). */
export interface NativeRoute {
  usable(key: object | null, width: number): boolean
  draw(key: object, index: number, width: number, signal?: AbortSignal): Promise<string>
}

/** Who draws a page's thumbnail. */
export function thumbnailRoute(ask: {
  /** The back end can draw these bytes at this width. */
  native: boolean
  /** The page's annotations changed since the bytes. */
  marked: boolean
  /** The turn shown and the page's own in the bytes. */
  rotation: number
  ownRotation: number
}): 'native' | 'pdfjs' {
  return ask.native && !ask.marked && ask.rotation === ask.ownRotation ? 'native' : 'pdfjs'
}

const isGivenUp = (err: unknown) =>
  (err as { name?: string } | null)?.name === 'RenderingCancelledException'

/**
 * Draws by the back end the pages `thumbnailRoute` gives it, the others (and
 * those it did not draw) with `fallback`, at most `MAX_THUMBNAIL_RENDERS` of
 * those at once. `key` names the bytes drawn (their `contentKeyOf`).
 */
export function routedDraw(
  native: NativeRoute,
  key: () => object | null,
  fallback: DrawPage = drawThumbnail,
): DrawPage {
  let drawing = 0
  const waiting: Array<() => void> = []
  const limited = async <T>(work: () => Promise<T>): Promise<T> => {
    while (drawing >= MAX_THUMBNAIL_RENDERS) await new Promise<void>((r) => waiting.push(r))
    drawing++
    try {
      return await work()
    } finally {
      drawing--
      waiting.shift()?.()
    }
  }
  return async (pdf, index, rotation, width, marks, signal) => {
    const bytes = key()
    if (!marks && bytes && native.usable(bytes, width)) {
      // Asked at once, beside reading the page's own turn (pdf.js's worker
      // may be busy drawing the viewer's pages); dropped when they differ.
      const drawn = native.draw(bytes, index, width, signal).then(
        (url) => ({ url, err: null }),
        (err: unknown) => ({ url: null, err }),
      )
      const own = quarterTurnOrZero((await pdf.getPage(index + 1)).rotate)
      const route = thumbnailRoute({ native: true, marked: false, rotation, ownRotation: own })
      const { url, err } = await drawn
      if (route === 'native') {
        if (url !== null) return url
        if (isGivenUp(err)) throw err
        // Not drawn there: pdf.js draws it.
      } else if (url !== null) forgetPicture(url)
    }
    if (signal?.aborted) throw givenUp('Scrolled away')
    return limited(() => fallback(pdf, index, rotation, width, marks, signal))
  }
}

export class ThumbnailMaker {
  private pdf: Promise<PDFDocumentProxy> | null = null
  private pdfBytes: object | null = null
  private identity: number | null = null
  private queue: Array<{ index: number; rotation: number; width: number }> = []
  /** The pictures under way, each with what gives it up. */
  private running = new Set<{ index: number; stop: AbortController }>()
  private disposed = false
  /** When each page was last near the view (pages away from it go first). */
  private seen = new Map<number, number>()
  private clock = 0
  /** The pages near the view, each with its place in the order they are made in. */
  private near: Map<number, number> | null = null
  /** The changes of each page's annotations since the bytes (by page). */
  private edits = new Map<number, number>()
  private editClock = 0
  /** The rotation and width last asked for each page. */
  private asked = new Map<number, { rotation: number; width: number }>()
  private resting = new Set<number>()
  private restTimer: ReturnType<typeof setTimeout> | null = null
  private marksOf: ((index: number) => Promise<PageMarks | null>) | null = null
  /** The pictures made, by page: each entry reads only its own page's. */
  readonly made = shallowReactive(new Map<number, Thumbnail>())

  constructor(
    /** What the document is opened from: its bytes, or its `contentKeyOf`. */
    private bytes: () => object | null,
    private changed: (made: Map<number, Thumbnail>) => void = () => {},
    private draw: DrawPage = drawThumbnail,
    private open: (bytes: object) => Promise<PDFDocumentProxy> = shownPdfJs,
    private close: (doc: PDFDocumentProxy) => void = () => {},
    private keptAway = KEPT_AWAY,
    /** Pictures asked of `draw` at once. */
    private maxRunning = MAX_THUMBNAIL_RENDERS,
  ) {}

  /** Drops everything when the bytes are another array than the thumbnails were made from. */
  checkBytes(): void {
    const data = this.bytes()
    const identity = data ? bytesIdentity(data) : null
    if (identity === this.identity) return
    this.identity = identity
    this.reset()
  }

  /** Drops the thumbnails of pages gone or turned since they were made. */
  keepPages(pages: Array<{ originalPageIndex: number; rotation: number }>): void {
    const now = new Map(pages.map((p) => [p.originalPageIndex, p.rotation]))
    let dropped = false
    for (const [index, t] of this.made)
      if (now.get(index) !== t.rotation) {
        forgetPicture(t.url)
        this.made.delete(index)
        dropped = true
      }
    if (dropped) this.changed(this.made)
  }

  /**
   * The pages near the sidebar's view now, in the order their pictures are
   * to be made (those in view first): requests for other pages are dropped,
   * the pictures under way for them given up, and the pictures of pages away
   * from it beyond the few kept.
   */
  setNear(indices: Iterable<number>): void {
    const near = new Map<number, number>()
    for (const index of indices) if (!near.has(index)) near.set(index, near.size)
    this.near = near
    const tick = ++this.clock
    for (const index of near.keys()) this.seen.set(index, tick)
    this.queue = this.queue.filter((q) => near.has(q.index))
    for (const r of this.running) if (!near.has(r.index)) r.stop.abort()
    const away = [...this.made.keys()].filter((index) => !near.has(index))
    if (away.length <= this.keptAway) return
    away.sort((a, b) => (this.seen.get(a) ?? 0) - (this.seen.get(b) ?? 0))
    for (const index of away.slice(0, away.length - this.keptAway)) {
      const t = this.made.get(index)
      if (t) forgetPicture(t.url)
      this.made.delete(index)
      this.seen.delete(index)
    }
    this.changed(this.made)
  }

  /** Whether the page has a picture of this rotation at least `width` pixels across, of its current annotations. */
  has(index: number, rotation: number, width = 0): boolean {
    const t = this.made.get(index)
    return (
      !!t &&
      t.rotation === rotation &&
      t.width >= width &&
      (t.edit ?? 0) === (this.edits.get(index) ?? 0)
    )
  }

  /** What pages whose annotations changed are drawn with. */
  setMarks(marksOf: (index: number) => Promise<PageMarks | null>): void {
    this.marksOf = marksOf
  }

  /**
   * The annotations of these pages changed: once changes have rested
   * `MARKS_REST_MS`, the pictures of those near the view are made again (the
   * earlier ones shown meanwhile); those kept away from it, on return.
   */
  annotationsChanged(indices: Iterable<number>): void {
    for (const index of indices) this.resting.add(index)
    if (this.resting.size === 0) return
    if (this.restTimer) clearTimeout(this.restTimer)
    this.restTimer = setTimeout(() => {
      this.restTimer = null
      if (this.disposed) return
      this.checkBytes()
      const pages = [...this.resting]
      this.resting.clear()
      for (const index of pages) {
        this.edits.set(index, ++this.editClock)
        const asked = this.asked.get(index)
        // A picture kept away from the view is made again on return.
        if (!asked || !this.near?.has(index)) continue
        const kept = this.made.get(index)
        this.request(
          index,
          kept?.rotation ?? asked.rotation,
          Math.max(asked.width, kept?.width ?? 0),
        )
      }
    }, MARKS_REST_MS)
  }

  request(index: number, rotation: number, width = 0): void {
    this.checkBytes()
    this.seen.set(index, ++this.clock)
    this.asked.set(index, { rotation, width })
    if (this.has(index, rotation, width)) return
    const queued = this.queue.find((q) => q.index === index && q.rotation === rotation)
    if (queued) {
      queued.width = Math.max(queued.width, width)
      return
    }
    this.queue.push({ index, rotation, width })
    this.work()
  }

  /** The queued request to make next: the first in the sidebar's order (else the oldest). */
  private next(): { index: number; rotation: number; width: number } {
    let at = 0
    const near = this.near
    if (near)
      this.queue.forEach((q, i) => {
        if ((near.get(q.index) ?? Infinity) < (near.get(this.queue[at].index) ?? Infinity)) at = i
      })
    return this.queue.splice(at, 1)[0]
  }

  private release(): void {
    const old = this.pdf
    const bytes = this.pdfBytes
    this.pdf = null
    this.pdfBytes = null
    if (bytes) stopAwaitingPdfJs(bytes)
    if (old) void old.then((d) => this.close(d)).catch(() => {})
  }

  private reset(): void {
    this.release()
    this.queue = []
    this.seen.clear()
    // New bytes hold the annotations saved.
    this.edits.clear()
    if (this.made.size > 0) {
      for (const t of this.made.values()) forgetPicture(t.url)
      this.made.clear()
      this.changed(this.made)
    }
  }

  private document(): Promise<PDFDocumentProxy> | null {
    const data = this.bytes()
    if (!data) return null
    if (!this.pdf) {
      this.pdf = this.open(data)
      this.pdfBytes = data
    }
    return this.pdf
  }

  private work(): void {
    while (!this.disposed && this.running.size < this.maxRunning && this.queue.length > 0) {
      const next = this.next()
      if (this.has(next.index, next.rotation, next.width)) continue
      if (this.near && !this.near.has(next.index)) continue
      const loading = this.document()
      if (!loading) return
      const identity = this.identity
      const edit = this.edits.get(next.index) ?? 0
      const under = { index: next.index, stop: new AbortController() }
      this.running.add(under)
      const signal = under.stop.signal
      loading
        .then(async (pdf) => {
          const marks = edit && this.marksOf ? await this.marksOf(next.index) : null
          if (signal.aborted) throw givenUp('Scrolled away')
          return this.draw(pdf, next.index, next.rotation, next.width, marks, signal)
        })
        .then((url) => {
          const unused = () => forgetPicture(url)
          if (this.disposed || identity !== this.identity) return unused()
          // A larger picture of the same turn made meanwhile is kept.
          if (this.has(next.index, next.rotation, next.width + 1)) return unused()
          const t = this.made.get(next.index)
          // Nor is a picture of later changes replaced by one of earlier ones.
          if (t && (t.edit ?? 0) > edit) return unused()
          if (t) forgetPicture(t.url)
          this.made.set(next.index, { url, rotation: next.rotation, width: next.width, edit })
          this.changed(this.made)
        })
        .catch(async (err: unknown) => {
          if (this.disposed) return
          if ((err as { name?: string } | null)?.name === 'RenderingCancelledException') {
            // Given up for a page scrolled away: asked again on return.
            if (signal.aborted) return
            // Given up for a document being opened: asked again (it waits for that).
            this.queue.unshift(next)
            return
          }
          // The lent document was closed by its owner: the next request asks again.
          const pdf = await loading.catch(() => null)
          if (this.pdf === loading && (!pdf || pdf.loadingTask?.destroyed)) this.pdf = null
          else console.error('Error generating thumbnail:', err)
        })
        .finally(() => {
          this.running.delete(under)
          if (!this.disposed) this.work()
        })
    }
  }

  dispose(): void {
    this.disposed = true
    this.queue = []
    for (const r of this.running) r.stop.abort()
    if (this.restTimer) clearTimeout(this.restTimer)
    this.release()
    for (const t of this.made.values()) forgetPicture(t.url)
  }
}

/** Each page's annotation records as they stand (the lists copied), by page index. */
export function annotationLists(
  pages: readonly PageRecord[],
): Map<number, readonly AnnotationRecord[]> {
  return new Map(pages.map((p) => [p.originalPageIndex, [...p.annotations]] as const))
}

/** The pages whose records differ between two `annotationLists` (an edit replaces its record). */
export function changedAnnotationPages(
  before: Map<number, readonly AnnotationRecord[]>,
  after: Map<number, readonly AnnotationRecord[]>,
): number[] {
  const changed: number[] = []
  for (const [index, now] of after) {
    const was = before.get(index)
    if (!was) continue
    if (was.length !== now.length || was.some((r, i) => r !== now[i])) changed.push(index)
  }
  return changed
}

/**
 * The pages whose annotation records are not what the bytes hold, whose
 * pictures are drawn from the records: a record the bytes' own annotations
 * do not hold (restored from a recovery copy, or saved to a file while the
 * bytes shown stay as they were), an own annotation of the bytes without its
 * record, or, in a document changed since its bytes, any page with records
 * (one may have moved since).
 */
export function pagesDifferingFromBytes(
  pages: readonly Pick<PageRecord, 'originalPageIndex' | 'annotations'>[],
  own: ReadonlyMap<number, readonly { id: string }[]>,
  modified: boolean,
): number[] {
  const out: number[] = []
  for (const page of pages) {
    const records = page.annotations
    const held = own.get(page.originalPageIndex) ?? []
    const ids = new Set(held.map((a) => a.id))
    const recordIds = new Set(records.map((r) => r.id))
    if (
      (modified && records.length > 0) ||
      records.some((r) => !ids.has(r.id)) ||
      held.some((a) => !recordIds.has(a.id))
    )
      out.push(page.originalPageIndex)
  }
  return out
}
