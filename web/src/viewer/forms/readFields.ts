/**
 * Reading a page's fillable fields from the renderer's widget annotations:
 * their place on the page as shown, their type, options, value and scripts.
 * The scripts are kept as text; nothing here runs them. Plain TypeScript.
 */
import { v4 as uuidv4 } from 'uuid'
import type { FormFieldRecord, FormFieldType } from '../../document/records'
import { calculationDependencies } from './calculations'

/** The renderer's widget data, as far as it is read here. */
export interface WidgetData {
  id?: string
  subtype?: string
  fieldType?: string
  fieldName?: string
  fieldValue?: unknown
  defaultFieldValue?: unknown
  rect?: number[]
  multiLine?: boolean
  comb?: boolean
  maxLen?: number
  required?: boolean
  readOnly?: boolean
  combo?: boolean
  multiSelect?: boolean
  checkBox?: boolean
  radioButton?: boolean
  pushButton?: boolean
  exportValue?: unknown
  buttonValue?: unknown
  options?: Array<{ exportValue?: unknown; displayValue?: unknown }>
  backgroundColor?: ArrayLike<number> | null
  borderColor?: ArrayLike<number> | null
  actions?: Map<string, unknown> | Record<string, unknown> | null
  annotationFlags?: number
}

/** Annotation flags that keep a widget off the screen: Hidden, and NoView (print-only widgets too). */
const HIDDEN_FLAG = 2
const NO_VIEW_FLAG = 32

/** The part of the renderer's viewport used: page space to the viewport's pixels. */
export interface PointConverter {
  convertToViewportPoint(x: number, y: number): number[] | [number, number]
}

/** The widget types whose appearance the fields layer replaces with a live input. */
export const INPUT_TYPES: ReadonlySet<FormFieldType> = new Set([
  'text',
  'multiline',
  'checkbox',
  'radio',
  'dropdown',
  'listbox',
])

function cssColour(colour: ArrayLike<number> | null | undefined): string | undefined {
  if (!colour || colour.length < 3) return undefined
  const c = (i: number) => Math.max(0, Math.min(255, Math.round(Number(colour[i]) || 0)))
  return `rgb(${c(0)}, ${c(1)}, ${c(2)})`
}

function typeOf(w: WidgetData): FormFieldType {
  switch (w.fieldType) {
    case 'Tx':
      return w.multiLine ? 'multiline' : 'text'
    case 'Btn':
      return w.checkBox ? 'checkbox' : w.radioButton ? 'radio' : 'button'
    case 'Ch':
      return w.combo ? 'dropdown' : 'listbox'
    case 'Sig':
      return 'signature'
    default:
      return 'text'
  }
}

const text = (v: unknown): string => (v === undefined || v === null ? '' : String(v))

/** A widget's scripts for one event (a list of texts joined by line breaks). */
function actionScript(actions: WidgetData['actions'], event: string): string | undefined {
  if (!actions) return undefined
  const raw = actions instanceof Map ? actions.get(event) : actions[event]
  if (raw === undefined || raw === null) return undefined
  const script = Array.isArray(raw) ? raw.map(text).join('\n') : text(raw)
  return script || undefined
}

/** The value a widget shows when the page record holds none for it. */
function widgetValue(w: WidgetData, type: FormFieldType, exportValue: string | undefined) {
  const v = w.fieldValue
  if (type === 'checkbox') return (exportValue !== undefined && v === exportValue) || v === 'Yes'
  if (type === 'radio') return exportValue !== undefined && exportValue !== '' && v === exportValue
  if (type === 'listbox')
    return (Array.isArray(v) ? v : v === undefined || v === null ? [] : [v]).map(text).join('\n')
  if (Array.isArray(v)) return v.length ? text(v[0]) : ''
  return text(v)
}

/**
 * The fields of one page: each widget with a field type, in the page's order,
 * with its rectangle in page units of the page as shown. A field the record
 * already holds (same id, or same name for a type other than radio) keeps the
 * record's value, so what was typed survives drawing the page again.
 */
export function readPageFields(
  annotations: readonly unknown[],
  viewport: PointConverter,
  zoom: number,
  pageIndex: number,
  held: readonly FormFieldRecord[] = [],
  fieldOf: ReadonlyMap<string, string> = new Map(),
  states?: ReadonlyMap<string, boolean>,
): FormFieldRecord[] {
  const byId = new Map(held.map((f) => [f.id, f]))
  const byName = new Map<string, FormFieldRecord>()
  for (const f of held)
    if (f.type !== 'radio' && f.name && !byName.has(f.name)) byName.set(f.name, f)
  const out: FormFieldRecord[] = []
  for (const raw of annotations as WidgetData[]) {
    if (raw.subtype !== 'Widget' || !raw.fieldType || !Array.isArray(raw.rect)) continue
    const [x1, y1] = viewport.convertToViewportPoint(raw.rect[0], raw.rect[1])
    const [x2, y2] = viewport.convertToViewportPoint(raw.rect[2], raw.rect[3])
    const type = typeOf(raw)
    const name = text(raw.fieldName)
    const field: FormFieldRecord = {
      id: raw.id ? String(raw.id) : uuidv4(),
      type,
      name,
      pageNumber: pageIndex,
      x: Math.min(x1, x2) / zoom,
      y: Math.min(y1, y2) / zoom,
      width: Math.abs(x2 - x1) / zoom,
      height: Math.abs(y2 - y1) / zoom,
      value: '',
      defaultValue: raw.defaultFieldValue,
      required: !!raw.required,
      readOnly: !!raw.readOnly,
      multiline: !!raw.multiLine,
      comb: !!raw.comb,
      fontSize: 12,
    }
    let exportValue: string | undefined
    if (type === 'checkbox' && raw.exportValue !== undefined && raw.exportValue !== null)
      exportValue = text(raw.exportValue)
    if (type === 'radio') {
      const v = raw.buttonValue ?? raw.exportValue
      if (v !== undefined && v !== null) exportValue = text(v)
      field.radioGroup = name
    }
    if (exportValue !== undefined) field.exportValues = [exportValue]
    if (raw.id) field.fieldId = fieldOf.get(String(raw.id)) ?? String(raw.id)
    if (type === 'listbox' && raw.multiSelect) field.multiSelect = true
    if (type === 'dropdown' || type === 'listbox') {
      const options = Array.isArray(raw.options) ? raw.options : []
      field.options = options.map((o) => text(o.displayValue ?? o.exportValue ?? ''))
      field.exportValues = options.map((o) => text(o.exportValue ?? o.displayValue ?? ''))
    }
    if (typeof raw.maxLen === 'number' && raw.maxLen > 0) field.maxLength = raw.maxLen
    const background = cssColour(raw.backgroundColor)
    const border = cssColour(raw.borderColor)
    if (background) field.backgroundColor = background
    if (border) field.borderColor = border
    try {
      field.calculationScript = actionScript(raw.actions, 'Calculate')
      field.formatScript = actionScript(raw.actions, 'Format')
      field.validateScript = actionScript(raw.actions, 'Validate')
      field.dependencies = field.calculationScript
        ? calculationDependencies(field.calculationScript)
        : []
    } catch (err) {
      console.error('Error extracting form field actions:', err)
      delete field.calculationScript
      delete field.formatScript
      delete field.validateScript
      field.dependencies = []
    }
    for (const key of ['calculationScript', 'formatScript', 'validateScript'] as const)
      if (field[key] === undefined) delete field[key]
    if ((Number(raw.annotationFlags) || 0) & (HIDDEN_FLAG | NO_VIEW_FLAG)) field.hidden = true
    // A check box takes the value of another widget of its name only when
    // both have one on-value: the others of the name are off when it is on.
    let kept = byId.get(field.id)
    if (!kept && type !== 'radio') {
      const named = byName.get(name)
      const sameField = !named?.fieldId || !field.fieldId || named.fieldId === field.fieldId
      if (sameField && (type !== 'checkbox' || named?.exportValues?.[0] === exportValue))
        kept = named
    }
    const state =
      raw.id && (type === 'checkbox' || type === 'radio') ? states?.get(String(raw.id)) : undefined
    field.fileValue = state ?? widgetValue(raw, type, exportValue)
    if (kept && kept.value !== undefined) field.value = kept.value ?? ''
    else field.value = field.fileValue
    out.push(field)
  }
  return out
}

/** The lists of the renderer's field objects, by name (a Map, or an object in older versions). */
function fieldObjectLists(objects: unknown): unknown[] {
  if (objects instanceof Map) return [...objects.values()]
  if (!objects || typeof objects !== 'object') return []
  return Object.values(objects as Record<string, unknown>)
}

/** The renderer's field objects as far as read here: a field of several widgets names their ids. */
interface FieldObject {
  id?: unknown
  kidIds?: unknown
}

/**
 * The field each widget belongs to, by widget id, from the renderer's field
 * objects (a field with kids lists its widgets' ids); a widget not listed is
 * a field and widget in one.
 */
export function fieldsOfWidgets(objects: unknown): Map<string, string> {
  const map = new Map<string, string>()
  for (const list of fieldObjectLists(objects)) {
    if (!Array.isArray(list)) continue
    for (const o of list as FieldObject[])
      if (o && Array.isArray(o.kidIds) && o.id !== undefined)
        for (const kid of o.kidIds) map.set(String(kid), String(o.id))
  }
  return map
}

/**
 * Whether the renderer's field objects hold buttons whose values cannot tell
 * which widget is on: widgets of one name with the same export text (a radio
 * group whose /Opt repeats, check boxes whose /Opt texts repeat).
 */
export function ambiguousButtons(objects: unknown): boolean {
  for (const list of fieldObjectLists(objects)) {
    if (!Array.isArray(list)) continue
    const seen = new Set<string>()
    for (const o of list as Array<{ type?: unknown; exportValues?: unknown }>) {
      if (o?.type !== 'radiobutton' && o?.type !== 'checkbox') continue
      const text = String(o.exportValues ?? '')
      if (seen.has(text)) return true
      seen.add(text)
    }
  }
  return false
}
