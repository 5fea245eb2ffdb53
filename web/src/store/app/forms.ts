/** The store's form values. They record no undo step; holds of a shared document are consulted. */
import { fieldKey, formItemId, setFieldValueByKey, withoutDesignerFields } from '../../document'
import type { DocumentRecord, FormFieldRecord } from '../../document/records'
import { defineActions } from './define'

export const formActions = defineActions({
  setFormFields(id: string, pageNumber: number, fields: FormFieldRecord[]): void {
    const page = this.doc(id)?.pages.find((p) => p.pageNumber === pageNumber)
    if (!page) return
    page.formFields = withoutDesignerFields(fields, page.designerFields)
    for (const [key, value] of Object.entries(this.formLive[id] ?? {}))
      setFieldValueByKey(page.formFields, key, value)
  },

  refuseField(doc: DocumentRecord, field: FormFieldRecord): boolean {
    if (!doc.shared) return false
    const key = fieldKey(field)
    if (!key) return false
    if (!this.refuseHeld(doc.id, [formItemId(key)])) return false
    this.formRemoteTick++
    return true
  },

  formFilled(doc: DocumentRecord, field: FormFieldRecord): void {
    if (doc.shared) {
      const key = fieldKey(field)
      this.formTouched = {
        ...this.formTouched,
        [doc.id]: { ...this.formTouched[doc.id], [key]: true },
      }
    }
    this.markupChanged(doc)
  },

  findField(doc: DocumentRecord, fieldId: string): FormFieldRecord | undefined {
    for (const page of doc.pages) {
      const field = page.formFields.find((f) => f.id === fieldId)
      if (field) return field
    }
    return undefined
  },

  updateFormFieldValue(
    id: string,
    fieldId: string,
    value: string | boolean,
    fromUser = true,
  ): void {
    const doc = this.doc(id)
    const field = doc && this.findField(doc, fieldId)
    if (!doc || !field) return
    if (fromUser && this.refuseField(doc, field)) return
    field.value = value
    if (fromUser) this.formFilled(doc, field)
  },

  updateRadioGroupValue(id: string, group: string, fieldId: string): void {
    const doc = this.doc(id)
    if (!doc) return
    const found = this.findField(doc, fieldId)
    if (found && this.refuseField(doc, found)) return
    for (const page of doc.pages)
      for (const f of page.formFields)
        if (f.type === 'radio' && f.radioGroup === group) f.value = f.id === fieldId
    if (found) this.formFilled(doc, found)
    else doc.isModified = true
  },
})
