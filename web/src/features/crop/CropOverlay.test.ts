import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import { createInterfaceI18n } from '../../i18n'
import CropOverlay from './CropOverlay.vue'
import { cropModeProvision, createCropMode } from './cropMode'
import type { CropMargins } from './cropBox'

// The viewer the overlay stands in, with its crop mode.
const mode = createCropMode()
const cropMode = mode.state
const enterCropMode = mode.enter
const leaveCropMode = mode.leave

let w: VueWrapper | null = null
let reports: [CropMargins, number[]][] = []

function start(zoom: number, W = 612, H = 792) {
  enterCropMode({
    docId: 'doc',
    pageNumber: 3,
    size: { W, H },
    pageNumbers: () => [1, 2, 3, 4, 5],
    report: (m, p) => reports.push([m, p]),
  })
  w = mount(CropOverlay, {
    props: { zoom },
    attachTo: document.body,
    global: { plugins: [createInterfaceI18n('en')], provide: cropModeProvision(mode) },
  }) as VueWrapper
  return w.element as HTMLElement
}
const mouse = (type: string, x: number, y: number) =>
  new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, button: 0 })
function drag(target: Element, from: [number, number], to: [number, number]) {
  target.dispatchEvent(mouse('mousedown', ...from))
  window.dispatchEvent(mouse('mousemove', (from[0] + to[0]) / 2, (from[1] + to[1]) / 2))
  window.dispatchEvent(mouse('mousemove', ...to))
  window.dispatchEvent(mouse('mouseup', ...to))
}
const button = (action: string) =>
  document.querySelector<HTMLButtonElement>(`[data-action=${action}]`)!

beforeEach(() => {
  reports = []
})
afterEach(() => {
  w?.unmount()
  w = null
  leaveCropMode()
})

describe('the crop overlay', () => {
  it('shows the box at the zoom with eight handles; applying at once sends the 5 % margins', async () => {
    const el = start(2)
    await nextTick()
    const rect = el.querySelector<HTMLElement>('.crop-rect')!
    expect(rect.style.left).toBe('61.2px')
    expect(rect.style.width).toBe('1101.6px')
    expect(el.querySelectorAll('.crop-handle')).toHaveLength(8)
    expect(el.querySelector('.crop-actions')?.textContent).toContain(
      'Drag the edges to set the crop area',
    )
    button('crop-page').click()
    expect(reports).toEqual([[{ left: 31, top: 40, right: 31, bottom: 40 }, [3]]])
    expect(cropMode.active).toBe(false)
  })

  it('handles and the box follow the pointer in page units, held on the page', async () => {
    const el = start(2)
    await nextTick()
    // The north-west corner 40 px right and 20 down at zoom 2: 20 and 10 units.
    drag(el.querySelector('.crop-nw')!, [100, 100], [140, 120])
    expect(cropMode.box.x).toBeCloseTo(50.6)
    expect(cropMode.box.y).toBeCloseTo(49.6)
    expect(cropMode.box.width).toBeCloseTo(530.8)
    // The east edge far past the page stops on its edge.
    drag(el.querySelector('.crop-e')!, [0, 0], [5000, 0])
    expect(cropMode.box.x + cropMode.box.width).toBeCloseTo(612)
    // The box moved far left stops at 0 with its size kept.
    drag(el.querySelector('.crop-rect')!, [300, 300], [-3000, 300])
    expect(cropMode.box.x).toBe(0)
    expect(cropMode.box.width).toBeCloseTo(561.4)
    button('crop-all').click()
    expect(reports[0][1]).toEqual([1, 2, 3, 4, 5])
    expect(reports[0][0]).toEqual({ left: 0, top: 50, right: 51, bottom: 40 })
  })

  it('the arrow keys move the focused handle (Shift by 10); Escape leaves without a report', async () => {
    const el = start(1)
    await nextTick()
    const south = el.querySelector<HTMLElement>('.crop-s')!
    south.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true }))
    south.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'ArrowUp', shiftKey: true, bubbles: true }),
    )
    expect(cropMode.box.height).toBeCloseTo(712.8 - 11)
    const box = el.querySelector<HTMLElement>('.crop-rect')!
    box.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }))
    expect(cropMode.box.x).toBeCloseTo(31.6)
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    expect(cropMode.active).toBe(false)
    expect(reports).toEqual([])
  })

  it('presses on the overlay do not reach the page beneath', async () => {
    const el = start(1)
    await nextTick()
    const below = vi.fn()
    el.parentElement!.addEventListener('mousedown', below)
    drag(el.querySelector('.crop-se')!, [0, 0], [10, 10])
    el.dispatchEvent(mouse('mousedown', 1, 1))
    window.dispatchEvent(mouse('mouseup', 1, 1))
    expect(below).not.toHaveBeenCalled()
  })
})
