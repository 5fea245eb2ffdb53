/** The worker that reads a file's own annotations (ownAnnotations.ts) off the window's thread. */
import { readOwnAnnotations } from './ownAnnotations'

self.onmessage = (event: MessageEvent<{ id: number; bytes: Uint8Array }>) => {
  const { id, bytes } = event.data
  readOwnAnnotations(bytes).then(
    (own) => self.postMessage({ id, own: [...own] }),
    (err: unknown) =>
      self.postMessage({ id, error: err instanceof Error ? err.message : String(err) }),
  )
}
