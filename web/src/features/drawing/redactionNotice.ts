/**
 * Redaction marks only cover content on screen until they are applied. The
 * first mark a user draws on a document brings a short notice saying so; later
 * marks on the same document do not.
 */
export function createRedactionNotice(show: () => void) {
  const told = new Set<string>()
  return {
    /** Call after a redaction mark was added to the document `documentId`. */
    markAdded(documentId: string): void {
      if (told.has(documentId)) return
      told.add(documentId)
      show()
    },
    /** A closed document's id may come back for another file. */
    forget(documentId: string): void {
      told.delete(documentId)
    },
  }
}
