/**
 * Text form values kept on the page records and not yet in the document's
 * bytes (those autofill writes; saving puts them into the file), shown in
 * the page pictures at once: pdf.js draws a text field from its annotation
 * storage when that holds a value, as it does when printing a filled form.
 * Plain TypeScript; the viewer keeps one `TypedValues` per pdf.js document.
 */
import type { PageRecord } from '../document/records'

/** The text value of each text field on the records, by the field's full name. */
export function typedTextValues(pages: readonly PageRecord[]): Map<string, string> {
  const values = new Map<string, string>()
  for (const page of pages)
    for (const field of page.formFields)
      if (field.type === 'text' && typeof field.value === 'string' && field.name)
        values.set(field.name, field.value)
  return values
}

/** A text that changes exactly when the values do (a page drawn for other values is drawn again). */
export function typedValuesKey(values: ReadonlyMap<string, string>): string {
  return JSON.stringify([...values].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)))
}

/** The part of pdf.js's annotation storage used here. */
export interface ValueStorage {
  setValue(id: string, value: { value: string }): void
  remove(id: string): void
}

interface Widget {
  id?: unknown
  fieldType?: unknown
  fieldName?: unknown
}

/** What one pdf.js document's storage holds from here: widget ids whose value was set. */
export interface TypedValues {
  ids: Set<string>
}

/**
 * Puts the values into the storage for the text widgets of one page, and
 * takes out those set before whose field no longer has a value. True when the
 * page has a widget with a value (the page is then drawn from the storage).
 */
export function putTypedValues(
  widgets: readonly Widget[],
  values: ReadonlyMap<string, string>,
  storage: ValueStorage,
  held: TypedValues,
): boolean {
  let any = false
  for (const w of widgets) {
    if (w.fieldType !== 'Tx' || typeof w.id !== 'string' || typeof w.fieldName !== 'string')
      continue
    const value = values.get(w.fieldName)
    if (value !== undefined) {
      storage.setValue(w.id, { value })
      held.ids.add(w.id)
      any = true
    } else if (held.ids.delete(w.id)) storage.remove(w.id)
  }
  return any
}
