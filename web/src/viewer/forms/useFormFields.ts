/**
 * The viewer's fillable fields: read from each page as it is drawn, shown as
 * live inputs (FormFieldsLayer), filled in through the store (which consults
 * the office's holds), and calculated fields worked out after each change.
 * One instance per viewer; the values survive in the page records and the
 * view cache.
 */
import { reactive, ref, shallowRef, watch } from 'vue'
import type { DocumentRecord, FormFieldRecord, PageRecord } from '../../document/records'
import { fieldKey, formItemId } from '../../document/formValues'
import { withoutDesignerFields } from '../../document/formValues'
import type { useAppStore } from '../../store/app'
import { hubExtensions } from '../../app/extensions'
import { runCalculations } from './calculations'
import { readButtonStates } from '../../document/fieldTree'
import {
  INPUT_TYPES,
  ambiguousButtons,
  fieldsOfWidgets,
  readPageFields,
  type PointConverter,
  type WidgetData,
} from './readFields'

type Store = ReturnType<typeof useAppStore>

const FIRST_RUN_DELAY_MS = 100

/** Documents whose calculation notice was shown (once per document in this window). */
const calculationNoticeShown = new Set<string>()

/** What the renderer's field objects tell of the widgets: their fields, and where needed their states. */
export interface WidgetFields {
  /** The field of each widget of a field with several, by widget id. */
  fieldOf: Map<string, string>
  /**
   * Whether each check box and radio button widget is on, read from the file
   * where the renderer's values cannot tell (widgets of one field showing the
   * same export text for different states).
   */
  states?: Map<string, boolean>
}

const widgetFields = new WeakMap<object, Promise<WidgetFields>>()

/**
 * The fields of the widgets of a renderer's document (read once per
 * document; none when the renderer cannot tell), with the buttons' states
 * read from `bytes` where their export texts are ambiguous.
 */
export function widgetFieldsOf(
  pdfDoc: { getFieldObjects(): Promise<unknown> },
  bytes: () => Uint8Array,
): Promise<WidgetFields> {
  let known = widgetFields.get(pdfDoc)
  if (!known) {
    known = pdfDoc.getFieldObjects().then(
      async (objects) => {
        const fieldOf = fieldsOfWidgets(objects)
        if (!ambiguousButtons(objects)) return { fieldOf }
        try {
          return { fieldOf, states: await readButtonStates(bytes()) }
        } catch (err) {
          console.warn("Could not read the states of the form's buttons:", err)
          return { fieldOf }
        }
      },
      (err) => {
        console.warn('Could not read the form fields:', err)
        return { fieldOf: new Map<string, string>() }
      },
    )
    widgetFields.set(pdfDoc, known)
  }
  return known
}

/** The ids of the widgets the fields layer shows as inputs (left out of the page picture). */
export function inputWidgetIds(annotations: readonly unknown[]): string[] {
  const ids: string[] = []
  for (const a of annotations as WidgetData[]) {
    if (a.subtype !== 'Widget' || !a.id) continue
    const input =
      a.fieldType === 'Tx' ||
      a.fieldType === 'Ch' ||
      (a.fieldType === 'Btn' && (a.checkBox || a.radioButton))
    if (input) ids.push(String(a.id))
  }
  return ids
}

/** Whether two widgets belong to one field: by the field object where both know it, else by name. */
export function sameField(a: FormFieldRecord, b: FormFieldRecord): boolean {
  return a.fieldId && b.fieldId ? a.fieldId === b.fieldId : a.name === b.name
}

export function useFormFields(store: Store, doc: () => DocumentRecord) {
  /** The fields read from each page, by the page's index in the bytes. */
  const formFields = shallowRef(new Map<number, FormFieldRecord[]>())
  /** The value shown in each field, by field id. */
  const values = reactive<Record<string, unknown>>({})
  /** Fields whose value was a non-empty text when read. */
  const prefilled = reactive(new Set<string>())
  /** Shown while the form has calculations that are not worked out here. */
  const calculationNotice = ref(false)
  let firstRun: ReturnType<typeof setTimeout> | null = null

  const shared = () => !!doc().shared
  const liveOffice = () => {
    const d = doc()
    return d.shared && store.liveMarkup[d.id] ? d.shared.docId : null
  }

  function recordOf(index: number): PageRecord | undefined {
    return doc().pages.find((p) => p.originalPageIndex === index)
  }

  /** Reads a page's fields after its picture is drawn (A). */
  function readPage(
    index: number,
    annotations: readonly unknown[],
    viewport: PointConverter,
    zoom: number,
    widgets?: WidgetFields,
  ): void {
    const record = recordOf(index)
    const fields = readPageFields(
      annotations,
      viewport,
      zoom,
      index,
      record?.formFields ?? [],
      widgets?.fieldOf,
      widgets?.states,
    )
    if (fields.length === 0) return
    // A widget of a field changed on another page shows the field's value.
    const changed = new Map<string, string | boolean>()
    for (const page of doc().pages)
      if (page.originalPageIndex !== index)
        for (const f of page.formFields)
          if (f.fieldId && f.type !== 'radio' && f.value !== f.fileValue)
            changed.set(f.fieldId, f.value)
    for (const f of fields)
      if (f.fieldId && f.type !== 'radio' && changed.has(f.fieldId))
        f.value = changed.get(f.fieldId)!
    const next = new Map(formFields.value)
    next.set(index, fields)
    formFields.value = next
    for (const f of fields) {
      values[f.id] = f.value
      if (typeof f.value === 'string' && f.value !== '') prefilled.add(f.id)
    }
    if (record)
      store.setFormFields(
        doc().id,
        record.pageNumber,
        fields.map((f) => ({ ...f })),
      )
    if (shared()) refresh()
  }

  /** The fields shown on a page: those the form designer has not taken over (B). */
  function shownFields(page: PageRecord): FormFieldRecord[] {
    const fields = formFields.value.get(page.originalPageIndex)
    if (!fields) return []
    return withoutDesignerFields(fields, page.designerFields).filter(
      (f) => !f.hidden && (INPUT_TYPES.has(f.type) || f.type === 'signature'),
    )
  }

  function allFields(): FormFieldRecord[] {
    return [...formFields.value.entries()].sort(([a], [b]) => a - b).flatMap(([, list]) => list)
  }

  /** Works out the calculated fields after a change of `changedName`, or all of them (E). */
  function calculate(changedName?: string, fromUser = true): void {
    const id = doc().id
    const { unsupported } = runCalculations({
      fields: allFields(),
      value: (fieldId) => values[fieldId],
      set: (field, text) => {
        values[field.id] = text
        store.updateFormFieldValue(id, field.id, text, fromUser)
      },
      changedName,
    })
    if (unsupported.length && !calculationNoticeShown.has(id)) {
      calculationNoticeShown.add(id)
      calculationNotice.value = true
    }
  }

  /** A value typed, ticked or chosen (D). */
  function change(field: FormFieldRecord, value: string | boolean): void {
    if (field.readOnly) return
    const id = doc().id
    values[field.id] = value
    if (field.type === 'radio' && field.radioGroup) {
      store.updateRadioGroupValue(id, field.radioGroup, field.id)
      for (const f of formFields.value.get(field.pageNumber) ?? [])
        if (f.type === 'radio' && f.radioGroup === field.radioGroup)
          values[f.id] = f.id === field.id
    } else store.updateFormFieldValue(id, field.id, value)
    if (field.type === 'checkbox') tickTogether(field, value === true)
    else if (field.type !== 'radio') showTogether(field, value)
    calculate(field.name)
  }

  /**
   * The widgets of one check box field act as one: ticking one ticks those
   * with its on-value and unticks those with another; unticking it unticks
   * those with its on-value.
   */
  function tickTogether(field: FormFieldRecord, on: boolean): void {
    const onValue = field.exportValues?.[0]
    for (const f of allFields()) {
      if (f.id === field.id || f.type !== 'checkbox' || !sameField(f, field)) continue
      const same = f.exportValues?.[0] === onValue
      const next = same ? on : on ? false : values[f.id] === true
      if (values[f.id] === next) continue
      values[f.id] = next
      store.updateFormFieldValue(doc().id, f.id, next)
    }
  }

  /** Every widget of the field shows the value given through one of them. */
  function showTogether(field: FormFieldRecord, value: string | boolean): void {
    for (const f of allFields()) {
      if (f.id === field.id || f.type !== field.type || !sameField(f, field)) continue
      if (values[f.id] === value) continue
      values[f.id] = value
      store.updateFormFieldValue(doc().id, f.id, value)
    }
  }

  /** Shows the values the page records hold again (F). */
  function refresh(): void {
    const stored = new Map<string, unknown>()
    for (const page of doc().pages) for (const f of page.formFields) stored.set(f.id, f.value)
    for (const list of formFields.value.values())
      for (const f of list) if (stored.has(f.id)) values[f.id] = stored.get(f.id)
  }

  /** The field may not be changed now (G). */
  function frozen(field: FormFieldRecord): boolean {
    if (field.readOnly) return true
    const d = doc()
    if (store.checkedOutBy[d.id]) return true
    return shared() && !!store.heldByOther(d.id, formItemId(fieldKey(field)))
  }

  function holder(field: FormFieldRecord): string | null {
    return shared() ? store.heldByOther(doc().id, formItemId(fieldKey(field))) : null
  }

  function enter(field: FormFieldRecord): void {
    const office = liveOffice()
    const key = fieldKey(field)
    if (office && key) void hubExtensions.holdOfficeItem?.(doc().id, formItemId(key))
  }

  function leave(): void {
    const office = liveOffice()
    if (office) void hubExtensions.holdOfficeItem?.(doc().id, null)
  }

  /** A full load begins: what was read stays until pages are read again. */
  function loading(): void {
    prefilled.clear()
    if (firstRun) clearTimeout(firstRun)
    firstRun = null
  }

  /** A full load ended (well or not): the first calculation run follows. */
  function loaded(): void {
    if (firstRun) clearTimeout(firstRun)
    firstRun = setTimeout(() => {
      firstRun = null
      calculate(undefined, false)
    }, FIRST_RUN_DELAY_MS)
  }

  /** Takes the fields and values of the view cache. */
  function restore(fields: Map<number, unknown[]>, cached: Record<string, unknown>): void {
    formFields.value = new Map(fields as Map<number, FormFieldRecord[]>)
    for (const key of Object.keys(values)) delete values[key]
    Object.assign(values, cached)
    prefilled.clear()
    for (const [id, v] of Object.entries(cached))
      if (typeof v === 'string' && v !== '') prefilled.add(id)
    if (shared()) refresh()
  }

  watch(
    () => store.formRemoteTick,
    () => {
      if (shared()) refresh()
    },
  )
  // Values written to the records from elsewhere (a form autofill, its undo)
  // show at once.
  watch(
    () => doc().pages.map((p) => p.formFields.map((f) => f.value)),
    () => refresh(),
    { deep: true },
  )

  function dispose(): void {
    if (firstRun) clearTimeout(firstRun)
    firstRun = null
  }

  return {
    formFields,
    values,
    prefilled,
    calculationNotice,
    readPage,
    shownFields,
    change,
    calculate,
    refresh,
    frozen,
    holder,
    enter,
    leave,
    loading,
    loaded,
    restore,
    dispose,
  }
}

export type FormFields = ReturnType<typeof useFormFields>
