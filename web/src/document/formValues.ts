/**
 * Naming, reading and setting the values of the document's own form fields
 * across their widgets and pages, carrying typed values across an undo, and
 * leaving out the fields the form designer has taken over. Stateless.
 */
import type { AnnotationRecord, DocumentRecord, FormFieldRecord, PageRecord } from './records'

/** The name that identifies a field across its widgets: a radio button's group, else its name. */
export function fieldKey(field: FormFieldRecord): string {
  return (field.type === 'radio' ? field.radioGroup : field.name) ?? ''
}

export const FORM_ITEM_PREFIX = 'form:'

/** The office live-sharing item of a field key. */
export function formItemId(key: string): string {
  return FORM_ITEM_PREFIX + key
}

export function isFormItemId(id: string): boolean {
  return id.startsWith(FORM_ITEM_PREFIX)
}

/** A radio button's on-value: its first export value, else its id. */
export function radioOnValue(field: FormFieldRecord): string {
  return field.exportValues?.[0] ?? field.id
}

/**
 * The value the field with this key holds: the on-value of the radio button
 * that is on, an empty text for a group with none on, the first field's value
 * for other types; nothing when no field has the key.
 */
export function readFieldValue(
  document: DocumentRecord,
  key: string,
): string | boolean | undefined {
  let answer: string | boolean | undefined
  for (const page of document.pages)
    for (const field of page.formFields) {
      if (fieldKey(field) !== key) continue
      if (field.type === 'radio') {
        if (field.value === true) return radioOnValue(field)
        answer ??= ''
      } else if (answer === undefined) return field.value
    }
  return answer
}

/**
 * Sets the value on every field of the list with this key: a radio button is
 * on exactly when the value is a non-empty text equal to its on-value; other
 * fields take a text or a boolean. True when at least one field was set.
 */
export function setFieldValueByKey(
  fields: FormFieldRecord[],
  key: string,
  value: unknown,
): boolean {
  let set = false
  for (const field of fields) {
    if (fieldKey(field) !== key) continue
    if (field.type === 'radio') {
      field.value = typeof value === 'string' && value !== '' && value === radioOnValue(field)
      set = true
    } else if (typeof value === 'string' || typeof value === 'boolean') {
      field.value = value
      set = true
    }
  }
  return set
}

function carryIdentity(field: FormFieldRecord): string {
  return field.type === 'radio'
    ? `${field.radioGroup ?? ''}\u0000${field.exportValues?.[0] ?? field.id}`
    : field.name
}

/**
 * Copies the current field values onto the fields of a page list about to
 * replace them: each widget's by its identity (and name); a widget the other list
 * lacks by its field's name (a radio button's by its group and on-value),
 * only where that name belongs to one field, so that two fields of one name
 * keep their own values.
 */
export function carryFormValues(current: readonly PageRecord[], next: readonly PageRecord[]): void {
  const byId = new Map<string, { name: string; value: string | boolean }>()
  const byName = new Map<string, string | boolean>()
  const fieldsOfName = new Map<string, Set<string>>()
  for (const page of current)
    for (const field of page.formFields) {
      byId.set(field.id, { name: field.name, value: field.value })
      if (!field.name) continue
      const id = carryIdentity(field)
      byName.set(id, field.value)
      const owners = fieldsOfName.get(id) ?? new Set<string>()
      owners.add(field.type === 'radio' ? field.id : (field.fieldId ?? field.id))
      fieldsOfName.set(id, owners)
    }
  if (byId.size === 0) return
  for (const page of next)
    for (const field of page.formFields) {
      const same = byId.get(field.id)
      if (same && same.name === field.name) {
        field.value = same.value
        continue
      }
      const id = carryIdentity(field)
      if (byName.has(id) && (fieldsOfName.get(id)?.size ?? 0) <= 1) field.value = byName.get(id)!
    }
}

/** The fields whose name the designer has not taken over (the list itself when none). */
export function withoutDesignerFields(
  fields: FormFieldRecord[],
  designerNames: readonly string[] | undefined,
): FormFieldRecord[] {
  if (!designerNames?.length) return fields
  const names = new Set(designerNames)
  return fields.filter((f) => !names.has(f.name))
}

/** The designer-owned names that no designed field of the page claims any more. */
export function releasedDesignerFields(
  designerNames: readonly string[] | undefined,
  annotations: readonly AnnotationRecord[],
): string[] {
  if (!designerNames?.length) return []
  const claimed = new Set(
    annotations
      .filter((a) => a.type === 'formfield' && a.originalFieldName)
      .map((a) => a.originalFieldName!),
  )
  return designerNames.filter((name) => !claimed.has(name))
}

/** Both lists in order, without repeats. */
export function unionNames(a: readonly string[], b: readonly string[]): string[] {
  return [...new Set([...a, ...b])]
}
