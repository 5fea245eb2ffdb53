/**
 * Designed form fields: taking over a document's own fields for editing, the
 * properties the dialog sends, and where a field's label goes. Plain
 * TypeScript over the records.
 */
import { v4 as uuidv4 } from 'uuid'
import { fieldKey, unionNames } from '../../document/formValues'
import type { AnnotationRecord, FormFieldRecord, PageRecord } from '../../document/records'

export const DESIGN_COLOUR = '#1A73E8'
export type DesignedType = 'text' | 'checkbox' | 'dropdown' | 'radio' | 'signature'

export interface FieldProps {
  fieldName: string
  fieldLabel?: string
  tabIndex?: number
  multiline?: boolean
  maxLength?: number
  fieldFormat?: 'none' | 'number' | 'date'
  fieldOptions?: string[]
  exportValue?: string
  required?: boolean
  readOnly?: boolean
}

/** A decimal integer from the leading digits of the trimmed text; undefined when none or negative. */
export function wholeNumber(text: string): number | undefined {
  const n = parseInt(text.trim(), 10)
  return Number.isFinite(n) && n >= 0 ? n : undefined
}

export function optionLines(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter(Boolean)
}

/** Where a new label of a field goes (from the field before the change). */
export function labelPlacement(field: AnnotationRecord): { x: number; y: number } {
  if (field.fieldType === 'checkbox')
    return {
      x: field.x + Math.min(field.width, field.height) + 6,
      y: field.y + field.height / 2 - 7,
    }
  return { x: field.x, y: Math.max(0, field.y - 16) }
}

export function newLabel(field: AnnotationRecord, text: string): AnnotationRecord {
  const now = new Date()
  return {
    id: `label-${field.id}`,
    type: 'text',
    pageNumber: field.pageNumber,
    ...labelPlacement(field),
    width: Math.max(60, field.width),
    height: 16,
    color: '#1A1A1A',
    opacity: 1,
    fontSize: 10,
    fontFamily: 'Helvetica',
    content: text,
    createdAt: now,
    updatedAt: now,
  } as AnnotationRecord
}

export interface PageTakeOver {
  pageNumber: number
  designed: AnnotationRecord[]
  keep: FormFieldRecord[]
  designerFields: string[]
}

/** The designed fields that replace a page's text, checkbox, dropdown and radio fields. */
export function takeOverPage(page: PageRecord): PageTakeOver {
  const designed: AnnotationRecord[] = []
  const keep: FormFieldRecord[] = []
  const names: string[] = []
  const now = new Date()
  for (const f of page.formFields) {
    const type = f.type === 'multiline' ? 'text' : f.type
    if (!['text', 'checkbox', 'dropdown', 'radio'].includes(type)) {
      keep.push(f)
      continue
    }
    const key = fieldKey(f)
    const record: AnnotationRecord = {
      id: uuidv4(),
      type: 'formfield',
      pageNumber: page.pageNumber,
      x: f.x,
      y: f.y,
      width: f.width,
      height: f.height,
      color: DESIGN_COLOUR,
      opacity: 1,
      fieldType: type as DesignedType,
      fieldName: key || 'field',
      createdAt: now,
      updatedAt: now,
    } as AnnotationRecord
    if (key) {
      record.originalFieldName = key
      names.push(key)
    }
    if (f.type === 'multiline') record.multiline = true
    if (type === 'dropdown') record.fieldOptions = [...(f.options ?? [])]
    if (type === 'radio') record.exportValue = f.exportValues?.[0]
    if (type === 'checkbox' || type === 'radio') record.fieldChecked = f.value === true
    else record.fieldValue = typeof f.value === 'string' ? f.value : ''
    if (f.required) record.required = true
    if (f.readOnly) record.readOnly = true
    if (f.maxLength && f.maxLength > 0) record.maxLength = f.maxLength
    designed.push(record)
  }
  return {
    pageNumber: page.pageNumber,
    designed,
    keep,
    designerFields: unionNames(page.designerFields ?? [], names),
  }
}
