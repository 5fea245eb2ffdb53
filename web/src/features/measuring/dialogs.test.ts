import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { default: MeasureScaleModal } = await import('./MeasureScaleModal.vue')
const { default: PreferencesModal } = await import('../preferences/PreferencesModal.vue')
const { measureScaleState, setMeasureScale } = await import('./scaleState')
const { MEASURE_SCALE_KEY } = await import('./measuring')

const mounted: VueWrapper[] = []
async function open(component: unknown, props: Record<string, unknown>) {
  const w = mount(component as never, {
    props: { isOpen: false, ...props } as never,
    attachTo: document.body,
    global: { plugins: [createInterfaceI18n('en')] },
  }) as VueWrapper
  mounted.push(w)
  await w.setProps({ isOpen: true } as never)
  await flushPromises()
  return w
}
const q = <T extends HTMLElement>(s: string) => document.body.querySelector<T>(s)!
const text = () => document.body.textContent ?? ''

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  setMeasureScale({ paper: 1, paperUnit: 'mm', real: 1, realUnit: 'mm' })
})
afterEach(() => {
  for (const w of mounted.splice(0)) w.unmount()
})

describe('the scale dialog', () => {
  it('opens on the preset in use and sets a scale of the user’s own', async () => {
    const w = await open(MeasureScaleModal, {})
    expect(text()).toContain('In use: 1:1 (mm)')
    const radios = document.body.querySelectorAll<HTMLInputElement>('input[type=radio]')
    expect(radios[0].checked).toBe(true)
    radios[1].click()
    const [paper, real] = [...document.body.querySelectorAll<HTMLInputElement>('.custom input')]
    paper.value = '2'
    paper.dispatchEvent(new Event('input'))
    real.value = '0'
    real.dispatchEvent(new Event('input'))
    await nextTick()
    const use = q<HTMLButtonElement>('[data-action=use-scale]')
    expect(use.disabled).toBe(true)
    real.value = '5'
    real.dispatchEvent(new Event('input'))
    await nextTick()
    use.click()
    expect(measureScaleState.value).toEqual({ paper: 2, paperUnit: 'mm', real: 5, realUnit: 'mm' })
    expect(JSON.parse(localStorage.getItem(MEASURE_SCALE_KEY)!)).toEqual(measureScaleState.value)
    expect(w.emitted('close')).toHaveLength(1)
  })

  it('asks for the real length of a calibration line, with the focus in the field', async () => {
    await open(MeasureScaleModal, { calibrationPts: 100 })
    const field = q<HTMLInputElement>('[data-field=known-length]')
    expect(document.activeElement).toBe(field)
    expect(q<HTMLButtonElement>('[data-action=use-scale]').disabled).toBe(true)
    field.value = '2'
    field.dispatchEvent(new Event('input'))
    q<HTMLSelectElement>('[data-field=known-unit]').value = 'm'
    q<HTMLSelectElement>('[data-field=known-unit]').dispatchEvent(new Event('change'))
    await nextTick()
    q<HTMLButtonElement>('[data-action=use-scale]').click()
    expect(measureScaleState.value).toEqual({ paper: 100, paperUnit: 'pt', real: 2, realUnit: 'm' })
  })

  it('closes with Escape', async () => {
    const w = await open(MeasureScaleModal, {})
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(w.emitted('close')).toHaveLength(1)
  })
})

describe('the preferences’ measuring section', () => {
  it('shows the scale in use, sets a preset and opens the scale dialog', async () => {
    const w = await open(PreferencesModal, { section: 'measuring' })
    expect(text()).toContain('In use: 1:1 (mm)')
    const list = q<HTMLSelectElement>('[data-field=measure-preset]')
    list.value = '1:100'
    list.dispatchEvent(new Event('change'))
    await nextTick()
    expect(measureScaleState.value).toEqual({ paper: 1, paperUnit: 'mm', real: 0.1, realUnit: 'm' })
    expect(text()).toContain('In use: 1:100')
    setMeasureScale({ paper: 1, paperUnit: 'cm', real: 3, realUnit: 'm' })
    await nextTick()
    expect(list.value).toBe('')
    expect(list.selectedOptions[0].textContent).toBe('1 cm = 3 m')
    q<HTMLButtonElement>('[data-action=measure-scale]').click()
    expect(w.emitted('measure-scale')).toHaveLength(1)
  })
})
