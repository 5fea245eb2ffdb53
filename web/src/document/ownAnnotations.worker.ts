/** The worker that reads a file's own annotations (ownAnnotations.ts) off the window's thread. */
import { serveAside } from './asideWorker'
import { readOwnAnnotations } from './ownAnnotations'

serveAside(readOwnAnnotations)
