/**
 * Closing a document whose bytes are still arriving (opened in parts): its
 * read stops, so that nothing more crosses for a document no one sees. What
 * waits for the bytes fails with `ReadingStopped`, which the opening does not
 * report: the user closed the document.
 */
import { arrivalOf } from '../../document/arriving'

/** Stops the read of a closing record's bytes, if they are still arriving. */
export function stopReadingClosed(doc: object | undefined): void {
  if (doc) arrivalOf(doc)?.stop()
}
