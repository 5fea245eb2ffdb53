/**
 * Whether the viewer's pages in view still wait for their pictures. Work of
 * less urgency on the same pdf.js worker (the sidebar's thumbnails) waits for
 * them, so that after a jump the page jumped to is drawn first.
 */

/** The longest that other work waits for the pages in view. */
export const LONGEST_WAIT_MS = 1500

let waiting = false
let resolvers: Array<() => void> = []

/** The viewer says whether some page in view has no picture yet. */
export function setPagesInViewWaiting(value: boolean): void {
  waiting = value
  if (value) return
  const list = resolvers
  resolvers = []
  for (const resolve of list) resolve()
}

/** Resolves once the pages in view have their pictures, or after `LONGEST_WAIT_MS` at most. */
export function pagesInViewDrawn(): Promise<void> {
  if (!waiting) return Promise.resolve()
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer)
      resolve()
    }
    const timer = setTimeout(() => {
      resolvers = resolvers.filter((r) => r !== done)
      resolve()
    }, LONGEST_WAIT_MS)
    resolvers.push(done)
  })
}
