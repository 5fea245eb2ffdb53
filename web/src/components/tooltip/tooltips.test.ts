import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installTooltips, TOOLTIP_DELAY_MS, type Tooltips } from './tooltips'

let tips: Tooltips
let button: HTMLButtonElement

const shown = () => document.querySelector<HTMLElement>('.window-tooltip')
const over = (el: Element, x = 10) =>
  el.dispatchEvent(new MouseEvent('mouseover', { bubbles: true, clientX: x }))

beforeEach(() => {
  vi.useFakeTimers()
  document.body.innerHTML = '<button title="Toggle Sidebar"><svg><path /></svg></button>'
  button = document.querySelector('button')!
  tips = installTooltips(document)
})
afterEach(() => {
  tips.dispose()
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('the window tooltips', () => {
  it('show the title after the pointer rests, and go when it leaves', () => {
    over(button.querySelector('path')!)
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS - 1)
    expect(shown()).toBeNull()
    vi.advanceTimersByTime(1)
    expect(shown()?.textContent).toBe('Toggle Sidebar')
    expect(shown()?.getAttribute('role')).toBe('tooltip')
    // The element keeps its title (its accessible description).
    expect(button.title).toBe('Toggle Sidebar')
    button.dispatchEvent(
      new MouseEvent('mouseout', { bubbles: true, relatedTarget: document.body }),
    )
    expect(shown()).toBeNull()
  })

  it.each(['mousedown', 'keydown', 'wheel'])('go on a %s', (type) => {
    over(button)
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS)
    expect(shown()).not.toBeNull()
    document.dispatchEvent(new Event(type, { bubbles: true }))
    expect(shown()).toBeNull()
  })

  it('go when a dialog opens, and none shows behind one', async () => {
    over(button)
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS)
    expect(shown()).not.toBeNull()
    const dialog = document.createElement('div')
    dialog.setAttribute('role', 'dialog')
    dialog.setAttribute('aria-modal', 'true')
    dialog.innerHTML = '<button title="Inside">x</button>'
    document.body.appendChild(dialog)
    await vi.advanceTimersByTimeAsync(0)
    expect(shown()).toBeNull()
    // Behind the dialog: nothing; inside it: its own tooltips.
    over(document.body)
    over(button)
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS)
    expect(shown()).toBeNull()
    over(dialog.querySelector('button')!)
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS)
    expect(shown()?.textContent).toBe('Inside')
  })

  it('show nothing for an element without a title', () => {
    document.body.insertAdjacentHTML('beforeend', '<span id="plain">text</span>')
    over(document.getElementById('plain')!)
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS)
    expect(shown()).toBeNull()
  })
})
