/**
 * Page thumbnails: small JPEG pictures of pages as the document's bytes hold
 * them, made at most two at a time from a pdf.js document of the sidebar's
 * own. They belong to one byte array (its identity, not its length): new
 * bytes drop them all; a page turned drops only its own. Each is made as many
 * device pixels wide as its entry needs; an entry grown wider (a wider panel,
 * a larger grid cell) asks again and keeps the smaller picture until then.
 */
import { closePdfJs, openPdfJs, type PDFDocumentProxy } from '../../pdfjs'
import { bytesIdentity } from '../../viewer/viewCache'

export const THUMBNAIL_SCALE = 0.3
export const MAX_THUMBNAIL_RENDERS = 2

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

/** Draws a page and encodes it as JPEG; the canvas is released. */
export const drawThumbnail: DrawPage = async (pdf, index, rotation, width) => {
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
    page.cleanup()
  }
}

export class ThumbnailMaker {
  private pdf: Promise<PDFDocumentProxy> | null = null
  private identity: number | null = null
  private queue: Array<{ index: number; rotation: number; width: number }> = []
  private running = 0
  private disposed = false
  readonly made = new Map<number, Thumbnail>()

  constructor(
    private bytes: () => Uint8Array | null,
    private changed: (made: Map<number, Thumbnail>) => void,
    private draw: DrawPage = drawThumbnail,
    private open: (bytes: Uint8Array) => Promise<PDFDocumentProxy> = (b) => openPdfJs(b),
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
    if (dropped) this.changed(new Map(this.made))
  }

  /** Whether the page has a picture of this rotation at least `width` pixels across. */
  has(index: number, rotation: number, width = 0): boolean {
    const t = this.made.get(index)
    return !!t && t.rotation === rotation && t.width >= width
  }

  request(index: number, rotation: number, width = 0): void {
    this.checkBytes()
    if (this.has(index, rotation, width)) return
    const queued = this.queue.find((q) => q.index === index && q.rotation === rotation)
    if (queued) {
      queued.width = Math.max(queued.width, width)
      return
    }
    this.queue.push({ index, rotation, width })
    this.work()
  }

  private reset(): void {
    const old = this.pdf
    this.pdf = null
    this.queue = []
    if (old) void old.then((d) => closePdfJs(d)).catch(() => {})
    if (this.made.size > 0) {
      this.made.clear()
      this.changed(new Map())
    }
  }

  private document(): Promise<PDFDocumentProxy> | null {
    const data = this.bytes()
    if (!data) return null
    this.pdf ??= this.open(data)
    return this.pdf
  }

  private work(): void {
    while (!this.disposed && this.running < MAX_THUMBNAIL_RENDERS && this.queue.length > 0) {
      const next = this.queue.shift()!
      if (this.has(next.index, next.rotation, next.width)) continue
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
          this.changed(new Map(this.made))
        })
        .catch((err: unknown) => {
          if (!this.disposed) console.error('Error generating thumbnail:', err)
        })
        .finally(() => {
          this.running--
          if (!this.disposed) this.work()
        })
    }
  }

  dispose(): void {
    this.disposed = true
    const old = this.pdf
    this.pdf = null
    if (old) void old.then((d) => closePdfJs(d)).catch(() => {})
  }
}
