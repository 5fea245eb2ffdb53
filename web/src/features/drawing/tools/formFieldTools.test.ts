import { describe, expect, it, vi } from 'vitest'
import type { AnnotationRecord, FormFieldRecord, PageRecord } from '../../../document/records'
import type { ToolContext, ToolPointer } from '../tool'

const dispatched: Array<[string, unknown]> = []
vi.mock('../../../app/actions', async (original) => ({
  ...(await original<typeof import('../../../app/actions')>()),
  dispatchRegisteredAction: (name: string, arg: unknown) => dispatched.push([name, arg]),
}))
const { formFieldTool } = await import('./formFieldTools')
const { newFieldDefaults, uniqueFieldName } = await import('../../formDesign/formDesign')

const designed = (pageNumber: number, over: Partial<AnnotationRecord>) =>
  ({ id: crypto.randomUUID(), type: 'formfield', pageNumber, ...over }) as AnnotationRecord
const page = (pageNumber: number, annotations: AnnotationRecord[] = [], names: string[] = []) =>
  ({
    pageNumber,
    originalPageIndex: pageNumber - 1,
    annotations,
    formFields: names.map((name) => ({ name }) as FormFieldRecord),
  }) as PageRecord

describe('names and defaults of new fields', () => {
  it('take the smallest free number after the names of designed and fillable fields', () => {
    const pages = [page(1, [designed(1, { fieldName: 'field_2' })], ['field_1']), page(2)]
    expect(uniqueFieldName('field', pages)).toBe('field_3')
    expect(uniqueFieldName('signature', pages)).toBe('signature_1')
    expect(newFieldDefaults('form-dropdown', 1, pages)).toEqual({
      fieldType: 'dropdown',
      fieldName: 'field_3',
    })
  })

  it('put radio buttons placed one after another on a page into the newest one’s group', () => {
    const older = designed(1, {
      fieldType: 'radio',
      fieldName: 'field_1',
      exportValue: 'choice_1',
      createdAt: '2026-01-01T00:00:00Z',
    })
    const renamed = designed(1, {
      fieldType: 'radio',
      fieldName: 'size',
      exportValue: 'choice_2',
      createdAt: '2026-01-02T00:00:00Z',
    })
    expect(newFieldDefaults('form-radio', 1, [page(1)])).toEqual({
      fieldType: 'radio',
      fieldName: 'field_1',
      exportValue: 'choice_1',
    })
    expect(newFieldDefaults('form-radio', 1, [page(1, [older])]).exportValue).toBe('choice_2')
    // The newest radio button decides, after its group was renamed.
    expect(newFieldDefaults('form-radio', 1, [page(1, [older, renamed])])).toMatchObject({
      fieldName: 'size',
      exportValue: 'choice_2',
    })
    // Another page starts a group of its own.
    expect(newFieldDefaults('form-radio', 2, [page(1, [older]), page(2)]).fieldName).toBe('field_2')
  })
})

function context(rotation = 0) {
  const pages = [page(1)]
  const added: AnnotationRecord[] = []
  const ctx = {
    store: {
      documents: [{ id: 'd', pages }],
      addAnnotation: (_: string, a: AnnotationRecord) => {
        added.push(a)
        pages[0].annotations.push(a)
        return true
      },
    },
    docId: 'd',
    pageNumber: 1,
    rotation,
    size: { width: 612, height: 792 },
    zoom: 1,
  } as unknown as ToolContext
  return { ctx, added }
}
const at = (x: number, y: number, onPage = true) => ({ point: { x, y }, onPage }) as ToolPointer

describe('placing a field', () => {
  it('creates a field from a drag larger than 5 units and opens its properties', () => {
    dispatched.length = 0
    const { ctx, added } = context()
    const tool = formFieldTool('form-text')(ctx)
    tool.press(at(100, 100))
    tool.move(at(104, 103))
    expect(tool.preview?.boxes?.[0].kind).toBe('formfield-preview')
    tool.release(at(104, 103))
    expect(added).toHaveLength(0)
    tool.press(at(100, 100))
    tool.move(at(250, 120))
    tool.release(at(250, 120))
    expect(added[0]).toMatchObject({
      type: 'formfield',
      fieldType: 'text',
      fieldName: 'field_1',
      color: '#1A73E8',
      opacity: 1,
      x: 100,
      y: 100,
      width: 150,
      height: 20,
    })
    expect(dispatched).toEqual([['edit-form-field', added[0]]])
  })

  it('ends the drag as the pointer leaves the page, with the box reached so far', () => {
    const { ctx, added } = context()
    const tool = formFieldTool('form-signature')(ctx)
    tool.press(at(500, 700))
    tool.move(at(600, 760))
    tool.move(at(640, 800, false))
    expect(tool.preview).toBeNull()
    expect(added[0]).toMatchObject({ fieldName: 'signature_1', width: 100, height: 60 })
  })

  it('stores a wide box drawn on a page turned 90 degrees as a tall box of the unturned page', () => {
    const { ctx, added } = context(90)
    const tool = formFieldTool('form-checkbox')(ctx)
    tool.press(at(100, 50))
    tool.release(at(300, 80))
    expect(added[0].width).toBeCloseTo(30)
    expect(added[0].height).toBeCloseTo(200)
  })
})
