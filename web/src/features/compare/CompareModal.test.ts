// The comparison window opened through the hub's dispatcher: the picker, a
// file that is not a PDF, and the window's keyboard behaviour.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'

let chosen: { path: string; data: number[] } | null = null
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string) => (name === 'open_pdf_dialog' ? chosen : null)),
  listen: vi.fn(async () => () => {}),
}))

const { pagesPdf } = await import('../../testing/pdfTools')
const { mountTools, until, inBody } = await import('../testHarness')

afterEach(() => {
  document.body.innerHTML = ''
  localStorage.clear()
})

describe('the comparison window', () => {
  it('offers the picker, says a non-PDF file could not be opened, and keeps the picker', async () => {
    chosen = { path: '/home/user/photo.pdf', data: [1, 2, 3, 4] }
    const { dispatch } = await mountTools(pagesPdf(1), 'a<b>.pdf')
    await dispatch('compare')
    const window = inBody('[data-testid=compare-window]')!
    expect(window.textContent).toContain('Compare "a<b>.pdf" against another PDF.')
    expect(window.querySelector('b')).toBeNull()
    inBody('[data-testid=compare-pick]')!.click()
    await until(() => !!inBody('[data-testid=compare-error]'))
    expect(inBody('[data-testid=compare-error]')!.textContent).toMatch(/^Could not open the file: /)
    expect(inBody('[data-testid=compare-pick]')).not.toBeNull()
  })

  it('takes the focus, closes with Escape and gives the focus back', async () => {
    const { dispatch } = await mountTools(pagesPdf(1))
    const before = document.createElement('button')
    document.body.appendChild(before)
    before.focus()
    await dispatch('compare')
    await flushPromises()
    const panel = document.body.querySelector<HTMLElement>('.floating-window')!
    expect(document.activeElement).toBe(panel)
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(document.body.querySelector('.floating-window')).toBeNull()
    expect(document.activeElement).toBe(before)
  })
})
