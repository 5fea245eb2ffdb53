/**
 * Filling the active document's fields from the user's details, as one undo
 * step (undo puts every field's value back).
 */
import { reactive } from 'vue'
import { v4 as uuidv4 } from 'uuid'
import type { FormFieldRecord } from '../../document/records'
import { showInfo, xfaGuard } from '../../shell/messages'
import type { ToolContext } from '../context'
import type { AutofillFill } from './autofill'

export function createAutofillFlow(ctx: ToolContext, refresh: () => void = () => {}) {
  const state = reactive({ open: false })

  function open(): void {
    const doc = ctx.store.activeDocument
    if (!doc?.data || xfaGuard(doc)) return
    state.open = true
  }

  function fill(items: AutofillFill[]): void {
    state.open = false
    const { store } = ctx
    const doc = store.activeDocument
    if (!doc || !items.length) return
    const before = new Map<string, string | boolean>()
    const added: Array<{ pageNumber: number; field: FormFieldRecord }> = []
    const applied = new Map<string, string>()
    for (const item of items) {
      const targets = doc.pages.flatMap((p) =>
        p.formFields.filter(
          (f) => f.name === item.name && f.type !== 'checkbox' && f.type !== 'radio',
        ),
      )
      if (targets.length) {
        for (const f of targets) {
          if (!before.has(f.id)) before.set(f.id, f.value)
          store.updateFormFieldValue(doc.id, f.id, item.value)
          applied.set(f.id, item.value)
        }
        continue
      }
      const page = doc.pages.find((p) => p.originalPageIndex === item.pageIndex)
      if (!page) continue
      const field: FormFieldRecord = {
        id: uuidv4(),
        type: 'text',
        name: item.name,
        value: item.value,
        pageNumber: page.originalPageIndex,
        x: 0,
        y: 0,
        width: 0,
        height: 0,
        required: false,
        readOnly: false,
      }
      store.setFormFields(doc.id, page.pageNumber, [...page.formFields, field])
      added.push({ pageNumber: page.pageNumber, field })
    }
    doc.isModified = true
    const id = doc.id
    store.pushHistory(id, {
      type: 'content',
      label: { key: 'history.autofill' },
      undo: () => {
        for (const [fieldId, value] of before) store.updateFormFieldValue(id, fieldId, value, false)
        const d = store.documents.find((x) => x.id === id)
        for (const a of added) {
          const page = d?.pages.find((p) => p.pageNumber === a.pageNumber)
          if (page) page.formFields = page.formFields.filter((f) => f.id !== a.field.id)
        }
        refresh()
      },
      redo: () => {
        for (const [fieldId, value] of applied)
          store.updateFormFieldValue(id, fieldId, value, false)
        const d = store.documents.find((x) => x.id === id)
        for (const a of added) {
          const page = d?.pages.find((p) => p.pageNumber === a.pageNumber)
          if (page && !page.formFields.includes(a.field))
            page.formFields = [...page.formFields, a.field]
        }
        refresh()
      },
    })
    refresh()
    showInfo(ctx.t('autofill.filled', { count: items.length }, items.length))
  }

  return { state, open, fill, close: () => (state.open = false) }
}
