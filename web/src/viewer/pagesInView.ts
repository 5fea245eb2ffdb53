/**
 * Whether the viewer's pages in view still wait for their pictures, and
 * whether a document is being opened. Work of less urgency on the same pdf.js
 * worker (the sidebar's thumbnails) waits for them, so that after a jump the
 * page jumped to is drawn first; and the pictures being drawn for a document
 * already open (pages beside the one in view, thumbnails) are given up when
 * another opens: a picture of a page of photographs keeps the worker half a
 * second, and the new document's parse waited behind two seconds of them.
 */

/** The longest that other work waits for the pages in view. */
export const LONGEST_WAIT_MS = 1500

let waiting = false
let openings = 0
/** Work waiting, each with what it waits for. */
let waiters: Array<{ ready: () => boolean; wake: () => void }> = []

const nothingWaits = () => !waiting && openings === 0
const noOpening = () => openings === 0

/** Resolves once `ready` holds (see `wake`), or after `LONGEST_WAIT_MS` at most. */
function waitUntil(ready: () => boolean): Promise<void> {
  if (ready()) return Promise.resolve()
  return new Promise((resolve) => {
    const entry = {
      ready,
      wake: () => {
        clearTimeout(timer)
        resolve()
      },
    }
    const timer = setTimeout(() => {
      waiters = waiters.filter((w) => w !== entry)
      resolve()
    }, LONGEST_WAIT_MS)
    waiters.push(entry)
  })
}

function wake(): void {
  const list = waiters
  waiters = []
  for (const w of list) {
    if (w.ready()) w.wake()
    else waiters.push(w)
  }
}

/** The viewer says whether some page in view has no picture yet. */
export function setPagesInViewWaiting(value: boolean): void {
  waiting = value
  wake()
}

/** Resolves once the pages in view have their pictures and no document opens, or after `LONGEST_WAIT_MS` at most. */
export function pagesInViewDrawn(): Promise<void> {
  return waitUntil(nothingWaits)
}

/** Resolves once no document is being opened, or after `LONGEST_WAIT_MS` at most. */
export function openingsDone(): Promise<void> {
  return waitUntil(noOpening)
}

const givers = new Set<() => void>()

/**
 * A document is being opened until the function answered is called: the
 * pictures under way for the documents already open are given up (see
 * `giveUpForOpening`) and other work waits (`pagesInViewDrawn`).
 */
export function noteDocumentOpening(): () => void {
  openings++
  for (const give of [...givers]) give()
  let ended = false
  return () => {
    if (ended) return
    ended = true
    openings--
    wake()
  }
}

/** Whether a document is being opened. */
export function documentOpening(): boolean {
  return openings > 0
}

/**
 * Runs `giveUp` if a document starts opening before the answered function is
 * called (the work is done or gone).
 */
export function giveUpForOpening(giveUp: () => void): () => void {
  givers.add(giveUp)
  return () => givers.delete(giveUp)
}
