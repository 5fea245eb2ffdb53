/**
 * Waiting for the screen: work that page 1's picture does not need (its text,
 * the other pages' sizes, the thumbnails) waits until that picture is painted.
 */

/**
 * How long a wait for a frame lasts at most: a hidden page paints none, so it
 * waits 100 ms; a shown one waits for the frame, which a new window on a
 * loaded machine or a software renderer may take most of a second to paint.
 */
export function paintLimit(): number {
  return typeof document !== 'undefined' && document.visibilityState === 'hidden' ? 100 : 2000
}

/** Resolves once the next frame has been painted, or after `limit` ms (see `paintLimit`). */
export function afterNextPaint(limit = paintLimit()): Promise<void> {
  return new Promise((resolve) => {
    let done = false
    const finish = () => {
      if (done) return
      done = true
      clearTimeout(timer)
      resolve()
    }
    const timer = setTimeout(finish, limit)
    // A frame's callbacks run before it is painted; a task queued from them runs after.
    if (typeof requestAnimationFrame === 'function')
      requestAnimationFrame(() => setTimeout(finish, 0))
  })
}
