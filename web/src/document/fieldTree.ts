/**
 * The form's field tree as one walk: every terminal field reachable from the
 * form's /Fields with its full name, its kind, its flags and its widgets (on
 * whichever pages they sit), each node visited once and no deeper than a
 * depth budget, so that a tree whose kids or parents loop is read as far as
 * it names fields and no further. Inherited entries (/FT, /Ff, /V, /Opt,
 * /MaxLen, /DA) are taken from the walk's own ancestors, never by following
 * /Parent without end.
 *
 * The fill, the display's grouping of widgets, the calculations and the
 * writer all address fields through this walk: a widget is known by the
 * object it is (`widgetId`, the identity the renderer gives its
 * annotations), and the field it belongs to by the terminal node above it.
 */
import { PDFArray, PDFDict, PDFName, PDFNumber, PDFRef } from './pdfLib'
import type { PDFDocument, PDFObject } from 'pdf-lib'
import { decodeText } from './pdfValues'
import { loadPdfDocument } from './pdfLoader'

/** How deep the field tree is walked. */
export const FIELD_TREE_DEPTH = 64

export type TreeFieldKind =
  'text' | 'checkbox' | 'radio' | 'push' | 'combo' | 'list' | 'signature' | 'unknown'

/** Field flags (/Ff) the walk reads. */
export const FIELD_FLAG = {
  readOnly: 1 << 0,
  required: 1 << 1,
  multiline: 1 << 12,
  noToggleToOff: 1 << 14,
  radio: 1 << 15,
  push: 1 << 16,
  combo: 1 << 17,
  edit: 1 << 18,
  multiSelect: 1 << 21,
  comb: 1 << 24,
  radiosInUnison: 1 << 25,
} as const

export interface TreeWidget {
  dict: PDFDict
  ref?: PDFRef
  /** The names of its normal appearance's states other than Off (its on-states). */
  onStates: string[]
  /** Whether its normal appearance has an Off state. */
  hasOff: boolean
}

export interface TreeField {
  /** The terminal field's dictionary (the widget's own, for a field and widget in one). */
  dict: PDFDict
  ref?: PDFRef
  /** The full name ("person.name"); partial names of nameless nodes are skipped. */
  name: string
  kind: TreeFieldKind
  /** The field flags, inherited where the field has none. */
  flags: number
  widgets: TreeWidget[]
  /** The nodes above the field, nearest first (for inherited entries). */
  ancestors: PDFDict[]
}

/** The identity the renderer gives an annotation object ("12R", "12R3" for generation 3). */
export function widgetId(ref: PDFRef): string {
  return ref.generationNumber
    ? `${ref.objectNumber}R${ref.generationNumber}`
    : `${ref.objectNumber}R`
}

function isWidget(dict: PDFDict): boolean {
  return dict.lookup(PDFName.of('Subtype')) === PDFName.of('Widget')
}

function appearanceStates(dict: PDFDict): { on: string[]; off: boolean } {
  const ap = dict.lookup(PDFName.of('AP'))
  const normal = ap instanceof PDFDict ? ap.lookup(PDFName.of('N')) : undefined
  if (!(normal instanceof PDFDict)) return { on: [], off: false }
  const on: string[] = []
  let off = false
  for (const key of normal.keys()) {
    const name = key.decodeText()
    if (name === 'Off') off = true
    else on.push(name)
  }
  return { on, off }
}

/** An entry of the field or, failing that, of the nearest ancestor that has it. */
export function inheritedEntry(field: TreeField, key: string): PDFObject | undefined {
  const name = PDFName.of(key)
  for (const dict of [field.dict, ...field.ancestors]) {
    const value = dict.lookup(name)
    if (value !== undefined) return value
  }
  return undefined
}

function kindOf(ft: PDFObject | undefined, flags: number): TreeFieldKind {
  const type = ft instanceof PDFName ? ft.decodeText() : ''
  if (type === 'Tx') return 'text'
  if (type === 'Sig') return 'signature'
  if (type === 'Ch') return flags & FIELD_FLAG.combo ? 'combo' : 'list'
  if (type === 'Btn')
    return flags & FIELD_FLAG.push ? 'push' : flags & FIELD_FLAG.radio ? 'radio' : 'checkbox'
  return 'unknown'
}

function partialName(dict: PDFDict): string | undefined {
  const t = dict.lookup(PDFName.of('T'))
  if (t === undefined) return undefined
  return decodeText(t) ?? undefined
}

/**
 * Every terminal field of the document's form, in the order of the tree.
 * Each node is visited once; a kid that leads back into the walk or below
 * the depth budget is passed over.
 */
export function walkFieldTree(doc: PDFDocument): TreeField[] {
  const acro = doc.catalog.lookup(PDFName.of('AcroForm'))
  const fields = acro instanceof PDFDict ? acro.lookup(PDFName.of('Fields')) : undefined
  if (!(fields instanceof PDFArray)) return []
  const out: TreeField[] = []
  const visited = new Set<PDFDict>()
  const context = doc.context

  const visit = (
    entry: PDFObject | undefined,
    prefix: string,
    ancestors: PDFDict[],
    depth: number,
  ): void => {
    const dict = entry instanceof PDFRef ? context.lookup(entry) : entry
    if (!(dict instanceof PDFDict) || visited.has(dict) || depth > FIELD_TREE_DEPTH) return
    visited.add(dict)
    const ref = entry instanceof PDFRef ? entry : undefined
    const partial = partialName(dict)
    const name = partial === undefined ? prefix : prefix ? `${prefix}.${partial}` : partial
    const kids = dict.lookup(PDFName.of('Kids'))
    const fieldKids: PDFObject[] = []
    const widgetKids: Array<{ dict: PDFDict; ref?: PDFRef }> = []
    if (kids instanceof PDFArray)
      for (let i = 0; i < kids.size(); i++) {
        const raw = kids.get(i)
        const kid = kids.lookup(i)
        if (!(kid instanceof PDFDict) || visited.has(kid)) continue
        // A kid without a name and without kids of its own is a widget.
        if (kid.has(PDFName.of('T')) || kid.lookup(PDFName.of('Kids')) instanceof PDFArray)
          fieldKids.push(raw)
        else widgetKids.push({ dict: kid, ref: raw instanceof PDFRef ? raw : undefined })
      }
    if (fieldKids.length && !widgetKids.length && !isWidget(dict)) {
      for (const kid of fieldKids) visit(kid, name, [dict, ...ancestors], depth + 1)
      return
    }
    const field: TreeField = { dict, ref, name, kind: 'unknown', flags: 0, widgets: [], ancestors }
    const ff = inheritedEntry(field, 'Ff')
    field.flags = ff instanceof PDFNumber ? ff.asNumber() : 0
    field.kind = kindOf(inheritedEntry(field, 'FT'), field.flags)
    const widgets: Array<{ dict: PDFDict; ref?: PDFRef }> = isWidget(dict) ? [{ dict, ref }] : []
    widgets.push(...widgetKids)
    for (const w of widgets) {
      visited.add(w.dict)
      const states = appearanceStates(w.dict)
      field.widgets.push({ dict: w.dict, ref: w.ref, onStates: states.on, hasOff: states.off })
    }
    out.push(field)
    // Named kids below a field with widgets are fields of their own.
    for (const kid of fieldKids) visit(kid, name, [dict, ...ancestors], depth + 1)
  }

  for (let i = 0; i < fields.size(); i++) visit(fields.get(i), '', [], 0)
  return out
}

/** Each widget of the walk by its identity, with its field. */
export function widgetsById(
  fields: readonly TreeField[],
): Map<string, { field: TreeField; widget: TreeWidget }> {
  const map = new Map<string, { field: TreeField; widget: TreeWidget }>()
  for (const field of fields)
    for (const widget of field.widgets)
      if (widget.ref) map.set(widgetId(widget.ref), { field, widget })
  return map
}

/** A choice field's options as export and display texts. */
export function choiceOptions(field: TreeField): Array<{ value: string; display: string }> {
  const opt = inheritedEntry(field, 'Opt')
  if (!(opt instanceof PDFArray)) return []
  const out: Array<{ value: string; display: string }> = []
  for (let i = 0; i < opt.size(); i++) {
    const item = opt.lookup(i)
    if (item instanceof PDFArray) {
      const value = decodeText(item.lookup(0)) ?? ''
      out.push({ value, display: decodeText(item.lookup(1)) ?? value })
    } else {
      const value = decodeText(item) ?? ''
      out.push({ value, display: value })
    }
  }
  return out
}

/** The field's maximum length (/MaxLen, inherited), or nothing. */
export function maxLengthOf(field: TreeField): number | undefined {
  const n = inheritedEntry(field, 'MaxLen')
  return n instanceof PDFNumber && n.asNumber() > 0 ? n.asNumber() : undefined
}

/**
 * Whether each check box and radio button widget is on, by widget identity:
 * on when its /AS names one of its own on-states (a state name of another
 * language, or one /Opt gives the same text as another widget's, included).
 */
export function buttonStates(doc: PDFDocument): Map<string, boolean> {
  const out = new Map<string, boolean>()
  for (const field of walkFieldTree(doc)) {
    if (field.kind !== 'checkbox' && field.kind !== 'radio') continue
    for (const widget of field.widgets) {
      if (!widget.ref) continue
      const as = widget.dict.lookup(PDFName.of('AS'))
      out.set(
        widgetId(widget.ref),
        as instanceof PDFName && widget.onStates.includes(as.decodeText()),
      )
    }
  }
  return out
}

/** `buttonStates` of a file's bytes (read only: the document stands on the bytes themselves). */
export async function readButtonStates(bytes: Uint8Array): Promise<Map<string, boolean>> {
  const doc = await loadPdfDocument(bytes, {
    ignoreEncryption: true,
    updateMetadata: false,
    inPlace: true,
  })
  return buttonStates(doc)
}

/** The entries of a field that hold what it says: its value, its default and its tooltip. */
const TEXT_ENTRIES = ['V', 'DV', 'TU'] as const

/**
 * Takes the named fields that have no widget out of the form: each leaves
 * its parent's /Kids (or the form's /Fields), takes its value, default and
 * tooltip with it, also where it inherited them from a node above, and a node
 * above left without kids goes too. Fields with a widget are left alone (their
 * page's redaction removes them). Answers how many fields went.
 */
export function removeFieldsWithoutWidgets(doc: PDFDocument, names: Iterable<string>): number {
  const wanted = new Set(names)
  if (wanted.size === 0) return 0
  const acro = doc.catalog.lookup(PDFName.of('AcroForm'))
  const top = acro instanceof PDFDict ? acro.lookup(PDFName.of('Fields')) : undefined
  if (!(top instanceof PDFArray)) return 0
  const context = doc.context
  const unlink = (list: PDFArray, node: PDFDict): void => {
    for (let i = list.size() - 1; i >= 0; i--) {
      const entry = list.get(i)
      if ((entry instanceof PDFRef ? context.lookup(entry) : entry) === node) list.remove(i)
    }
  }
  let removed = 0
  for (const field of walkFieldTree(doc)) {
    if (field.widgets.length > 0 || !wanted.has(field.name)) continue
    for (const key of TEXT_ENTRIES) {
      const name = PDFName.of(key)
      const holder = [field.dict, ...field.ancestors].find((dict) => dict.has(name))
      holder?.delete(name)
    }
    // Out of the tree, and each node above that holds nothing else after it.
    let node = field.dict
    for (let level = 0; ; level++) {
      const parent = field.ancestors[level]
      const kids = parent?.lookup(PDFName.of('Kids'))
      const list = parent ? kids : top
      if (!(list instanceof PDFArray)) break
      unlink(list, node)
      if (!parent || list.size() > 0 || isWidget(parent)) break
      node = parent
    }
    removed++
  }
  return removed
}
