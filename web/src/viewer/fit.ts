/**
 * When a fit mode recomputes the zoom, and for which page. Bursts of causes
 * collapse into one computation in the next animation frame.
 *
 * The zoom is fitted to an anchor page: the current page when the user chose
 * the fit mode, went to a page (page box, sidebar, outline, search), resized
 * the window or changed the layout. Scrolling does not move the anchor: a new
 * zoom moves the pages under a scroll position that stays in pixels, which
 * can make another page current; fitting that one would move the pages again,
 * and with pages of different sizes the zoom would swing between them for
 * ever.
 */

export type RefitCause =
  | 'resize'
  | 'fit-mode'
  | 'spread'
  | 'page-navigated'
  | 'page-scrolled'
  | 'pages'
  | 'rotation'
  | 'viewports'

export class FitScheduler {
  private frame: number | null = null
  private anchor: number | null = null

  constructor(
    private readonly run: (anchorPage: number) => void,
    private readonly schedule: (cb: () => void) => number = (cb) => requestAnimationFrame(cb),
    private readonly cancel: (id: number) => void = (id) => cancelAnimationFrame(id),
  ) {}

  /** Asks for a refit; answers whether one was scheduled. */
  request(cause: RefitCause, currentPage: number): boolean {
    if (cause === 'page-scrolled') return false
    // New page sizes at the same layout keep the page the fit was made for.
    if (cause !== 'viewports' || this.anchor === null) this.anchor = currentPage
    if (this.frame !== null) this.cancel(this.frame)
    this.frame = this.schedule(() => {
      this.frame = null
      this.run(this.anchor ?? currentPage)
    })
    return true
  }

  dispose(): void {
    if (this.frame !== null) this.cancel(this.frame)
    this.frame = null
  }
}
