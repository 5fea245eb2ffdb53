// Taking over a document's fields (one undo step) and the properties dialog,
// opened through the hub's dispatcher with the viewer's action ids.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'

const calls: Array<{ name: string; args?: Record<string, unknown> }> = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args })
    return null
  }),
  listen: vi.fn(async () => () => {}),
}))

const { pagesPdf } = await import('../../testing/pdfTools')
const { formField } = await import('../../testing/records')
const { mountTools, inBody } = await import('../testHarness')
const { wholeNumber, labelPlacement } = await import('./formDesign')

afterEach(() => {
  calls.length = 0
  document.body.innerHTML = ''
})

const messages = () =>
  calls
    .filter((c) => c.name.startsWith('plugin:dialog|message'))
    .map((c) => String(c.args?.message))

function type(selector: string, value: string): void {
  const input = inBody(selector) as HTMLInputElement
  input.value = value
  input.dispatchEvent(new Event('input'))
}

describe('taking over fields', () => {
  it('turns a radio group into one designed field per button, keeps push buttons, in one undo step', async () => {
    const { dispatch, store, doc } = await mountTools(pagesPdf(1))
    const page = doc().pages[0]
    store.setFormFields(doc().id, page.pageNumber, [
      formField({
        id: 'r1',
        type: 'radio',
        name: 'size',
        radioGroup: 'size',
        exportValues: ['S'],
        value: false,
      }),
      formField({
        id: 'r2',
        type: 'radio',
        name: 'size',
        radioGroup: 'size',
        exportValues: ['M'],
        value: true,
      }),
      formField({
        id: 'r3',
        type: 'radio',
        name: 'size',
        radioGroup: 'size',
        exportValues: ['L'],
        value: false,
      }),
      formField({ id: 't', type: 'multiline', name: '', value: 'hello', maxLength: 0 }),
      formField({ id: 'b', type: 'button', name: 'go' }),
    ])
    await dispatch('edit-form-fields')
    const designed = doc().pages[0].annotations.filter((a) => a.type === 'formfield')
    expect(
      designed.map((a) => [
        a.fieldType,
        a.fieldName,
        a.exportValue,
        a.fieldChecked,
        a.originalFieldName,
      ]),
    ).toEqual([
      ['radio', 'size', 'S', false, 'size'],
      ['radio', 'size', 'M', true, 'size'],
      ['radio', 'size', 'L', false, 'size'],
      ['text', 'field', undefined, undefined, undefined],
    ])
    expect(designed[3]).toMatchObject({ multiline: true, fieldValue: 'hello' })
    expect(designed[3].maxLength).toBeUndefined()
    expect(doc().pages[0].formFields.map((f) => f.id)).toEqual(['b'])
    expect(doc().pages[0].designerFields).toEqual(['size'])
    // Again: nothing left to take over.
    await dispatch('edit-form-fields')
    expect(messages()).toEqual([
      'This document’s 4 form fields are already editable — click one to change it. Fields you add become part of the document when you save it.',
    ])
    store.undo()
    expect(doc().pages[0].annotations).toEqual([])
    expect(doc().pages[0].formFields.map((f) => f.id)).toEqual(['r1', 'r2', 'r3', 't', 'b'])
  })

  it('says when there is nothing to take over', async () => {
    const { dispatch, store, doc } = await mountTools(pagesPdf(1))
    store.setFormFields(doc().id, 1, [formField({ id: 's', type: 'signature', name: 'sig' })])
    await dispatch('edit-form-fields')
    expect(messages()).toEqual([
      'This document has no form fields that can be edited (text fields, checkboxes, and dropdowns).',
    ])
  })
})

describe('the properties dialog', () => {
  it.each([
    ['12ab', 12],
    ['0', 0],
    ['abc', undefined],
    ['-3', undefined],
  ])('reads %s as %s', (text, n) => {
    expect(wholeNumber(text)).toBe(n)
  })

  it('places a label above a field near the top at 0, and right of a checkbox', () => {
    const base = {
      id: 'f',
      type: 'formfield',
      pageNumber: 1,
      x: 50,
      y: 10,
      width: 100,
      height: 20,
    } as never
    expect(labelPlacement(base)).toEqual({ x: 50, y: 0 })
    expect(
      labelPlacement({
        ...(base as object),
        fieldType: 'checkbox',
        width: 14,
        height: 14,
      } as never),
    ).toEqual({
      x: 70,
      y: 10,
    })
  })

  it('applies the properties and adds the label above the field', async () => {
    const { dispatch, store, doc } = await mountTools(pagesPdf(1))
    store.setFormFields(doc().id, 1, [
      formField({ id: 't', type: 'text', name: 'city', value: '' }),
    ])
    await dispatch('edit-form-fields')
    const field = doc().pages[0].annotations[0]
    await dispatch('edit-form-field')
    expect(inBody('[data-testid=form-field-modal]')).toBeNull()
    store.setFormFields(doc().id, 1, [])
    ;(await import('../../app/actions')).dispatchRegisteredAction('edit-form-field', field.id)
    await flushPromises()
    await (await import('../../components/lazyDialog')).dialogsLoaded()
    type('[data-testid=ff-label]', 'Town')
    type('[data-testid=ff-max]', '0')
    type('[data-testid=ff-tab]', '0')
    await flushPromises()
    inBody('[data-testid=ff-ok]')!.click()
    await flushPromises()
    const [updated, label] = doc().pages[0].annotations
    expect(updated).toMatchObject({ fieldName: 'city', tabIndex: 0 })
    expect(updated.maxLength).toBeUndefined()
    expect(label).toMatchObject({
      id: `label-${field.id}`,
      content: 'Town',
      y: Math.max(0, field.y - 16),
    })
    expect(inBody('[data-testid=form-field-modal]')).toBeNull()
  })
})
