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
      record.originalWidgetId = f.id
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

/** The five placing tools and the type and name prefix of the fields they place. */
export const PLACING_TOOLS = {
  'form-text': { fieldType: 'text', prefix: 'field' },
  'form-checkbox': { fieldType: 'checkbox', prefix: 'field' },
  'form-dropdown': { fieldType: 'dropdown', prefix: 'field' },
  'form-radio': { fieldType: 'radio', prefix: 'field' },
  'form-signature': { fieldType: 'signature', prefix: 'signature' },
} as const satisfies Record<string, { fieldType: DesignedType; prefix: string }>

export type PlacingTool = keyof typeof PLACING_TOOLS

/**
 * The prefix, "_" and the smallest whole number from 1 that no designed
 * field and no field of the document already has as its name.
 */
export function uniqueFieldName(prefix: string, pages: readonly PageRecord[]): string {
  const taken = new Set<string>()
  for (const page of pages) {
    for (const a of page.annotations)
      if (a.type === 'formfield' && a.fieldName) taken.add(a.fieldName)
    for (const f of page.formFields) taken.add(f.name)
  }
  for (let n = 1; ; n++) if (!taken.has(`${prefix}_${n}`)) return `${prefix}_${n}`
}

/**
 * What a new field placed with `tool` on the page starts with. Radio buttons
 * placed one after another on a page form one group (the newest radio
 * button's), with the values choice_1, choice_2, …
 */
export function newFieldDefaults(
  tool: PlacingTool,
  pageNumber: number,
  pages: readonly PageRecord[],
): Pick<AnnotationRecord, 'fieldType' | 'fieldName' | 'exportValue'> {
  const { fieldType, prefix } = PLACING_TOOLS[tool]
  if (fieldType !== 'radio') return { fieldType, fieldName: uniqueFieldName(prefix, pages) }
  const radios = (pages.find((p) => p.pageNumber === pageNumber)?.annotations ?? []).filter(
    (a) => a.type === 'formfield' && a.fieldType === 'radio' && a.fieldName,
  )
  const time = (a: AnnotationRecord) => new Date(a.createdAt ?? 0).getTime()
  const newest = [...radios].sort((a, b) => time(b) - time(a))[0]
  const group = newest?.fieldName ?? uniqueFieldName(prefix, pages)
  const members = radios.filter((a) => a.fieldName === group).length
  return { fieldType, fieldName: group, exportValue: `choice_${members + 1}` }
}
