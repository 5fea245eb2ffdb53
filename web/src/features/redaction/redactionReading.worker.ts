/** The worker that reads a document's objects for Find and Redact (redactionReading.ts) off the window's thread. */
import { serveAside } from '../../document/asideWorker'
import { readForRedaction } from './redactionReading'

// The copy without edges moves back to the window rather than being copied.
serveAside(readForRedaction, (reading) =>
  reading.read.buffer instanceof ArrayBuffer ? [reading.read.buffer] : [],
)
