import { describe, expect, it } from 'vitest'
import {
  carryFormValues,
  fieldKey,
  formItemId,
  isFormItemId,
  readFieldValue,
  releasedDesignerFields,
  setFieldValueByKey,
  unionNames,
  withoutDesignerFields,
} from './formValues'
import type { DocumentRecord, FormFieldRecord, PageRecord } from './records'
import { annotation } from '../testing/records'

const field = (fields: Partial<FormFieldRecord>): FormFieldRecord => ({
  id: fields.id ?? 'f',
  type: 'text',
  name: '',
  pageNumber: 0,
  x: 0,
  y: 0,
  width: 10,
  height: 10,
  value: '',
  ...fields,
})
const radio = (id: string, onValue: string, value = false) =>
  field({ id, type: 'radio', name: 'Colour', radioGroup: 'Colour', exportValues: [onValue], value })
const page = (formFields: FormFieldRecord[]): PageRecord => ({
  pageNumber: 1,
  originalPageIndex: 0,
  width: 612,
  height: 792,
  rotation: 0,
  annotations: [],
  formFields,
})
const documentWith = (...pages: PageRecord[]) => ({ pages }) as DocumentRecord

describe('form field values', () => {
  it('names a field by its radio group or its name', () => {
    expect(fieldKey(radio('r', 'yes'))).toBe('Colour')
    expect(fieldKey(field({ name: 'Name' }))).toBe('Name')
    expect(fieldKey(field({ type: 'radio' }))).toBe('')
    expect(formItemId('Name')).toBe('form:Name')
    expect([isFormItemId('form:Name'), isFormItemId('ann-1')]).toEqual([true, false])
  })

  it.each([
    ['a radio group with no button on', [radio('a', 'yes'), radio('b', 'no')], 'Colour', ''],
    [
      'a radio group whose second button is on',
      [radio('a', 'yes'), radio('b', 'no', true)],
      'Colour',
      'no',
    ],
    ['a key no field has', [field({ name: 'Name', value: 'Ann' })], 'Other', undefined],
    [
      'a text field',
      [field({ name: 'Name', value: 'Ann' }), field({ id: 'g', name: 'Name', value: 'Bob' })],
      'Name',
      'Ann',
    ],
  ])('readFieldValue: %s', (_name, fields, key, expected) => {
    expect(readFieldValue(documentWith(page(fields)), key)).toBe(expected)
  })

  it('setFieldValueByKey switches the matching radio button on and the others off', () => {
    const fields = [radio('a', 'yes'), radio('b', 'no', true)]
    expect(setFieldValueByKey(fields, 'Colour', 'yes')).toBe(true)
    expect(fields.map((f) => f.value)).toEqual([true, false])
  })

  it('setFieldValueByKey leaves a text field alone for a number and answers false', () => {
    const fields = [field({ name: 'Age', value: '3' })]
    expect(setFieldValueByKey(fields, 'Age', 4)).toBe(false)
    expect(fields[0].value).toBe('3')
  })

  it('carryFormValues keeps typed values across an undo that brings back an older page list', () => {
    const current = [
      page([field({ name: 'Name', value: 'typed' }), radio('a', 'yes', true), radio('b', 'no')]),
    ]
    const older = [
      page([
        field({ name: 'Name', value: '' }),
        radio('a2', 'yes'),
        radio('b2', 'no', true),
        field({ name: 'Other', value: 'x' }),
      ]),
    ]
    carryFormValues(current, older)
    expect(older[0].formFields.map((f) => f.value)).toEqual(['typed', true, false, 'x'])
  })

  it('carryFormValues keeps two separate fields of one name apart, each widget by its identity', () => {
    const twin = (id: string, value: string) =>
      field({ id, name: 'Text Box 1', fieldId: id, value, fileValue: value })
    const current = [page([twin('30R', 'Formy field'), twin('32R', 'typed')])]
    const next = [page([twin('30R', 'Formy field'), twin('32R', 'Rot-ccw field')])]
    carryFormValues(current, next)
    expect(next[0].formFields.map((f) => f.value)).toEqual(['Formy field', 'typed'])
    // Widgets the next list names otherwise take nothing from a name two fields share.
    const renumbered = [page([twin('40R', ''), twin('42R', '')])]
    carryFormValues(current, renumbered)
    expect(renumbered[0].formFields.map((f) => f.value)).toEqual(['', ''])
  })

  it('leaves out designer-owned fields, and gives the list itself when there are none', () => {
    const fields = [field({ name: 'A' }), field({ name: 'B' })]
    expect(withoutDesignerFields(fields, [])).toBe(fields)
    expect(withoutDesignerFields(fields, undefined)).toBe(fields)
    expect(withoutDesignerFields(fields, ['A']).map((f) => f.name)).toEqual(['B'])
  })

  it('releases the designer-owned names no designed field claims any more', () => {
    const annotations = [
      annotation('formfield', { originalFieldName: 'A' }),
      annotation('text', { originalFieldName: 'B' }),
    ]
    expect(releasedDesignerFields(['A', 'B', 'C'], annotations)).toEqual(['B', 'C'])
    expect(unionNames(['A', 'B'], ['B', 'C', 'A'])).toEqual(['A', 'B', 'C'])
  })
})
