// The export dialog while a word processor converts: the stage the back end
// last told, by name; the counted stage (pages laid out) with its bar; the
// general line while no stage has been told or the converter tells none.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { default: ExportModal } = await import('./ExportModal.vue')

let wrapper: VueWrapper | null = null
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
})

const shown = () =>
  document.body.querySelector('[data-testid=export-progress]')?.textContent?.trim()
const bar = () => document.body.querySelector<HTMLElement>('.export .fill')?.style.width ?? null

describe('the export dialog while a word processor converts', () => {
  it.each([
    [
      null,
      'Converting with the installed word processor… A long document can take a few minutes.',
      null,
    ],
    [
      { stage: 'import', done: 0, total: 0 },
      'Step 1 of 3: LibreOffice is reading the PDF… A long document can take a few minutes.',
      null,
    ],
    [{ stage: 'pages', done: 3, total: 12 }, 'Step 2 of 3: page 3 of 12 laid out', '25%'],
    [{ stage: 'pages', done: 12, total: 12 }, 'Step 2 of 3: page 12 of 12 laid out', '100%'],
    [
      { stage: 'export', done: 0, total: 0 },
      'Step 3 of 3: LibreOffice is writing the document…',
      null,
    ],
    [
      { stage: 'convert', done: 0, total: 0 },
      'Converting with the installed word processor… A long document can take a few minutes.',
      null,
    ],
  ])('stage %o shows "%s"', async (step, text, width) => {
    wrapper = mount(ExportModal, {
      props: {
        isOpen: true,
        currentPage: 1,
        pageCount: 12,
        busy: true,
        done: 0,
        total: 0,
        converting: true,
        converterStep: step,
      },
      attachTo: document.body,
      global: { plugins: [createInterfaceI18n('en')] },
    })
    await flushPromises()
    expect(shown()).toBe(text)
    expect(bar()).toBe(width)
  })

  it('shows the stages as they come, and nothing once the export is over', async () => {
    const props = {
      isOpen: true,
      currentPage: 1,
      pageCount: 2,
      busy: true,
      done: 0,
      total: 0,
      converting: true,
      converterStep: { stage: 'import', done: 0, total: 0 },
    }
    wrapper = mount(ExportModal, {
      props,
      attachTo: document.body,
      global: { plugins: [createInterfaceI18n('de')] },
    })
    await flushPromises()
    expect(shown()).toBe(
      'Schritt 1 von 3: LibreOffice liest das PDF… Ein langes Dokument kann einige Minuten dauern.',
    )
    await wrapper.setProps({ converterStep: { stage: 'pages', done: 1, total: 2 } })
    expect(shown()).toBe('Schritt 2 von 3: Seite 1 von 2 angeordnet')
    expect(bar()).toBe('50%')
    await wrapper.setProps({ converterStep: { stage: 'export', done: 0, total: 0 } })
    expect(shown()).toBe('Schritt 3 von 3: LibreOffice schreibt das Dokument…')
    await wrapper.setProps({ busy: false, converting: false, converterStep: null })
    expect(shown()).toBeUndefined()
  })
})
