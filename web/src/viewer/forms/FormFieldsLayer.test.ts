import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import type { FormFieldRecord } from '../../document/records'
import { createInterfaceI18n } from '../../i18n'
import FormFieldsLayer from './FormFieldsLayer.vue'

const field = (name: string, negStyle: number): FormFieldRecord => ({
  id: name,
  name,
  type: 'text',
  pageNumber: 0,
  x: 0,
  y: 0,
  width: 100,
  height: 20,
  value: '',
  formatScript: `AFNumber_Format(2, 0, ${negStyle}, 0, "", true);`,
})

describe('the fields layer', () => {
  it('shows a negative number in red where its format asks for it (negative styles 1 and 3)', () => {
    const fields = [field('a', 0), field('b', 1), field('c', 2), field('d', 3), field('e', 1)]
    const values = { a: '-1.00', b: '(1.00)', c: '(1.00)', d: '(1.00)', e: '1.00' }
    const w = mount(FormFieldsLayer, {
      props: {
        fields,
        values,
        prefilled: new Set<string>(),
        zoom: 1,
        frozen: () => false,
        holder: () => null,
      },
      global: { plugins: [createInterfaceI18n('en')] },
    })
    const colours = w
      .findAll('input.form-field-text')
      .map((i) => (i.element as HTMLInputElement).style.color)
    expect(colours.map((c) => c !== '')).toEqual([false, true, false, true, false])
  })

  it('formats a typed number when its field loses the focus, and leaves other texts as typed', async () => {
    const fields = [field('a', 1), field('b', 0), { ...field('c', 0), formatScript: undefined }]
    const values = { a: '-3765.5', b: 'n/a', c: '12' }
    const w = mount(FormFieldsLayer, {
      props: {
        fields,
        values,
        prefilled: new Set<string>(),
        zoom: 1,
        frozen: () => false,
        holder: () => null,
      },
      global: { plugins: [createInterfaceI18n('en')] },
    })
    for (const input of w.findAll('input.form-field-text')) await input.trigger('blur')
    const changes = (w.emitted('change') ?? []).map(([f, v]) => [(f as FormFieldRecord).name, v])
    expect(changes).toEqual([['a', '-3,765.50']])
    expect(w.emitted('leave')).toHaveLength(3)
  })

  it("stops input at a field's maximum length and shows list boxes as lists", () => {
    const comb = { ...field('code', 0), formatScript: undefined, maxLength: 2, comb: true }
    const list: FormFieldRecord = {
      ...field('multi', 0),
      formatScript: undefined,
      type: 'listbox',
      multiSelect: true,
      options: ['One', 'Two', 'Three'],
      exportValues: ['e1', 'e2', 'e3'],
    }
    const w = mount(FormFieldsLayer, {
      props: {
        fields: [comb, list],
        values: { code: '', multi: 'e1\ne3' },
        prefilled: new Set<string>(),
        zoom: 1,
        frozen: () => false,
        holder: () => null,
      },
      global: { plugins: [createInterfaceI18n('en')] },
    })
    expect(w.find('input.form-field-text').attributes('maxlength')).toBe('2')
    const select = w.find('select.form-field-listbox').element as HTMLSelectElement
    expect(select.multiple).toBe(true)
    expect([...select.options].filter((o) => o.selected).map((o) => o.value)).toEqual(['e1', 'e3'])
    expect([...select.options].map((o) => o.text.trim())).toEqual(['One', 'Two', 'Three'])
  })
})

describe('each kind of field', () => {
  it('is the control of its kind, carries its name and holder, and gives back what is typed or chosen', async () => {
    const base = { ...field('x', 0), formatScript: undefined }
    const fields: FormFieldRecord[] = [
      { ...base, id: 't', name: 'line', maxLength: 5 },
      { ...base, id: 'm', name: 'notes', type: 'multiline' },
      { ...base, id: 'c', name: 'agree', type: 'checkbox' },
      { ...base, id: 'r', name: 'pick', type: 'radio', radioGroup: 'g' },
    ]
    const values = { t: 'abc', m: 'one\ntwo', c: true, r: false }
    const w = mount(FormFieldsLayer, {
      props: {
        fields,
        values,
        prefilled: new Set<string>(),
        zoom: 1,
        frozen: (f: FormFieldRecord) => f.id === 'm',
        holder: (f: FormFieldRecord) => (f.id === 'c' ? 'Ana' : null),
      },
      global: { plugins: [createInterfaceI18n('en')] },
    })
    const line = w.get<HTMLInputElement>('input.form-field-text')
    expect([line.element.type, line.element.value, line.element.maxLength]).toEqual([
      'text',
      'abc',
      5,
    ])
    const notes = w.get<HTMLTextAreaElement>('textarea.form-field-multiline')
    expect([notes.element.value, notes.element.readOnly]).toEqual(['one\ntwo', true])
    expect(line.element.readOnly).toBe(false)
    expect(notes.attributes('aria-label')).toBe('notes')
    const agree = w.get('label.form-field-checkbox')
    expect([agree.attributes('data-held-by'), agree.attributes('data-field-name')]).toEqual([
      'Ana',
      'agree',
    ])
    expect(agree.attributes('title')).toContain('Ana')
    expect(agree.get<HTMLInputElement>('input[type=checkbox]').element.checked).toBe(true)
    expect(w.get('label.form-field-radio').attributes('data-held-by')).toBeUndefined()
    expect(w.get<HTMLInputElement>('label.form-field-radio input').element.name).toBe('g')

    await line.setValue('abcd')
    await w.get('label.form-field-checkbox input').setValue(false)
    await w.get('label.form-field-radio input').setValue(true)
    const changes = (w.emitted('change') ?? []).map(([f, v]) => [(f as FormFieldRecord).id, v])
    expect(changes).toEqual([
      ['t', 'abcd'],
      ['c', false],
      ['r', true],
    ])
  })
})
