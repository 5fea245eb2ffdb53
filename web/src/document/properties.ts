/**
 * The document properties record as the properties dialog shows it, and how
 * it shows dates. No PDF library here: the dialog imports only this.
 */

export interface DocumentMetadata {
  title: string
  author: string
  subject: string
  creator: string
  producer: string
  /** ISO 8601 in UTC with milliseconds, or empty. */
  creationDate: string
  modificationDate: string
  /** The user's own keywords (never the stored annotations). */
  keywords: string
  /** The other text entries of the document information (its own keys), in file order. */
  custom?: Array<{ key: string; value: string }>
}

export const EMPTY_METADATA: Readonly<DocumentMetadata> = Object.freeze({
  title: '',
  author: '',
  subject: '',
  creator: '',
  producer: '',
  creationDate: '',
  modificationDate: '',
  keywords: '',
})

/** A stored date in the locale's date and time form, or nothing when there is none. */
export function formatMetadataDate(iso: string, locale?: string): string | undefined {
  if (!iso) return undefined
  const date = new Date(iso)
  if (Number.isNaN(date.getTime())) return undefined
  try {
    return date.toLocaleString(locale)
  } catch {
    return date.toLocaleString()
  }
}
