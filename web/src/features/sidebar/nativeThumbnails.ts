/**
 * Thumbnails drawn by the back end (pdftoppm, outside the window's process
 * and thread) from the document's bytes as they are: the document is taken
 * into the back end once per byte array (by the back end's own name for it
 * where it has just sent it), then the pages asked for within a few
 * milliseconds go in a few requests of consecutive asks (those in view
 * first, as the sidebar orders them), each drawn by a few programs at once.
 * A page scrolled away before its request is sent is dropped; a request all
 * of whose pages were scrolled away is cancelled (its programs killed).
 *
 * Whatever the back end cannot do (no back end, a file it cannot read, a
 * page it did not draw) fails that page's drawing with an ordinary error,
 * upon which the caller draws it with pdf.js; after a request that failed
 * as a whole, these bytes are drawn with pdf.js only.
 */
import * as commands from '../../ipc/commands'
import { isIpcAvailable } from '../../ipc'

/** The most pages one request asks for. */
export const BATCH_PAGES = 24
/** The most a request asks for while none is under way: the pages in view come back first. */
export const FIRST_BATCH_PAGES = 4
/** How long the asks are gathered before a request goes (ms): each request costs a program's start. */
export const GATHER_MS = 12
/** Requests under way at once (the back end bounds its programs itself). */
export const BATCHES_IN_FLIGHT = 2
/** Widths the back end draws (others go to pdf.js). */
export const MIN_WIDTH = 8
export const MAX_WIDTH = 2048

export type ThumbnailIpc = Pick<
  typeof commands,
  'openThumbnails' | 'drawThumbnails' | 'closeThumbnails' | 'cancelExternalWork'
>

const givenUp = (why: string) =>
  Object.assign(new Error(why), { name: 'RenderingCancelledException' })

function isGone(error: unknown): boolean {
  return (
    !!error &&
    typeof error === 'object' &&
    typeof (error as Record<string, unknown>).$thumbnailsGone === 'string'
  )
}

/** A picture's address for an image element (revoked with `forgetPicture`). */
export function pictureUrl(bytes: Uint8Array): string {
  return URL.createObjectURL(new Blob([bytes as BlobPart], { type: 'image/jpeg' }))
}

export function forgetPicture(url: string): void {
  if (url.startsWith('blob:')) URL.revokeObjectURL(url)
}

interface Wanted {
  index: number
  width: number
  signal?: AbortSignal
  resolve(url: string): void
  reject(error: unknown): void
  settled?: boolean
}

export class NativeThumbnails {
  private key: object | null = null
  private source: Promise<string> | null = null
  private broken = false
  private pending: Wanted[] = []
  private inFlight = 0
  private flushing = false
  private disposed = false

  constructor(
    /** The document as it is sent: its bytes (named by the back end where it holds them). */
    private documentOf: () => Promise<commands.DocumentArg>,
    private ipc: ThumbnailIpc = commands,
    private picture: (bytes: Uint8Array) => string = pictureUrl,
  ) {}

  /** Whether pages of these bytes (`key`: their identity) are drawn here, `width` pixels across. */
  usable(key: object | null, width: number): boolean {
    if (this.disposed || !key || width < MIN_WIDTH || width > MAX_WIDTH) return false
    if (this.ipc === commands && !isIpcAvailable()) return false
    this.follow(key)
    return !this.broken
  }

  /** The picture of page `index` of the bytes `key`; given up once `signal` is aborted. */
  draw(key: object, index: number, width: number, signal?: AbortSignal): Promise<string> {
    this.follow(key)
    if (this.broken) return Promise.reject(new Error('Not drawn by the back end'))
    if (signal?.aborted) return Promise.reject(givenUp('Scrolled away'))
    return new Promise<string>((resolve, reject) => {
      const wanted: Wanted = { index, width, signal, resolve, reject }
      signal?.addEventListener('abort', () => {
        const at = this.pending.indexOf(wanted)
        if (at >= 0) this.pending.splice(at, 1)
        settle(wanted, () => reject(givenUp('Scrolled away')))
      })
      this.pending.push(wanted)
      // The document goes to the back end while the asks are gathered.
      void this.open().catch(() => {})
      this.schedule()
    })
  }

  dispose(): void {
    this.disposed = true
    this.drop()
  }

  /** New bytes: the source of the earlier ones goes. */
  private follow(key: object): void {
    if (key === this.key) return
    this.drop()
    this.key = key
    this.broken = false
  }

  private drop(): void {
    const old = this.source
    this.source = null
    this.key = null
    for (const w of this.pending.splice(0)) settle(w, () => w.reject(givenUp('Bytes replaced')))
    if (old) void old.then((name) => this.ipc.closeThumbnails(name)).catch(() => {})
  }

  private open(): Promise<string> {
    this.source ??= this.documentOf()
      .then((doc) => this.ipc.openThumbnails(doc))
      .then((r) => r.source)
    return this.source
  }

  /** Requests go once the asks of the next few milliseconds are in (in the order asked). */
  private schedule(): void {
    if (this.flushing) return
    this.flushing = true
    setTimeout(
      () => {
        this.flushing = false
        this.send()
      },
      this.pending.length >= BATCH_PAGES ? 0 : GATHER_MS,
    )
  }

  private send(): void {
    while (!this.disposed && this.inFlight < BATCHES_IN_FLIGHT && this.pending.length > 0) {
      const width = this.pending[0].width
      const most = this.inFlight === 0 ? FIRST_BATCH_PAGES : BATCH_PAGES
      const batch: Wanted[] = []
      this.pending = this.pending.filter((w) => {
        if (batch.length >= most || w.width !== width) return true
        batch.push(w)
        return false
      })
      this.inFlight++
      void this.request(this.key, batch, width).finally(() => {
        this.inFlight--
        this.send()
      })
    }
  }

  private async request(key: object | null, batch: Wanted[], width: number): Promise<void> {
    const workId = commands.newWorkId()
    // A request all of whose pages were scrolled away is stopped.
    const stop = () => {
      if (batch.every((w) => w.signal?.aborted))
        void this.ipc.cancelExternalWork(workId).catch(() => {})
    }
    for (const w of batch) w.signal?.addEventListener('abort', stop)
    const pages = batch.map((w) => w.index)
    try {
      let drawn: commands.DrawnThumbnail[]
      try {
        drawn = await this.ipc.drawThumbnails(await this.open(), pages, width, workId)
      } catch (err) {
        if (!isGone(err) || key !== this.key) throw err
        // The back end let the source go: taken in again, once.
        this.source = null
        drawn = await this.ipc.drawThumbnails(await this.open(), pages, width, workId)
      }
      const byPage = new Map(drawn.map((d) => [d.page, d]))
      for (const w of batch) {
        const d = byPage.get(w.index)
        if (d?.picture) {
          const picture = d.picture
          settle(w, () => w.resolve(this.picture(picture)))
        } else settle(w, () => w.reject(new Error(d?.error ?? 'Not drawn by the back end')))
      }
    } catch (err) {
      const cancelled = err === commands.WORK_CANCELLED
      // Anything else: these bytes are drawn by pdf.js from now on.
      if (!cancelled && key === this.key) this.broken = true
      if (!cancelled) console.warn('Thumbnails: not drawn by the back end:', err)
      for (const w of batch)
        settle(w, () =>
          w.reject(
            cancelled || w.signal?.aborted ? givenUp('Scrolled away') : new Error(String(err)),
          ),
        )
    } finally {
      for (const w of batch) w.signal?.removeEventListener('abort', stop)
    }
  }
}

function settle(w: Wanted, then: () => void): void {
  if (w.settled) return
  w.settled = true
  then()
}
