/**
 * The form designer's work for the hub: taking over the document's fields
 * (one undo step), and applying, labelling and deleting a designed field.
 */
import { reactive } from 'vue'
import type { AnnotationRecord, PageRecord } from '../../document/records'
import { showInfo, xfaGuard } from '../../shell/messages'
import type { ToolContext } from '../context'
import { newLabel, takeOverPage, type FieldProps } from './formDesign'

export function createFormDesignFlow(ctx: ToolContext) {
  const state = reactive({ fieldId: null as string | null })
  const { store } = ctx

  function findAnnotation(id: string): AnnotationRecord | undefined {
    for (const page of store.activeDocument?.pages ?? []) {
      const found = page.annotations.find((a) => a.id === id)
      if (found) return found
    }
    return undefined
  }

  const selected = () => (state.fieldId ? findAnnotation(state.fieldId) : undefined)

  function edit(arg: unknown): void {
    const id = typeof arg === 'string' ? arg : (arg as { id?: string } | undefined)?.id
    if (id && findAnnotation(id)?.type === 'formfield') state.fieldId = id
  }

  function convertExisting(): void {
    const doc = store.activeDocument
    if (!doc || xfaGuard(doc)) return
    const id = doc.id
    type Saved = Pick<PageRecord, 'annotations' | 'formFields' | 'designerFields'>
    const before = new Map<PageRecord, Saved>()
    const after = new Map<PageRecord, Saved>()
    let converted = 0
    for (const page of doc.pages) {
      const taken = takeOverPage(page)
      if (!taken.designed.length) continue
      before.set(page, {
        annotations: page.annotations,
        formFields: page.formFields,
        designerFields: page.designerFields,
      })
      page.annotations = [...page.annotations, ...taken.designed]
      page.formFields = taken.keep
      page.designerFields = taken.designerFields
      after.set(page, {
        annotations: page.annotations,
        formFields: page.formFields,
        designerFields: page.designerFields,
      })
      converted += taken.designed.length
    }
    if (converted) {
      doc.isModified = true
      store.setTool('select')
      const put = (states: Map<PageRecord, Saved>) => {
        for (const [page, s] of states) Object.assign(page, s)
        const d = store.documents.find((x) => x.id === id)
        if (d) d.isModified = true
      }
      store.pushHistory(id, {
        type: 'content',
        label: { key: 'history.takeOverFields', params: { count: converted } },
        undo: () => put(before),
        redo: () => put(after),
      })
      return
    }
    const designed = doc.pages.reduce(
      (n, p) => n + p.annotations.filter((a) => a.type === 'formfield').length,
      0,
    )
    if (designed) {
      store.setTool('select')
      showInfo(ctx.t('formField.alreadyEditable', { count: designed }, designed))
    } else showInfo(ctx.t('formField.noneEditable'))
  }

  function labelOf(field: AnnotationRecord): AnnotationRecord | undefined {
    return findAnnotation(`label-${field.id}`)
  }

  function save(props: FieldProps): void {
    const doc = store.activeDocument
    const field = selected()
    if (!doc || !field) return
    const { fieldLabel, ...rest } = props
    const updated: AnnotationRecord = { ...field, ...rest, updatedAt: new Date() }
    for (const key of ['tabIndex', 'maxLength'] as const)
      if (key in rest && rest[key] === undefined) delete updated[key]
    store.updateAnnotation(doc.id, updated)
    const label = labelOf(field)
    if (fieldLabel) {
      if (label)
        store.updateAnnotation(doc.id, { ...label, content: fieldLabel, updatedAt: new Date() })
      else store.addAnnotation(doc.id, newLabel(field, fieldLabel))
    } else if (label) store.deleteAnnotation(doc.id, label.id)
    state.fieldId = null
  }

  function remove(): void {
    const doc = store.activeDocument
    const field = selected()
    if (!doc || !field) return
    const label = labelOf(field)
    if (label) store.deleteAnnotation(doc.id, label.id)
    store.deleteAnnotation(doc.id, field.id)
    state.fieldId = null
  }

  return {
    state,
    selected,
    labelText: () => {
      const f = selected()
      return f ? (labelOf(f)?.content ?? '') : ''
    },
    edit,
    convertExisting,
    save,
    remove,
    close: () => (state.fieldId = null),
  }
}
