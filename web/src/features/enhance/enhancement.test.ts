// The enhancement curve, its table, its automatic setting, and the panel and
// filter opened through the hub's dispatcher.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(async () => () => {}),
}))

const { pagesPdf } = await import('../../testing/pdfTools')
const { mountTools, inBody } = await import('../testHarness')
const {
  autoEnhancement,
  defaultEnhancement,
  enhanceCurve,
  enhanceFilterId,
  enhanceTableValues,
  isEnhancementActive,
} = await import('./enhancement')

afterEach(() => {
  document.body.innerHTML = ''
  localStorage.clear()
})

describe('the tone curve', () => {
  it('gives the default table: 0.1764 at k = 16, 0.6201 at 24, white from 28', () => {
    const values = enhanceTableValues(defaultEnhancement()).split(' ')
    expect(values).toHaveLength(33)
    expect(values.slice(0, 4)).toEqual(['0.0000', '0.0000', '0.0003', '0.0010'])
    expect(values[16]).toBe('0.1764')
    expect(values[24]).toBe('0.6201')
    expect(values.slice(28).every((v) => v === '1.0000')).toBe(true)
  })

  it.each([
    [{ background: 100, darken: 0 }, 0.5, 1],
    [{ background: 0, darken: 100 }, 0.5, Math.pow(0.5, 8)],
  ])('%o maps 0.5 to %f', (s, v, expected) => {
    expect(enhanceCurve(v, s)).toBeCloseTo(expected, 6)
  })

  it('is active only with some effect', () => {
    expect(isEnhancementActive({ background: 0, darken: 0 })).toBe(false)
    expect(isEnhancementActive(null)).toBe(false)
    expect(isEnhancementActive({ background: 0, darken: 1 })).toBe(true)
  })

  it('keeps only plain characters in the filter id', () => {
    expect(enhanceFilterId('doc 1/<x>"')).toBe('enhance-doc1x')
  })
})

describe('automatic settings', () => {
  const page = (paper: number, ink: number, inkShare: number, n = 10000) =>
    Float32Array.from({ length: n }, (_, i) => (i < n * inkShare ? ink : paper))
  it.each([
    ['paper 0.8, ink 0.6', page(0.8, 0.6, 0.05), { background: 45, darken: 63 }],
    ['paper 0.95, ink 0.2', page(0.95, 0.2, 0.05), { background: 16, darken: 0 }],
    ['a blank page', page(1, 1, 0), null],
    ['too little ink', page(0.9, 0.1, 0.0002), null],
    ['a dark photo', page(0.3, 0.1, 0.5), null],
    ['no samples', new Float32Array(), null],
  ])('%s', (_, samples, expected) => {
    expect(autoEnhancement(samples)).toEqual(expected)
  })
})

describe('the panel and the filter', () => {
  it('turns the enhancement on with the last settings and puts the filter on page pictures', async () => {
    const { dispatch } = await mountTools(pagesPdf(1))
    await dispatch('enhance-faint-writing')
    const on = inBody('[data-testid=enhance-on]') as HTMLInputElement
    expect(on.checked).toBe(false)
    on.checked = true
    on.dispatchEvent(new Event('change'))
    await flushPromises()
    const filter = document.querySelector('filter')!
    expect(filter.id).toMatch(/^enhance-/)
    expect(filter.querySelector('feFuncR')!.getAttribute('tableValues')).toBe(
      enhanceTableValues(defaultEnhancement()),
    )
    const rules = document.head.querySelector('style[data-vellumo=enhancement]')!.textContent!
    expect(rules).toContain(
      `.pdf-page-wrapper .pdf-page-canvas { filter: url(#${filter.id}) !important; }`,
    )
    const slider = inBody('[data-testid=enhance-darken]') as HTMLInputElement
    slider.value = '0'
    slider.dispatchEvent(new Event('input'))
    const background = inBody('[data-testid=enhance-background]') as HTMLInputElement
    background.value = '0'
    background.dispatchEvent(new Event('input'))
    await flushPromises()
    // Switched on but without effect: no filter, the switch stays ticked.
    expect(document.querySelector('filter')).toBeNull()
    expect((inBody('[data-testid=enhance-on]') as HTMLInputElement).checked).toBe(true)
    expect(JSON.parse(localStorage.getItem('Vellumo_last_enhancement')!)).toEqual({
      background: 0,
      darken: 0,
    })
  })
})
