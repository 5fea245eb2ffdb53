// Filling a real form from the details through the hub's dispatcher: labels
// read beside the fields, one undo step, and proposals on a deleted page
// never filled.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { PDFDocument, StandardFonts } from 'pdf-lib'

const calls: Array<{ name: string; args?: Record<string, unknown> }> = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args })
    return null
  }),
  listen: vi.fn(async () => () => {}),
}))

const { mountTools, until, inBody } = await import('../testHarness')
const { MY_DETAILS_KEY } = await import('./autofill')

afterEach(() => {
  calls.length = 0
  document.body.innerHTML = ''
  localStorage.clear()
})

/** Two pages: "First name" printed left of Text1, "Surname" above Text2; page 2 asks for an email. */
async function form(): Promise<Uint8Array> {
  const doc = await PDFDocument.create()
  const font = await doc.embedFont(StandardFonts.Helvetica)
  const f = doc.getForm()
  const one = doc.addPage([600, 800])
  one.drawText('First name', { x: 50, y: 705, size: 11, font })
  f.createTextField('Text1').addToPage(one, { x: 130, y: 700, width: 200, height: 18 })
  one.drawText('Surname', { x: 130, y: 660, size: 11, font })
  const t2 = f.createTextField('Text2')
  t2.setText('Old')
  t2.addToPage(one, { x: 130, y: 640, width: 200, height: 18 })
  const two = doc.addPage([600, 800])
  f.createTextField('email').addToPage(two, { x: 130, y: 700, width: 200, height: 18 })
  return doc.save()
}

describe('filling from my details', () => {
  it('asks for the details first, then fills the ticked fields in one undo step', async () => {
    const { dispatch, store, doc } = await mountTools(await form())
    // The viewer has read page 1's fields.
    const page1 = doc().pages[0]
    store.setFormFields(doc().id, page1.pageNumber, [
      {
        id: 'a',
        type: 'text',
        name: 'Text1',
        pageNumber: 0,
        x: 0,
        y: 0,
        width: 1,
        height: 1,
        value: '',
      },
      {
        id: 'b',
        type: 'text',
        name: 'Text2',
        pageNumber: 0,
        x: 0,
        y: 0,
        width: 1,
        height: 1,
        value: 'Old',
      },
    ])
    await dispatch('fill-my-details')
    const given = inBody('[data-testid=detail-givenName]') as HTMLInputElement
    given.value = 'Ana'
    given.dispatchEvent(new Event('input'))
    for (const [key, value] of [
      ['familyName', 'Silva'],
      ['email', 'ana@example.org'],
    ]) {
      const input = inBody(`[data-testid=detail-${key}]`) as HTMLInputElement
      input.value = value
      input.dispatchEvent(new Event('input'))
    }
    inBody('[data-testid=autofill-save]')!.click()
    await until(() => !!inBody('[data-testid=autofill-summary]'))
    expect(JSON.parse(localStorage.getItem(MY_DETAILS_KEY)!)).toMatchObject({ givenName: 'Ana' })
    const text = (e: Element | null) => e!.textContent!.replace(/\s+/g, ' ').trim()
    const rows = [...document.body.querySelectorAll('[data-testid=autofill-row]')].map(
      (r) => `${text(r.querySelector('label'))} | ${text(r.querySelector('small'))}`,
    )
    expect(rows).toEqual([
      'First name → Ana | Page 1',
      'Surname → Silva | Page 1 · replaces “Old”',
      'email → ana@example.org | Page 2',
    ])
    inBody('[data-testid=autofill-fill]')!.click()
    await flushPromises()
    const values = () => doc().pages.flatMap((p) => p.formFields.map((f) => [f.name, f.value]))
    expect(values()).toEqual([
      ['Text1', 'Ana'],
      ['Text2', 'Old'],
      ['email', 'ana@example.org'],
    ])
    store.undo()
    expect(values()).toEqual([
      ['Text1', ''],
      ['Text2', 'Old'],
    ])
  })

  it('never fills a field on a page that was deleted', async () => {
    localStorage.setItem(
      MY_DETAILS_KEY,
      JSON.stringify({ email: 'ana@example.org', givenName: 'Ana' }),
    )
    const { dispatch, store, doc } = await mountTools(await form())
    store.deletePage(doc().id, 2)
    await dispatch('fill-my-details')
    await until(() => !!inBody('[data-testid=autofill-summary]'))
    expect(inBody('[data-testid=autofill-fill]')!.textContent!.trim()).toBe('Fill 1')
    inBody('[data-testid=autofill-fill]')!.click()
    await flushPromises()
    expect(doc().pages.flatMap((p) => p.formFields.map((f) => f.name))).toEqual(['Text1'])
  })
})
