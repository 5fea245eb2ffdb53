/**
 * Waiting for the screen: work that page 1's picture does not need (its text,
 * the other pages' sizes, the thumbnails) waits until that picture is painted.
 */

/** Resolves once the next frame has been painted, or after `limit` ms (a hidden window paints none). */
export function afterNextPaint(limit = 100): Promise<void> {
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
