/**
 * Page thumbnails: small JPEG pictures of pages as the document's bytes hold
 * them, made at most two at a time from the pdf.js document the viewer shows
 * (lent, never closed here). They belong to one byte array (its identity, not
 * its length): new bytes drop them all; a page turned drops only its own. Each
 * is made as many device pixels wide as its entry needs; an entry grown wider
 * (a wider panel, a larger grid cell) asks again and keeps the smaller picture
 * until then. Only the pages near the sidebar's view are asked for; the
 * pictures of pages further away are kept for a few pages at most and made
 * again on return.
 */
import { shallowReactive } from 'vue'
import { shownPdfJs, stopAwaitingPdfJs, type PDFDocumentProxy } from '../../pdfjs'
import { bytesIdentity } from '../../viewer/viewCache'
import { pagesInViewDrawn } from '../../viewer/pagesInView'

export const THUMBNAIL_SCALE = 0.3
export const MAX_THUMBNAIL_RENDERS = 2
/** Pictures kept for pages away from the sidebar's view. */
export const KEPT_AWAY = 40

export interface Thumbnail {
  url: string
  rotation: number
  /** Device pixels across. */
  width: number
}

/** Draws page `index` turned by `rotation`, `width` device pixels across (0: the thumbnail scale). */
export type DrawPage = (
  pdf: PDFDocumentProxy,
  index: number,
  rotation: number,
  width: number,
) => Promise<string>

/** The scale that makes a page of this width (at scale 1) `width` pixels across. */
export function scaleForWidth(pageWidth: number, width: number): number {
  return width > 0 && pageWidth > 0 ? width / pageWidth : THUMBNAIL_SCALE
}

/** Draws a page and encodes it as JPEG; the canvas is released (the page stays the viewer's). */
export const drawThumbnail: DrawPage = async (pdf, index, rotation, width) => {
  // The viewer's pages in view go first on the shared worker.
  await pagesInViewDrawn()
  const page = await pdf.getPage(index + 1)
  const natural = page.getViewport({ scale: 1, rotation })
  const viewport = page.getViewport({ scale: scaleForWidth(natural.width, width), rotation })
  const canvas = document.createElement('canvas')
  canvas.width = Math.max(1, Math.round(viewport.width))
  canvas.height = Math.max(1, Math.round(viewport.height))
  try {
    const ctx = canvas.getContext('2d')!
    ctx.fillStyle = '#fff'
    ctx.fillRect(0, 0, canvas.width, canvas.height)
    await page.render({ canvas, viewport }).promise
    return canvas.toDataURL('image/jpeg', 0.7)
  } finally {
    canvas.width = 0
    canvas.height = 0
    // What pdf.js keeps for drawing the page goes too (not while the viewer draws it).
    page.cleanup()
  }
}

export class ThumbnailMaker {
  private pdf: Promise<PDFDocumentProxy> | null = null
  private pdfBytes: object | null = null
  private identity: number | null = null
  private queue: Array<{ index: number; rotation: number; width: number }> = []
  private running = 0
  private disposed = false
  /** When each page was last near the view (pages away from it go first). */
  private seen = new Map<number, number>()
  private clock = 0
  private near: Set<number> | null = null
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
        this.made.delete(index)
        dropped = true
      }
    if (dropped) this.changed(this.made)
  }

  /**
   * The pages near the sidebar's view now: requests for other pages are
   * dropped, and the pictures of pages away from it beyond the few kept.
   */
  setNear(indices: Iterable<number>): void {
    const near = new Set(indices)
    this.near = near
    const tick = ++this.clock
    for (const index of near) this.seen.set(index, tick)
    this.queue = this.queue.filter((q) => near.has(q.index))
    const away = [...this.made.keys()].filter((index) => !near.has(index))
    if (away.length <= this.keptAway) return
    away.sort((a, b) => (this.seen.get(a) ?? 0) - (this.seen.get(b) ?? 0))
    for (const index of away.slice(0, away.length - this.keptAway)) {
      this.made.delete(index)
      this.seen.delete(index)
    }
    this.changed(this.made)
  }

  /** Whether the page has a picture of this rotation at least `width` pixels across. */
  has(index: number, rotation: number, width = 0): boolean {
    const t = this.made.get(index)
    return !!t && t.rotation === rotation && t.width >= width
  }

  request(index: number, rotation: number, width = 0): void {
    this.checkBytes()
    this.seen.set(index, ++this.clock)
    if (this.has(index, rotation, width)) return
    const queued = this.queue.find((q) => q.index === index && q.rotation === rotation)
    if (queued) {
      queued.width = Math.max(queued.width, width)
      return
    }
    this.queue.push({ index, rotation, width })
    this.work()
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
    if (this.made.size > 0) {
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
    while (!this.disposed && this.running < MAX_THUMBNAIL_RENDERS && this.queue.length > 0) {
      const next = this.queue.shift()!
      if (this.has(next.index, next.rotation, next.width)) continue
      if (this.near && !this.near.has(next.index)) continue
      const loading = this.document()
      if (!loading) return
      const identity = this.identity
      this.running++
      loading
        .then((pdf) => this.draw(pdf, next.index, next.rotation, next.width))
        .then((url) => {
          if (this.disposed || identity !== this.identity) return
          // A larger picture of the same turn made meanwhile is kept.
          if (this.has(next.index, next.rotation, next.width + 1)) return
          this.made.set(next.index, { url, rotation: next.rotation, width: next.width })
          this.changed(this.made)
        })
        .catch(async (err: unknown) => {
          if (this.disposed) return
          // The lent document was closed by its owner: the next request asks again.
          const pdf = await loading.catch(() => null)
          if (this.pdf === loading && (!pdf || pdf.loadingTask?.destroyed)) this.pdf = null
          else console.error('Error generating thumbnail:', err)
        })
        .finally(() => {
          this.running--
          if (!this.disposed) this.work()
        })
    }
  }

  dispose(): void {
    this.disposed = true
    this.queue = []
    this.release()
  }
}
