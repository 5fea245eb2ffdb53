import type { AnnotationRecord, AnnotationType, FormFieldRecord } from '../document/records'

const when = new Date('2026-01-02T03:04:05.678Z')

/** An annotation record with plain defaults and the given fields. */
export function annotation(
  type: AnnotationType,
  fields: Partial<AnnotationRecord> & { id?: string } = {},
): AnnotationRecord {
  return {
    id: fields.id ?? `${type}-1`,
    type,
    pageNumber: 1,
    x: 72,
    y: 72,
    width: 120,
    height: 30,
    color: '#cc0000',
    opacity: 1,
    content: '',
    fontSize: 14,
    fontFamily: 'Arial',
    strokeWidth: 2,
    createdAt: when,
    updatedAt: when,
    ...fields,
  }
}

/** A fillable field of the document's form with a plain box and the given fields. */
export function formField(
  fields: Partial<FormFieldRecord> & Pick<FormFieldRecord, 'id' | 'type' | 'name'>,
): FormFieldRecord {
  return { pageNumber: 0, x: 72, y: 72, width: 120, height: 20, value: '', ...fields }
}
