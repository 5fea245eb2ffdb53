/**
 * The form as the save writes it: designed fields (annotation records of type
 * "formfield") become real fields, fields the designer took over are removed
 * first, copied widgets are registered with the form, and the values typed
 * into the document's own fields that differ from the file's are written,
 * those fields alone drawn anew in the default appearances the form gave
 * them. Everything else of the form is written as it was read.
 *
 * The widgets of one field are written as one field (a check box field of
 * several widgets holds the on-value of the one ticked); the field tree is
 * walked with a visited set and a depth budget (`boundFieldTree`), so a
 * tree that loops is filled and kept as it was; a typed value that cannot be
 * written fails the save (`FormValuesNotWritten`) rather than being lost.
 *
 * A field taken over from a hierarchical field ("person.name") is created
 * again under the same parent with its full dotted name; other designed
 * fields get flat names without dots or brackets.
 */
import {
  degrees,
  PDFArray,
  PDFBool,
  PDFCheckBox,
  PDFDict,
  PDFDropdown,
  PDFHexString,
  PDFName,
  PDFNumber,
  PDFOptionList,
  PDFRadioGroup,
  PDFRef,
  PDFString,
  PDFTextField,
  rgb,
} from './pdfLib'
import type { PDFDocument, PDFField, PDFFont, PDFForm, PDFPage } from 'pdf-lib'
import {
  embedFieldFont,
  isEightBitText,
  normaliseDrawnText,
  standardFont,
  textSegments,
  unicodeFieldFont,
} from './fonts'
import { pageViewBox, recordBoxToPdf } from './geometry'
import { quarterTurnOrZero } from './pageSizes'
import { decodeText, literalString, textString } from './pdfValues'
import {
  FIELD_FLAG,
  FIELD_TREE_DEPTH,
  choiceOptions,
  inheritedEntry,
  maxLengthOf,
  walkFieldTree,
  widgetId,
  widgetsById,
  type TreeField,
  type TreeWidget,
} from './fieldTree'
import { fieldKey } from './formValues'
import { writeXfaValues } from './xfaValues'
import type { AnnotationRecord, FieldFormat, FormFieldRecord, PageRecord } from './records'

export interface DesignedField {
  pageNumber: number
  record: AnnotationRecord
}

/** The format and keystroke scripts of a text field's format, or nothing. */
export function fieldFormatScripts(
  format: FieldFormat | undefined,
): { format: string; keystroke: string } | undefined {
  if (format === 'number')
    return {
      format: 'AFNumber_Format(2, 0, 0, 0, "", true);',
      keystroke: 'AFNumber_Keystroke(2, 0, 0, 0, "", true);',
    }
  if (format === 'date')
    return {
      format: 'AFDate_FormatEx("yyyy-mm-dd");',
      keystroke: 'AFDate_KeystrokeEx("yyyy-mm-dd");',
    }
  return undefined
}

/**
 * A free field name: dots and brackets become "_" ("field" for no name), then
 * "_2", "_3", … until it is not taken; the name is recorded as taken.
 */
export function uniqueFieldName(name: string, taken: Set<string>): string {
  const base = (name || 'field').replace(/[.[\]]/g, '_')
  let candidate = base
  for (let n = 2; taken.has(candidate); n++) candidate = `${base}_${n}`
  taken.add(candidate)
  return candidate
}

/** Creation order: ascending tab index, records without one last, ties in their given order. */
export function orderByTabIndex(fields: readonly DesignedField[]): DesignedField[] {
  return fields
    .map((field, i) => ({ field, i }))
    .sort((a, b) => {
      const ta = a.field.record.tabIndex ?? Infinity
      const tb = b.field.record.tabIndex ?? Infinity
      return ta === tb ? a.i - b.i : ta - tb
    })
    .map(({ field }) => field)
}

/**
 * The widget options for pdf-lib's `addToPage` on a page turned by
 * `turn` degrees: the contents turned with the page (/MK /R), so that they
 * read upright as the page is shown, and the box given in the turned frame
 * pdf-lib expects, so that the widget's /Rect is the one pdf-lib gives
 * `rect` on an unturned page.
 */
export function turnedWidget(
  rect: { x: number; y: number; width: number; height: number },
  turn: number,
): { x: number; y: number; width: number; height: number; rotate: ReturnType<typeof degrees> } {
  const { x, y, width: w, height: h } = rect
  const r = quarterTurnOrZero(turn)
  const placed =
    r === 90
      ? { x: x + w, y, width: h, height: w }
      : r === 180
        ? { x: x + w, y: y + h, width: w, height: h }
        : r === 270
          ? { x, y: y + h, width: h, height: w }
          : { x, y, width: w, height: h }
  return { ...placed, rotate: degrees(r) }
}

/** The PDF rectangle of a designed field's widget; check boxes and radio buttons are squares. */
export function widgetRect(
  record: AnnotationRecord,
  page: PDFPage,
): { x: number; y: number; width: number; height: number } {
  let { y, width, height } = record
  const square = record.fieldType === 'checkbox' || record.fieldType === 'radio'
  if (square) {
    const side = Math.min(width, height)
    y += (height - side) / 2
    width = height = side
  }
  const [llx, lly] = recordBoxToPdf(pageViewBox(page), record.x, y, width, height)
  return { x: llx, y: lly, width, height }
}

// (Made at first use: pdf-lib loads with the first document.)
const GREY = () => rgb(0.45, 0.45, 0.45)

function fieldsArray(form: PDFForm): PDFArray {
  const dict = form.acroForm.dict
  let fields = dict.lookup(PDFName.of('Fields'))
  if (!(fields instanceof PDFArray)) {
    fields = dict.context.obj([])
    dict.set(PDFName.of('Fields'), fields)
  }
  return fields as PDFArray
}

function kidsOf(dict: PDFDict): PDFArray {
  let kids = dict.lookup(PDFName.of('Kids'))
  if (!(kids instanceof PDFArray)) {
    kids = dict.context.obj([])
    dict.set(PDFName.of('Kids'), kids)
  }
  return kids as PDFArray
}

function removeRef(array: PDFArray, ref: PDFRef): boolean {
  let removed = false
  for (let i = array.size() - 1; i >= 0; i--)
    if (array.get(i) === ref) {
      array.remove(i)
      removed = true
    }
  return removed
}

/** The parent a field of the document hung under, kept so a taken-over field returns there. */
export interface FieldParent {
  ref: PDFRef
  dict: PDFDict
  /** Full name of the parent ("person" for "person.name"). */
  path: string
  /** The removed field's own partial name. */
  terminal: string
}

function detach(doc: PDFDocument, ref: PDFRef, depth = 0): void {
  const dict = doc.context.lookup(ref)
  const up = dict instanceof PDFDict ? dict.get(PDFName.of('Parent')) : undefined
  const upDict = up instanceof PDFRef ? doc.context.lookup(up) : undefined
  if (up instanceof PDFRef && upDict instanceof PDFDict) {
    const kids = upDict.lookup(PDFName.of('Kids'))
    if (kids instanceof PDFArray) {
      removeRef(kids, ref)
      // A parent left without kids leaves the form too (it stays an object,
      // so that a field taken over can hang under it again).
      if (kids.size() === 0 && depth < 64) detach(doc, up, depth + 1)
    }
  } else removeRef(fieldsArray(doc.getForm()), ref)
}

/** Hangs a detached parent back into the form, with the parents above it. */
function attach(doc: PDFDocument, ref: PDFRef, depth = 0): void {
  const dict = doc.context.lookup(ref)
  if (!(dict instanceof PDFDict) || depth > 64) return
  const up = dict.get(PDFName.of('Parent'))
  const upDict = up instanceof PDFRef ? doc.context.lookup(up) : undefined
  if (up instanceof PDFRef && upDict instanceof PDFDict) {
    const kids = kidsOf(upDict)
    if (!kids.asArray().includes(ref)) kids.push(ref)
    attach(doc, up, depth + 1)
  } else {
    const fields = fieldsArray(doc.getForm())
    if (!fields.asArray().includes(ref)) fields.push(ref)
  }
}

/**
 * Removes the named fields with their widgets (from every page's /Annots) and
 * the parents they leave empty. Answers the removed count and, by name, the
 * parent of each removed field that had one.
 */
export function removeFields(
  doc: PDFDocument,
  names: Iterable<string>,
): { removed: number; parents: Map<string, FieldParent> } {
  const form = doc.getForm()
  const byName = new Map<string, PDFField>()
  for (const field of form.getFields()) byName.set(field.getName(), field)
  const parents = new Map<string, FieldParent>()
  const pages = doc.getPages()
  const context = doc.context
  let removed = 0
  for (const name of names) {
    const field = byName.get(name)
    if (!field) continue
    byName.delete(name)
    const widgetRefs = new Set<PDFRef>([field.ref])
    for (const widget of field.acroField.getWidgets()) {
      const ref = context.getObjectRef(widget.dict)
      if (ref) widgetRefs.add(ref)
    }
    for (const page of pages) {
      const annots = page.node.lookup(PDFName.of('Annots'))
      if (annots instanceof PDFArray) for (const ref of widgetRefs) removeRef(annots, ref)
    }
    const parentRef = field.acroField.dict.get(PDFName.of('Parent'))
    const parentDict = parentRef instanceof PDFRef ? context.lookup(parentRef) : undefined
    if (parentRef instanceof PDFRef && parentDict instanceof PDFDict) {
      const dot = name.lastIndexOf('.')
      parents.set(name, {
        ref: parentRef,
        dict: parentDict,
        path: dot > 0 ? name.slice(0, dot) : '',
        terminal: dot > 0 ? name.slice(dot + 1) : name,
      })
    }
    detach(doc, field.ref)
    for (const ref of widgetRefs) context.delete(ref)
    removed++
  }
  return { removed, parents }
}

/** Every fully qualified field name of the form. */
function fieldNames(form: PDFForm): Set<string> {
  return new Set(form.getFields().map((f) => f.getName()))
}

interface Placement {
  /** The name the field is created under (a free top-level name). */
  createAs: string
  /** When set, the field moves under this parent with this partial name. */
  parent?: FieldParent
  terminal?: string
}

/**
 * Where a designed field goes: back under the parent of the field it took
 * over, with its full dotted name, or as a new top-level field.
 */
function placementFor(
  record: AnnotationRecord,
  key: string,
  taken: Set<string>,
  parents: ReadonlyMap<string, FieldParent>,
): Placement {
  const parent = record.originalFieldName ? parents.get(record.originalFieldName) : undefined
  if (!parent || !parent.path) return { createAs: uniqueFieldName(key, taken) }
  let terminal: string
  if (!key || key === record.originalFieldName) terminal = parent.terminal
  else if (key.startsWith(`${parent.path}.`))
    terminal = key.slice(parent.path.length + 1).replace(/[.[\]]/g, '_')
  else terminal = key.replace(/[.[\]]/g, '_')
  let candidate = terminal
  for (let n = 2; taken.has(`${parent.path}.${candidate}`); n++) candidate = `${terminal}_${n}`
  taken.add(`${parent.path}.${candidate}`)
  return {
    createAs: uniqueFieldName(`vellumo_field_${candidate}`, taken),
    parent,
    terminal: candidate,
  }
}

/** Moves a field created under a free top-level name to its place under a parent. */
function settle(doc: PDFDocument, ref: PDFRef, placement: Placement, taken: Set<string>): void {
  if (!placement.parent || placement.terminal === undefined) return
  const dict = doc.context.lookup(ref)
  if (!(dict instanceof PDFDict)) return
  removeRef(fieldsArray(doc.getForm()), ref)
  attach(doc, placement.parent.ref)
  kidsOf(placement.parent.dict).push(ref)
  dict.set(PDFName.of('Parent'), placement.parent.ref)
  dict.set(PDFName.of('T'), textString(placement.terminal))
  taken.delete(placement.createAs)
}

/** Writes one signature field: field and widget in one dictionary, no appearance. */
export function addSignatureField(
  doc: PDFDocument,
  page: PDFPage,
  name: string,
  record: AnnotationRecord,
): PDFRef {
  const context = doc.context
  const [llx, lly, urx, ury] = recordBoxToPdf(
    pageViewBox(page),
    record.x,
    record.y,
    record.width,
    record.height,
  )
  const dict: Record<string, unknown> = {
    Type: 'Annot',
    Subtype: 'Widget',
    FT: 'Sig',
    T: literalString(name),
    Rect: [llx, lly, urx, ury],
    F: 4,
    P: page.ref,
    MK: { BC: [0.45, 0.45, 0.45] },
  }
  // Turned with the page, as the other designed fields are.
  const turn = quarterTurnOrZero(page.getRotation().angle)
  if (turn) dict.MK = { BC: [0.45, 0.45, 0.45], R: turn }
  if (record.required) dict.Ff = 2
  const ref = context.register(context.obj(dict as never))
  let annots = page.node.lookup(PDFName.of('Annots'))
  if (!(annots instanceof PDFArray)) {
    annots = context.obj([])
    page.node.set(PDFName.of('Annots'), annots)
  }
  ;(annots as PDFArray).push(ref)
  fieldsArray(doc.getForm()).push(ref)
  return ref
}

function setFlags(field: PDFField, record: AnnotationRecord): void {
  if (record.required) field.enableRequired()
  if (record.readOnly) field.enableReadOnly()
}

/**
 * Creates the fields of the designed records on the written pages
 * (`positions`: page number to index among `writtenPages`).
 */
export function createFormFields(
  doc: PDFDocument,
  writtenPages: readonly PDFPage[],
  positions: ReadonlyMap<number, number>,
  designed: readonly DesignedField[],
  parents: ReadonlyMap<string, FieldParent> = new Map(),
): void {
  const form = doc.getForm()
  const taken = fieldNames(form)
  const helvetica = standardFont(doc, 'Helvetica')
  const groups = new Map<string, PDFRadioGroup>()

  for (const { pageNumber, record } of orderByTabIndex(designed)) {
    const index = positions.get(pageNumber)
    const page = index === undefined ? undefined : writtenPages[index]
    if (!page || !(record.width > 0) || !(record.height > 0)) continue
    const appearance = {
      ...turnedWidget(widgetRect(record, page), page.getRotation().angle),
      borderColor: GREY(),
      borderWidth: 1,
      backgroundColor: rgb(1, 1, 1),
      font: helvetica,
    }
    try {
      const type = record.fieldType ?? 'text'
      if (type === 'radio') {
        const key = record.fieldName || 'field'
        let group = groups.get(key)
        if (!group) {
          const placement = placementFor(record, key, taken, parents)
          group = form.createRadioGroup(placement.createAs)
          settle(doc, group.ref, placement, taken)
          setFlags(group, record)
          groups.set(key, group)
        }
        const choice = record.exportValue?.trim() || `choice_${group.getOptions().length + 1}`
        group.addOptionToPage(choice, page, appearance)
        if (record.fieldChecked)
          try {
            group.select(choice)
          } catch {
            // A selection that does not take leaves the group as it is.
          }
        continue
      }
      const placement = placementFor(record, record.fieldName ?? '', taken, parents)
      if (type === 'signature') {
        settle(doc, addSignatureField(doc, page, placement.createAs, record), placement, taken)
        continue
      }
      if (type === 'checkbox') {
        const box = form.createCheckBox(placement.createAs)
        settle(doc, box.ref, placement, taken)
        setFlags(box, record)
        box.addToPage(page, appearance)
        if (record.fieldChecked) box.check()
        continue
      }
      if (type === 'dropdown') {
        const dropdown = form.createDropdown(placement.createAs)
        settle(doc, dropdown.ref, placement, taken)
        setFlags(dropdown, record)
        const options = (record.fieldOptions ?? []).filter((o) => o.trim() !== '')
        dropdown.setOptions(options)
        dropdown.addToPage(page, appearance)
        if (record.fieldValue && options.includes(record.fieldValue))
          try {
            dropdown.select(record.fieldValue)
          } catch {
            // Left unselected.
          }
        continue
      }
      const text = form.createTextField(placement.createAs)
      settle(doc, text.ref, placement, taken)
      text.acroField.setDefaultAppearance(
        `/Helv ${record.fontSize > 0 ? record.fontSize : 0} Tf 0 g`,
      )
      if (record.multiline) text.enableMultiline()
      setFlags(text, record)
      if (record.maxLength && record.maxLength > 0) text.setMaxLength(Math.floor(record.maxLength))
      const scripts = fieldFormatScripts(record.fieldFormat)
      if (scripts)
        text.acroField.dict.set(
          PDFName.of('AA'),
          doc.context.obj({
            F: { S: 'JavaScript', JS: literalString(scripts.format) },
            K: { S: 'JavaScript', JS: literalString(scripts.keystroke) },
          }),
        )
      text.addToPage(page, appearance)
      if (record.fieldValue)
        try {
          text.setText(record.fieldValue)
        } catch {
          // A value longer than the field allows is not set.
        }
    } catch (err) {
      console.warn(`Could not create form field "${record.fieldName ?? ''}":`, err)
    }
  }
}

/** Makes the fields of copied widget annotations part of the document's form. */
export function registerCopiedFormFields(doc: PDFDocument, pages: readonly PDFPage[]): void {
  try {
    const context = doc.context
    const fields = fieldsArray(doc.getForm())
    const listed = new Set<PDFRef>()
    for (let i = 0; i < fields.size(); i++) {
      const ref = fields.get(i)
      if (ref instanceof PDFRef) listed.add(ref)
    }
    for (const page of pages) {
      const annots = page.node.lookup(PDFName.of('Annots'))
      if (!(annots instanceof PDFArray)) continue
      for (let i = 0; i < annots.size(); i++) {
        const ref = annots.get(i)
        const dict = annots.lookup(i)
        if (!(ref instanceof PDFRef) || !(dict instanceof PDFDict)) continue
        if (dict.lookup(PDFName.of('Subtype')) !== PDFName.of('Widget')) continue
        let top = ref
        let node: PDFDict = dict
        for (let depth = 0; depth < 64; depth++) {
          const parent = node.get(PDFName.of('Parent'))
          const parentDict = parent instanceof PDFRef ? context.lookup(parent) : undefined
          if (!(parent instanceof PDFRef) || !(parentDict instanceof PDFDict)) break
          top = parent
          node = parentDict
        }
        if (!listed.has(top)) {
          fields.push(top)
          listed.add(top)
        }
      }
    }
  } catch (err) {
    console.warn('Could not register copied form fields:', err)
  }
}

function textValueOf(field: PDFField): string {
  if (field instanceof PDFTextField) return field.getText() ?? ''
  if (field instanceof PDFDropdown || field instanceof PDFOptionList)
    return field.getSelected().join('\n')
  return ''
}

/**
 * Typed values that could not be written into the file's form, by field
 * name. A save that meets them writes nothing, so the document stays
 * modified and what was typed is not lost.
 */
export class FormValuesNotWritten extends Error {
  constructor(readonly names: readonly string[]) {
    super(`The values of these form fields could not be written: ${names.join(', ')}`)
    this.name = 'FormValuesNotWritten'
  }
}

/**
 * Walks the form's field tree from /Fields, each node once (a visited set)
 * and no deeper than `FIELD_TREE_DEPTH`. The kids that lead back into the
 * walk (a field whose kids hold its parent) or past the depth, and the
 * parents that lead round in a circle, are taken out while the writing
 * library works on the form (its own walks recurse without end on a loop)
 * and put back by the returned function, so that the file keeps its tree.
 */
export function boundFieldTree(doc: PDFDocument): () => void {
  const acro = doc.catalog.lookup(PDFName.of('AcroForm'))
  const fields = acro instanceof PDFDict ? acro.lookup(PDFName.of('Fields')) : undefined
  if (!(fields instanceof PDFArray)) return () => {}
  const cutKids: Array<{ array: PDFArray; index: number; value: ReturnType<PDFArray['get']> }> = []
  const cutParents: Array<{ dict: PDFDict; value: ReturnType<PDFDict['get']> }> = []
  const visited = new Set<PDFDict>()
  const walk: Array<{ array: PDFArray; depth: number }> = [{ array: fields, depth: 0 }]
  while (walk.length) {
    const { array, depth } = walk.pop()!
    const cut: number[] = []
    for (let i = 0; i < array.size(); i++) {
      const node = array.lookup(i)
      if (!(node instanceof PDFDict)) continue
      if (visited.has(node) || depth >= FIELD_TREE_DEPTH) {
        cut.push(i)
        continue
      }
      visited.add(node)
      const kids = node.lookup(PDFName.of('Kids'))
      if (kids instanceof PDFArray) walk.push({ array: kids, depth: depth + 1 })
    }
    for (const i of cut.reverse()) {
      cutKids.push({ array, index: i, value: array.get(i) })
      array.remove(i)
    }
  }
  const key = PDFName.of('Parent')
  for (const node of visited) {
    const chain = new Set<PDFDict>([node])
    let at = node
    for (let steps = 0; ; steps++) {
      const up = at.lookup(key)
      if (!(up instanceof PDFDict)) break
      if (chain.has(up) || steps >= FIELD_TREE_DEPTH) {
        cutParents.push({ dict: at, value: at.get(key) })
        at.delete(key)
        break
      }
      chain.add(up)
      at = up
    }
  }
  return () => {
    for (const { dict, value } of cutParents) if (value) dict.set(key, value)
    for (const { array, index, value } of cutKids.reverse())
      array.insert(Math.min(index, array.size()), value)
  }
}

/**
 * Whether a record holds something other than what its widget held in the
 * file when its page was read: something the person typed, ticked or chose.
 */
function typedAway(record: FormFieldRecord): boolean {
  const read =
    record.fileValue ?? (record.type === 'checkbox' || record.type === 'radio' ? false : '')
  return (
    record.value !== read &&
    (typeof record.value === 'string' || record.value === true || read === true)
  )
}

/** The name a field's /V holds, or nothing. */
function valueName(field: TreeField): string | undefined {
  const v = inheritedEntry(field, 'V')
  return v instanceof PDFName ? v.decodeText() : undefined
}

/** The texts a field's /V holds (one, or a list box's several). */
function valueTexts(field: TreeField): string[] {
  const v = inheritedEntry(field, 'V')
  if (v instanceof PDFArray)
    return v
      .asArray()
      .map((_, i) => decodeText(v.lookup(i)) ?? '')
      .filter((t) => t !== '')
  const t = decodeText(v)
  return t ? [t] : []
}

/**
 * Whether a widget's record holds something other than what it held in the
 * file: against the value read with its page, or, for a record that holds
 * none, against the field as the file has it.
 */
function changedFromFile(field: TreeField, placed: Placed): boolean {
  const { record, widget } = placed
  if (record.fileValue !== undefined) return typedAway(record)
  switch (field.kind) {
    case 'text':
      return typeof record.value === 'string' && record.value !== (valueTexts(field)[0] ?? '')
    case 'checkbox':
    case 'radio': {
      const held = widget
        ? widget.dict.lookup(PDFName.of('AS'))
        : PDFName.of(valueName(field) ?? 'Off')
      const state = held instanceof PDFName ? held.decodeText() : 'Off'
      const on = widget
        ? widget.onStates.includes(state) && valueName(field) === state
        : state === (record.exportValues?.[0] ?? 'Yes') ||
          (field.kind === 'checkbox' && state === 'Yes')
      return (record.value === true) !== on
    }
    case 'combo':
      return (
        typeof record.value === 'string' &&
        record.value !== '' &&
        record.value !== (valueTexts(field)[0] ?? '')
      )
    case 'list':
      return listSelection(record.value).join('\n') !== valueTexts(field).join('\n')
  }
  return typedAway(record)
}

/** A typed value that cannot be written, with the reason. */
class Unwritable extends Error {}

/** The selected export values a list box record holds (one per line for a multi-select one). */
export function listSelection(value: string | boolean): string[] {
  return typeof value === 'string' ? value.split('\n').filter((v) => v !== '') : []
}

interface Placed {
  record: FormFieldRecord
  widget?: TreeWidget
}

/** The on-state a record of a check box or radio button addresses: its widget's own. */
function onStateOf(field: TreeField, placed: Placed): string | undefined {
  if (placed.widget?.onStates.length) return placed.widget.onStates[0]
  // Known only by name: the widget whose state or /Opt text is the record's on-value.
  const wanted = placed.record.exportValues?.[0]
  const opt = inheritedEntry(field, 'Opt')
  for (let i = 0; i < field.widgets.length; i++) {
    const state = field.widgets[i].onStates[0]
    if (state === undefined) continue
    const text = opt instanceof PDFArray ? decodeText(opt.lookup(i)) : undefined
    if (state === wanted || text === wanted) return state
  }
  return field.widgets.find((w) => w.onStates.length)?.onStates[0] ?? wanted
}

/** Sets a button field to `state`: /V, and each widget on where that state is its own. */
function setButtonState(field: TreeField, state: string): void {
  field.dict.set(PDFName.of('V'), PDFName.of(state))
  for (const widget of field.widgets)
    widget.dict.set(PDFName.of('AS'), PDFName.of(widget.onStates.includes(state) ? state : 'Off'))
}

/** What a changed field draws: its text, or a choice field's display texts. */
interface Written {
  field: TreeField
  /** For choice fields: the texts to draw in place of the export values. */
  display?: string[]
}

/**
 * Writes the value the person gave one field (through any of its widgets)
 * into it; answers what to draw, or nothing when the field is left as it was.
 */
function writeTreeField(field: TreeField, placed: readonly Placed[]): Written | undefined {
  const changed = placed.filter((p) => changedFromFile(field, p))
  if (changed.length === 0) return undefined
  const last = changed[changed.length - 1].record
  const context = field.dict.context
  switch (field.kind) {
    case 'text': {
      if (typeof last.value !== 'string') throw new Unwritable('not a text')
      const max = maxLengthOf(field)
      if (max !== undefined && field.flags & FIELD_FLAG.comb && [...last.value].length > max)
        throw new Unwritable(`more than ${max} characters for its ${max} cells`)
      field.dict.set(PDFName.of('V'), PDFHexString.fromText(last.value))
      return { field }
    }
    case 'checkbox': {
      const ticked = changed.find((p) => p.record.value === true)
      const state = ticked ? onStateOf(field, ticked) : 'Off'
      if (!state) throw new Unwritable('no on-state')
      setButtonState(field, state)
      return { field }
    }
    case 'radio': {
      const chosen = changed.find((p) => p.record.value === true)
      if (!chosen) return undefined
      const state = onStateOf(field, chosen)
      if (!state) throw new Unwritable('no on-state')
      setButtonState(field, state)
      return { field }
    }
    case 'combo': {
      if (typeof last.value !== 'string') throw new Unwritable('not a choice')
      const options = choiceOptions(field)
      let value = last.value
      if (!options.some((o) => o.value === value)) {
        // Read as another export value: the option at its place, by its text.
        const k = last.exportValues?.indexOf(value) ?? -1
        const text = k >= 0 ? last.options?.[k] : undefined
        const byText = options.find((o) => o.value === text || o.display === text)
        if (byText) value = byText.value
      }
      if (value === '') field.dict.delete(PDFName.of('V'))
      else field.dict.set(PDFName.of('V'), PDFHexString.fromText(value))
      field.dict.delete(PDFName.of('I'))
      const option = options.find((o) => o.value === value)
      return { field, display: [option ? option.display : value] }
    }
    case 'list': {
      const options = choiceOptions(field)
      const chosen = listSelection(last.value)
      const indexes = chosen
        .map((v) => options.findIndex((o) => o.value === v))
        .filter((i) => i >= 0)
        .sort((a, b) => a - b)
      if (chosen.length === 0) field.dict.delete(PDFName.of('V'))
      else if (chosen.length === 1)
        field.dict.set(PDFName.of('V'), PDFHexString.fromText(chosen[0]))
      else field.dict.set(PDFName.of('V'), context.obj(chosen.map((v) => PDFHexString.fromText(v))))
      if (indexes.length) field.dict.set(PDFName.of('I'), context.obj(indexes))
      else field.dict.delete(PDFName.of('I'))
      return {
        field,
        display: chosen.map((v) => options.find((o) => o.value === v)?.display ?? v),
      }
    }
  }
  throw new Unwritable(`a field of kind ${field.kind}`)
}

/**
 * The widget identities of the written pages, by the identities the widgets
 * had in the file the pages were copied from (`pages[i]` the source index
 * of written page i), for records read from that file.
 */
export function copiedWidgetIds(
  source: PDFDocument,
  target: PDFDocument,
  sourceIndexes: readonly number[],
): Map<string, string> {
  const map = new Map<string, string>()
  const written = target.getPages()
  sourceIndexes.forEach((index, i) => {
    const from = source.getPage(index).node.lookup(PDFName.of('Annots'))
    const to = written[i]?.node.lookup(PDFName.of('Annots'))
    if (!(from instanceof PDFArray) || !(to instanceof PDFArray)) return
    for (let k = 0; k < Math.min(from.size(), to.size()); k++) {
      const a = from.get(k)
      const b = to.get(k)
      if (a instanceof PDFRef && b instanceof PDFRef && !map.has(widgetId(a)))
        map.set(widgetId(a), widgetId(b))
    }
  })
  return map
}

/**
 * Writes the typed values of the records into the form's fields, found
 * through the field tree's one walk: each record by its widget (so two
 * fields of one name keep their own values, and every widget of one field
 * gives it one value), by its field's name where its widget is not in the
 * walk. A field nobody changed is not written. Answers the fields written
 * and the names whose typed values could not be written.
 */
function writeValues(
  doc: PDFDocument,
  records: readonly FormFieldRecord[],
  ids?: ReadonlyMap<string, string>,
): { written: Written[]; unwritten: string[] } {
  const tree = walkFieldTree(doc)
  const byId = widgetsById(tree)
  const byName = new Map<string, TreeField>()
  for (const field of tree) if (!byName.has(field.name)) byName.set(field.name, field)
  const groups = new Map<TreeField, Placed[]>()
  const unwritten = new Set<string>()
  for (const record of records) {
    if (!['text', 'multiline', 'checkbox', 'radio', 'dropdown', 'listbox'].includes(record.type))
      continue
    const hit = byId.get(ids?.get(record.id) ?? record.id)
    const field = hit?.field ?? byName.get(fieldKey(record))
    if (!field) {
      if (typedAway(record)) unwritten.add(fieldKey(record))
      continue
    }
    groups.set(field, [...(groups.get(field) ?? []), { record, widget: hit?.widget }])
  }
  const written: Written[] = []
  for (const [field, placed] of groups)
    try {
      const w = writeTreeField(field, placed)
      if (w) written.push(w)
    } catch (err) {
      console.warn(`Could not set form field "${field.name}":`, err)
      unwritten.add(field.name)
    }
  return { written, unwritten: [...unwritten] }
}

/** The font name of a default appearance text ("/He 8 Tf 0 g" gives "He"). */
function appearanceFontName(da: string | undefined): string | undefined {
  return da ? /\/([^\s/()<>[\]{}%]+)\s+[-+.\d]+\s+Tf/.exec(da)?.[1] : undefined
}

/** The form's font resources (/DR /Font), made when it has none. */
function formFonts(form: PDFForm): PDFDict {
  const context = form.acroForm.dict.context
  let dr = form.acroForm.dict.lookup(PDFName.of('DR'))
  if (!(dr instanceof PDFDict)) {
    dr = context.obj({})
    form.acroForm.dict.set(PDFName.of('DR'), dr)
  }
  let fonts = (dr as PDFDict).lookup(PDFName.of('Font'))
  if (!(fonts instanceof PDFDict)) {
    fonts = context.obj({})
    ;(dr as PDFDict).set(PDFName.of('Font'), fonts)
  }
  return fonts as PDFDict
}

/** The size of a default appearance text ("/He 8 Tf 0 g" gives 8). */
function appearanceFontSize(da: string | undefined): number | undefined {
  const m = da ? /\/[^\s/()<>[\]{}%]+\s+([-+.\d]+)\s+Tf/.exec(da) : null
  return m ? Number(m[1]) : undefined
}

/** A default appearance text with another font size. */
function withFontSize(da: string, size: number): string {
  return da.replace(/(\/[^\s/()<>[\]{}%]+\s+)[-+.\d]+(\s+Tf)/, `$1${size}$2`)
}

/**
 * Redraws one field in `font`, keeping the default appearances the form gave
 * it (its own font names and sizes, an automatic size staying automatic); the
 * font a default appearance names is one of the form's font resources, the
 * drawing font added under that name where the form lacks it. The widgets of
 * a field of automatic size take one size: the largest at which the value
 * fits each of them.
 */
function redrawKeepingFonts(form: PDFForm, field: PDFField, font: PDFFont): void {
  const key = PDFName.of('DA')
  const widgets = field.acroField.getWidgets()
  const owners = [field.acroField.dict, ...widgets.map((w) => w.dict)]
  const before = owners.map((dict) => dict.get(key))
  const fieldDa = field.acroField.getDefaultAppearance() ?? decodeOr(form.acroForm.dict.lookup(key))
  const daOf = (i: number) => decodeOr(owners[i + 1].lookup(key)) ?? fieldDa
  const automatic = widgets.map((_, i) => {
    const da = daOf(i)
    return da !== undefined && appearanceFontSize(da) === 0
  })
  if (widgets.length > 1 && automatic.some(Boolean)) {
    // Each automatic widget measured on its own (the drawing writes the size it chose)...
    widgets.forEach((w, i) => automatic[i] && w.dict.set(key, PDFString.of(daOf(i)!)))
    ;(field as PDFTextField).defaultUpdateAppearances(font)
    const sizes = widgets
      .map((w, i) => (automatic[i] ? appearanceFontSize(decodeOr(w.dict.lookup(key))) : undefined))
      .filter((n): n is number => n !== undefined && n > 0)
    // ...then all drawn at the smallest of them.
    if (sizes.length) {
      const size = Math.min(...sizes)
      widgets.forEach(
        (w, i) => automatic[i] && w.dict.set(key, PDFString.of(withFontSize(daOf(i)!, size))),
      )
    }
  }
  ;(field as PDFTextField).defaultUpdateAppearances(font)
  // A widget that inherited no default appearance keeps the one just written.
  const inherited = before[0] !== undefined || form.acroForm.dict.has(key)
  owners.forEach((dict, i) => {
    const was = before[i]
    if (was) dict.set(key, was)
    else if (i === 0 || inherited) dict.delete(key)
  })
  const fonts = formFonts(form)
  for (const dict of owners) {
    const da = dict.lookup(key)
    const name = appearanceFontName(da ? decodeText(da) : undefined)
    if (name && !fonts.has(PDFName.of(name))) fonts.set(PDFName.of(name), font.ref)
  }
  const formDa = form.acroForm.dict.lookup(key)
  const name = appearanceFontName(formDa ? decodeText(formDa) : undefined)
  if (name && !fonts.has(PDFName.of(name))) fonts.set(PDFName.of(name), font.ref)
}

function decodeOr(value: unknown): string | undefined {
  return value instanceof PDFString || value instanceof PDFHexString ? decodeText(value) : undefined
}

/**
 * Draws the states the widgets of a check box or radio button lack for the
 * state they now show, and nothing else: every appearance a widget has is
 * kept as the form drew it. Its drawing uses no font, so the default
 * appearances stay as the form gave them (the drawing library would name a
 * font that does not exist).
 */
function redrawButton(field: PDFCheckBox | PDFRadioGroup): void {
  const key = PDFName.of('DA')
  const owners = [field.acroField.dict, ...field.acroField.getWidgets().map((w) => w.dict)]
  const before = owners.map((dict) => dict.get(key))
  const lacking = new Set(
    field.acroField
      .getWidgets()
      .filter((widget) => {
        const normal = widget.getAppearances()?.normal
        const state = widget.getAppearanceState()
        // An unticked box whose widget lacks an Off state shows nothing, as in
        // every reader: no square is drawn for it.
        if (field instanceof PDFCheckBox && state === PDFName.of('Off')) return false
        return !(normal instanceof PDFDict) || (state !== undefined && !normal.has(state))
      })
      .map((widget) => widget.dict),
  )
  if (lacking.size) {
    // The drawing library draws every widget anew, changing their appearance
    // dictionaries in place: what each had is put back, and a lacking widget
    // gains only the normal states it lacked.
    const apKey = PDFName.of('AP')
    const had = field.acroField.getWidgets().map((w) => {
      const ap = w.dict.lookup(apKey)
      const entries = ap instanceof PDFDict ? new Map(ap.entries()) : undefined
      const normal = ap instanceof PDFDict ? ap.lookup(PDFName.of('N')) : undefined
      return {
        widget: w,
        ap: w.dict.get(apKey),
        entries,
        normal: normal instanceof PDFDict ? new Map(normal.entries()) : undefined,
      }
    })
    field.defaultUpdateAppearances()
    for (const { widget, ap, entries, normal } of had) {
      const drawn = widget.dict.lookup(apKey)
      const drawnNormal = drawn instanceof PDFDict ? drawn.lookup(PDFName.of('N')) : undefined
      if (ap === undefined) widget.dict.delete(apKey)
      else widget.dict.set(apKey, ap)
      const now = widget.dict.lookup(apKey)
      if (now instanceof PDFDict && entries) {
        for (const k of [...now.keys()]) now.delete(k)
        for (const [k, v] of entries) now.set(k, v)
      }
      if (!lacking.has(widget.dict) || !(drawnNormal instanceof PDFDict)) continue
      if (normal) {
        const merged = widget.dict.context.obj({}) as PDFDict
        for (const [k, v] of drawnNormal.entries()) merged.set(k, v)
        for (const [k, v] of normal) merged.set(k, v)
        let target = widget.dict.lookup(apKey)
        if (!(target instanceof PDFDict)) {
          target = widget.dict.context.obj({})
          widget.dict.set(apKey, target)
        }
        ;(target as PDFDict).set(PDFName.of('N'), merged)
      } else {
        let target = widget.dict.lookup(apKey)
        if (!(target instanceof PDFDict)) {
          target = widget.dict.context.obj({})
          widget.dict.set(apKey, target)
        }
        ;(target as PDFDict).set(PDFName.of('N'), drawnNormal)
      }
    }
  }
  owners.forEach((dict, i) => {
    const was = before[i]
    if (was) dict.set(key, was)
    else dict.delete(key)
  })
}

/**
 * Draws a text field's value in runs, each in the font that holds its
 * letters (DejaVu Sans, else the fallback font), at the size and in the
 * colour its default appearance gives (an automatic size fitting the
 * widget's height), one line under another. Answers whether every widget
 * was drawn.
 */
function drawInRuns(form: PDFForm, field: PDFTextField, value: string, font: PDFFont): boolean {
  try {
    const context = form.acroForm.dict.context
    const fieldDa =
      field.acroField.getDefaultAppearance() ??
      decodeOr(form.acroForm.dict.lookup(PDFName.of('DA')))
    const lines = normaliseDrawnText(value).split('\n')
    for (const widget of field.acroField.getWidgets()) {
      const { width, height } = widget.getRectangle()
      const da = decodeOr(widget.dict.lookup(PDFName.of('DA'))) ?? fieldDa ?? ''
      const colour = /([-+.\d\s]+(?:g|rg|k))\s*$/.exec(
        da.replace(/\/[^\s]+\s+[-+.\d]+\s+Tf/, ''),
      )?.[1]
      let size = appearanceFontSize(da) ?? 0
      if (!(size > 0))
        size = Math.max(4, Math.min(12, (height - 4) / Math.max(1, lines.length) / 1.15))
      const names = new Map<PDFFont, string>()
      const fonts = context.obj({}) as PDFDict
      let ops = `/Tx BMC\nq 1 1 ${width - 2} ${height - 2} re W n\nBT\n${colour ?? '0 g'}\n`
      const leading = size * 1.15
      const top = lines.length === 1 ? (height - size * 0.72) / 2 : height - 2 - size
      lines.forEach((line, i) => {
        ops += `1 0 0 1 2 ${(top - i * leading).toFixed(2)} Tm\n`
        for (const segment of textSegments(font, line)) {
          let name = names.get(segment.font)
          if (!name) {
            name = `VF${names.size}`
            names.set(segment.font, name)
            fonts.set(PDFName.of(name), segment.font.ref)
          }
          ops += `/${name} ${size} Tf ${segment.font.encodeText(segment.text).toString()} Tj\n`
        }
      })
      ops += 'ET\nQ\nEMC'
      const stream = context.flateStream(ops, {
        Type: 'XObject',
        Subtype: 'Form',
        BBox: [0, 0, width, height],
        Resources: { Font: fonts },
      })
      widget.setNormalAppearance(context.register(stream))
    }
    return true
  } catch (err) {
    console.warn(`Could not draw form field "${field.getName()}" in runs:`, err)
    return false
  }
}

/**
 * Redraws the given fields. When any value leaves the 8-bit set every field
 * is drawn in DejaVu Sans, a value that only the fallback font holds in that
 * font, and where no one font holds a whole value the form asks readers to
 * redraw it; otherwise in Helvetica. Check boxes and radio buttons keep the
 * appearances they have for their states and are drawn only where one lacks.
 */
async function refreshAppearances(
  doc: PDFDocument,
  form: PDFForm,
  fields: readonly PDFField[],
  extraTexts: string[],
) {
  const texts = [...extraTexts, ...fields.map(textValueOf)].filter((t) => t !== '')
  const unicode = texts.some((t) => !isEightBitText(normaliseDrawnText(t)))
  const font: PDFFont = unicode ? await embedFieldFont(doc, texts) : standardFont(doc, 'Helvetica')
  let askReaders = false
  for (const field of fields) {
    try {
      if (field instanceof PDFCheckBox || field instanceof PDFRadioGroup) {
        redrawButton(field)
        continue
      }
      let use = font
      const value = textValueOf(field)
      if (unicode && value) {
        const pick = await unicodeFieldFont(doc, value)
        use = pick.font
        if (!pick.complete) {
          // No one font holds it: each run of letters in the font that has them.
          if (field instanceof PDFTextField && drawInRuns(form, field, value, font)) continue
          askReaders = true
        }
      }
      redrawKeepingFonts(form, field, use)
    } catch (err) {
      console.warn(`Could not draw form field "${field.getName()}":`, err)
    }
  }
  if (askReaders) form.acroForm.dict.set(PDFName.of('NeedAppearances'), PDFBool.True)
}

/**
 * Writes the typed values of the page records into the document's form:
 * only the fields the person changed (see `writeValues`), and redraws just
 * those. A form whose values did not change keeps its values, states,
 * fonts, appearances and XFA form byte for byte. `widgetIds` translates the
 * records' widget identities where the pages were copied into a new
 * document (`copiedWidgetIds`). Fails with `FormValuesNotWritten` when a
 * typed value cannot be written (a field the form lacks, a comb field given
 * more characters than it has cells); other problems (an appearance that
 * cannot be drawn) are logged, and readers are asked to draw the field.
 */
export async function writeFormFieldValues(
  doc: PDFDocument,
  pages: readonly PageRecord[],
  widgetIds?: ReadonlyMap<string, string>,
): Promise<void> {
  const records = pages.flatMap((p) => p.formFields ?? [])
  // A document without a form gets none unless there are values to write.
  const acro = doc.catalog.lookup(PDFName.of('AcroForm'))
  if (!(acro instanceof PDFDict) && records.length === 0) return
  // Held aside so that reading the form does not throw it away.
  const xfaKey = PDFName.of('XFA')
  const xfa = acro instanceof PDFDict ? acro.get(xfaKey) : undefined
  if (xfa) (acro as PDFDict).delete(xfaKey)
  let unwritten: string[] = []
  let changed = false
  let writtenTexts: Array<{ name: string; value: string }> | undefined
  const restore = boundFieldTree(doc)
  try {
    const form = doc.getForm()
    try {
      if (form.getFields().length === 0 && records.length > 0)
        registerCopiedFormFields(doc, doc.getPages())
      const result = writeValues(doc, records, widgetIds)
      unwritten = result.unwritten
      changed = result.written.length > 0
      writtenTexts = xfaTexts(result.written)
      if (result.written.length > 0 && unwritten.length === 0)
        await drawWritten(doc, form, result.written)
    } finally {
      // The XFA form stays where no value changed, or where the typed
      // values are written into its datasets too; else it would disagree.
      if (xfa && (!changed || (writtenTexts && writeXfaValues(doc, xfa, writtenTexts))))
        form.acroForm.dict.set(xfaKey, xfa)
    }
  } catch (err) {
    console.warn('Could not fill form fields:', err)
    unwritten = [...new Set(records.filter(typedAway).map(fieldKey))]
  } finally {
    restore()
  }
  if (unwritten.length) throw new FormValuesNotWritten(unwritten)
}

/** The written text and single choice values by full name; nothing when a button was written. */
function xfaTexts(written: readonly Written[]): Array<{ name: string; value: string }> | undefined {
  const out: Array<{ name: string; value: string }> = []
  for (const w of written) {
    if (w.field.kind !== 'text' && w.field.kind !== 'combo' && w.field.kind !== 'list')
      return undefined
    const texts = valueTexts(w.field)
    if (texts.length > 1) return undefined
    out.push({ name: w.field.name, value: texts[0] ?? '' })
  }
  return out
}

/** Whether a text field holds a negative number its format script shows in red (styles 1 and 3). */
function negativeInRed(field: TreeField): boolean {
  const aa = inheritedEntry(field, 'AA')
  const f = aa instanceof PDFDict ? aa.lookup(PDFName.of('F')) : undefined
  const js = f instanceof PDFDict ? f.lookup(PDFName.of('JS')) : undefined
  const script = decodeOr(js) ?? ''
  const call = /AFNumber_Format\s*\(([^)]*)\)/.exec(script)
  const style = call ? parseInt(call[1].split(',')[2] ?? '', 10) : NaN
  if (style !== 1 && style !== 3) return false
  const value = valueTexts(field)[0] ?? ''
  return /^\s*(-|\()/.test(value) && /[1-9]/.test(value)
}

/** A default appearance text drawing in red (its colour operators replaced). */
function redText(da: string): string {
  const rest = da.replace(/[-+.\d\s]+(g|rg|k)\b/g, ' ').trim()
  return `${rest} 1 0 0 rg`
}

/**
 * Draws the written fields through the drawing library's fields (a choice
 * field drawn with its display texts, its export values kept in /V); a field
 * the library cannot reach is left for readers to draw.
 */
async function drawWritten(doc: PDFDocument, form: PDFForm, written: readonly Written[]) {
  const byRef = new Map<PDFRef, PDFField>()
  try {
    for (const field of form.getFields()) byRef.set(field.ref, field)
  } catch (err) {
    console.warn('Could not read the form to draw it:', err)
  }
  const fields: PDFField[] = []
  const values: Array<{ dict: PDFDict; key?: string; value: ReturnType<PDFDict['get']> }> = []
  let unreached = false
  for (const w of written) {
    const field = w.field.ref ? byRef.get(w.field.ref) : undefined
    if (!field) {
      unreached = true
      continue
    }
    fields.push(field)
    if (w.display) {
      values.push({ dict: w.field.dict, key: 'V', value: w.field.dict.get(PDFName.of('V')) })
      const shown = w.display.map((t) => PDFHexString.fromText(t))
      if (shown.length === 0) w.field.dict.delete(PDFName.of('V'))
      else w.field.dict.set(PDFName.of('V'), shown.length === 1 ? shown[0] : doc.context.obj(shown))
    }
  }
  // A negative number whose format shows it red is drawn red.
  for (const w of written) {
    if (w.field.kind !== 'text' || !negativeInRed(w.field)) continue
    for (const dict of [w.field.dict, ...w.field.widgets.map((x) => x.dict)]) {
      const da = decodeOr(dict.lookup(PDFName.of('DA')))
      if (da === undefined && dict !== w.field.dict) continue
      values.push({ dict, key: 'DA', value: dict.get(PDFName.of('DA')) })
      const base =
        da ??
        decodeOr(inheritedEntry(w.field, 'DA')) ??
        decodeOr(form.acroForm.dict.lookup(PDFName.of('DA'))) ??
        '/Helv 0 Tf'
      dict.set(PDFName.of('DA'), PDFString.of(redText(base)))
    }
  }
  try {
    const texts = fields.map(textValueOf).filter((v) => v !== '')
    await refreshAppearances(doc, form, fields, texts)
  } catch (err) {
    console.warn('Could not update field appearances (values are still saved):', err)
    unreached = true
  } finally {
    for (const { dict, key = 'V', value } of values.reverse())
      if (value === undefined) dict.delete(PDFName.of(key))
      else dict.set(PDFName.of(key), value)
  }
  if (unreached) form.acroForm.dict.set(PDFName.of('NeedAppearances'), PDFBool.True)
}

/** Sets or clears one bit of the field's flags (/Ff on the field itself). */
function setFieldFlag(field: TreeField, bit: number, on: boolean): void {
  const flags = on ? field.flags | bit : field.flags & ~bit
  if (flags === field.flags) return
  field.flags = flags
  field.dict.set(PDFName.of('Ff'), PDFNumber.of(flags))
}

/**
 * Writes designed fields taken over from the document's own fields back
 * onto those fields as they are: only the properties changed in the
 * designer (name, place, required, read-only, multi-line, maximum length,
 * options, format, value), everything else of the field (its scripts,
 * flags, kids, states, /Opt, /MaxLen, /CO) kept. Answers the records
 * written so; the others (a field moved on a turned page, a type changed,
 * a widget that is gone) are left to be made anew.
 */
export function writeTakenOverFields(
  doc: PDFDocument,
  writtenPages: readonly PDFPage[],
  positions: ReadonlyMap<number, number>,
  designed: readonly DesignedField[],
  widgetIds?: ReadonlyMap<string, string>,
): Set<AnnotationRecord> {
  const done = new Set<AnnotationRecord>()
  const candidates = designed.filter((d) => d.record.originalWidgetId && d.record.originalFieldName)
  if (candidates.length === 0) return done
  const restore = boundFieldTree(doc)
  try {
    const byId = widgetsById(walkFieldTree(doc))
    // A field is written back only when every designed record of its name is.
    const pending = new Map<string, Array<() => void>>()
    const refused = new Set<string>(
      designed
        .filter((d) => d.record.originalFieldName && !d.record.originalWidgetId)
        .map((d) => d.record.originalFieldName!),
    )
    for (const { pageNumber, record } of candidates) {
      const name = record.originalFieldName!
      const hit = byId.get(widgetIds?.get(record.originalWidgetId!) ?? record.originalWidgetId!)
      const index = positions.get(pageNumber)
      const page = index === undefined ? undefined : writtenPages[index]
      const change = hit && page ? takenOverChange(hit.field, hit.widget, record, page) : undefined
      if (!change) refused.add(name)
      else pending.set(name, [...(pending.get(name) ?? []), change])
    }
    for (const [name, changes] of pending) {
      if (refused.has(name)) continue
      for (const change of changes) change()
    }
    for (const { record } of candidates)
      if (!refused.has(record.originalFieldName!) && pending.has(record.originalFieldName!))
        done.add(record)
  } catch (err) {
    console.warn('Could not write the designed fields back onto the form:', err)
    done.clear()
  } finally {
    restore()
  }
  return done
}

const DESIGNED_KIND: Record<string, TreeField['kind'][]> = {
  text: ['text'],
  checkbox: ['checkbox'],
  radio: ['radio'],
  dropdown: ['combo', 'list'],
}

/** The changes a taken-over record makes to its field, or nothing when they cannot be made in place. */
function takenOverChange(
  field: TreeField,
  widget: TreeWidget,
  record: AnnotationRecord,
  page: PDFPage,
): (() => void) | undefined {
  if (!DESIGNED_KIND[record.fieldType ?? 'text']?.includes(field.kind)) return undefined
  const steps: Array<() => void> = []
  // The place: in the page's frame; on a turned page a move is made anew.
  const [llx, lly, urx, ury] = recordBoxToPdf(
    pageViewBox(page),
    record.x,
    record.y,
    record.width,
    record.height,
  )
  const rect = widget.dict.lookup(PDFName.of('Rect'))
  const had =
    rect instanceof PDFArray
      ? rect.asArray().map((_, i) => (rect.lookup(i) as PDFNumber | undefined)?.asNumber?.() ?? 0)
      : [0, 0, 0, 0]
  const box = [
    Math.min(had[0], had[2]),
    Math.min(had[1], had[3]),
    Math.max(had[0], had[2]),
    Math.max(had[1], had[3]),
  ]
  const moved = [llx, lly, urx, ury].some((v, i) => Math.abs(v - box[i]) > 0.75)
  if (moved) {
    if (quarterTurnOrZero(page.getRotation().angle)) return undefined
    steps.push(() =>
      widget.dict.set(PDFName.of('Rect'), contextOf(field).obj([llx, lly, urx, ury])),
    )
  }
  // The name: the field's own partial name.
  const wanted = record.fieldName?.trim()
  if (wanted && wanted !== field.name) {
    const dot = field.name.lastIndexOf('.')
    const prefix = dot >= 0 ? field.name.slice(0, dot + 1) : ''
    if (!wanted.startsWith(prefix)) return undefined
    const partial = wanted.slice(prefix.length)
    if (!partial || /[.]/.test(partial)) return undefined
    steps.push(() => field.dict.set(PDFName.of('T'), textString(partial)))
  }
  const flag = (bit: number, on: boolean | undefined) => {
    if (!!(field.flags & bit) !== !!on) steps.push(() => setFieldFlag(field, bit, !!on))
  }
  flag(FIELD_FLAG.required, record.required)
  flag(FIELD_FLAG.readOnly, record.readOnly)
  if (field.kind === 'text') {
    flag(FIELD_FLAG.multiline, record.multiline)
    const max = maxLengthOf(field)
    const next = record.maxLength && record.maxLength > 0 ? Math.floor(record.maxLength) : undefined
    if (next !== max)
      steps.push(() =>
        next === undefined
          ? field.dict.delete(PDFName.of('MaxLen'))
          : field.dict.set(PDFName.of('MaxLen'), PDFNumber.of(next)),
      )
    const scripts = fieldFormatScripts(record.fieldFormat)
    if (scripts)
      steps.push(() => {
        const aa = field.dict.lookup(PDFName.of('AA'))
        const actions = aa instanceof PDFDict ? aa : (contextOf(field).obj({}) as PDFDict)
        actions.set(
          PDFName.of('F'),
          contextOf(field).obj({ S: 'JavaScript', JS: literalString(scripts.format) }),
        )
        actions.set(
          PDFName.of('K'),
          contextOf(field).obj({ S: 'JavaScript', JS: literalString(scripts.keystroke) }),
        )
        field.dict.set(PDFName.of('AA'), actions)
      })
  }
  if (field.kind === 'combo' || field.kind === 'list') {
    const options = choiceOptions(field)
    const next = (record.fieldOptions ?? []).filter((o) => o.trim() !== '')
    const same = next.length === options.length && next.every((o, i) => o === options[i].display)
    if (!same)
      steps.push(() =>
        field.dict.set(PDFName.of('Opt'), contextOf(field).obj(next.map(textString))),
      )
  }
  if (field.kind === 'radio' && record.exportValue !== undefined) {
    // The export value: the widget's own state, or the text /Opt gives it.
    const state = widget.onStates[0]
    const opt = inheritedEntry(field, 'Opt')
    const k = field.widgets.indexOf(widget)
    const text = opt instanceof PDFArray ? decodeText(opt.lookup(k)) : undefined
    if (record.exportValue !== state && record.exportValue !== text) return undefined
  }
  if (steps.length === 0) return () => {}
  return () => steps.forEach((step) => step())
}

const contextOf = (field: TreeField) => field.dict.context
