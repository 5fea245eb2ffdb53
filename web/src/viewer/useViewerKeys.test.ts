import { afterEach, describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { usePanGesture } from './usePanGesture'
import { useViewerKeys } from './useViewerKeys'

function setUp(over: { annotationTakes?: boolean; tool?: string } = {}) {
  const el = document.createElement('div')
  el.tabIndex = -1
  Object.defineProperty(el, 'clientHeight', { value: 500 })
  el.scrollBy = vi.fn() as unknown as typeof el.scrollBy
  el.scrollTo = vi.fn() as unknown as typeof el.scrollTo
  Object.defineProperty(el, 'scrollHeight', { value: 9000 })
  document.body.appendChild(el)
  const container = ref<HTMLElement | null>(el)
  let tool = over.tool ?? 'select'
  const calls = { copy: 0, spread: 0, annotation: 0, selectAll: 0 }
  const pan = usePanGesture(container, () => tool === 'hand')
  const keys = useViewerKeys({
    container,
    pan,
    annotationKey: () => {
      calls.annotation++
      return over.annotationTakes ?? false
    },
    copySelectedText: () => calls.copy++,
    selectPageText: () => calls.selectAll++,
    toggleSpreadView: () => calls.spread++,
    currentTool: () => tool,
    setTool: (t) => (tool = t),
    destroyed: () => false,
  })
  keys.attach()
  const press = (init: KeyboardEventInit, target: EventTarget = window, type = 'keydown') => {
    const e = new KeyboardEvent(type, { bubbles: true, cancelable: true, ...init })
    target.dispatchEvent(e)
    return e
  }
  return {
    el,
    keys,
    pan,
    calls,
    press,
    tool: () => tool,
    cleanup: () => (keys.detach(), el.remove()),
  }
}

let cleanup: (() => void) | null = null
afterEach(() => {
  cleanup?.()
  cleanup = null
})

describe('the page view keys', () => {
  it('sends each key to its one owner', () => {
    const v = setUp()
    cleanup = v.cleanup
    v.press({ key: 'c', ctrlKey: true })
    v.press({ key: 'B', ctrlKey: true, shiftKey: true })
    v.press({ key: 'h' })
    expect(v.calls).toEqual({ copy: 1, spread: 1, annotation: 3, selectAll: 0 })
    expect(v.tool()).toBe('hand')
    v.press({ key: 'H' })
    expect(v.tool()).toBe('select')
    // Ctrl+H and Ctrl+Shift+C are not the viewer's.
    v.press({ key: 'h', ctrlKey: true })
    v.press({ key: 'C', ctrlKey: true, shiftKey: true })
    expect(v.tool()).toBe('select')
    expect(v.calls.copy).toBe(1)
  })

  it('leaves keys alone that annotation editing took or a text field holds', () => {
    const taken = setUp({ annotationTakes: true })
    taken.press({ key: 'h' })
    expect(taken.tool()).toBe('select')
    taken.cleanup()
    const v = setUp()
    cleanup = v.cleanup
    const input = document.createElement('input')
    document.body.appendChild(input)
    v.press({ key: 'h' }, input)
    v.press({ key: 'c', ctrlKey: true }, input)
    expect(v.tool()).toBe('select')
    expect(v.calls).toEqual({ copy: 0, spread: 0, annotation: 0, selectAll: 0 })
    input.remove()
  })

  it('turns a screenful on a Space tap, back with Shift, none after a drag', () => {
    const v = setUp()
    cleanup = v.cleanup
    const down = v.press({ code: 'Space', key: ' ' })
    expect(down.defaultPrevented).toBe(true)
    expect(v.pan.panPossible.value).toBe(true)
    v.press({ code: 'Space', key: ' ' }, window, 'keyup')
    expect(v.el.scrollBy).toHaveBeenLastCalledWith({ top: 450 })
    expect(v.pan.panPossible.value).toBe(false)
    v.press({ code: 'Space', key: ' ' })
    v.press({ code: 'Space', key: ' ', shiftKey: true }, window, 'keyup')
    expect(v.el.scrollBy).toHaveBeenLastCalledWith({ top: -450 })
    // Held and dragged: the drag pans, the release turns nothing.
    v.press({ code: 'Space', key: ' ' })
    v.pan.onPanStart(new MouseEvent('mousedown', { button: 0, clientX: 50, clientY: 50 }))
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: 40, clientY: 20 }))
    window.dispatchEvent(new MouseEvent('mouseup'))
    v.press({ code: 'Space', key: ' ' }, window, 'keyup')
    expect(v.el.scrollBy).toHaveBeenCalledTimes(2)
    // Space on a focused button presses the button: the view stays.
    const menuItem = document.createElement('div')
    menuItem.setAttribute('role', 'menuitem')
    for (const control of [document.createElement('button'), menuItem]) {
      document.body.appendChild(control)
      expect(v.press({ code: 'Space', key: ' ' }, control).defaultPrevented).toBe(false)
      v.press({ code: 'Space', key: ' ' }, control, 'keyup')
      control.remove()
    }
    expect(v.pan.panPossible.value).toBe(false)
    expect(v.el.scrollBy).toHaveBeenCalledTimes(2)
  })

  it('keeps the focus on the page view unless a control has it', () => {
    const v = setUp()
    cleanup = v.cleanup
    v.keys.takeFocus()
    expect(document.activeElement).toBe(v.el)
    const button = document.createElement('button')
    document.body.appendChild(button)
    button.focus()
    expect(v.keys.focusHeldElsewhere()).toBe(true)
    v.keys.takeFocus()
    expect(document.activeElement).toBe(button)
    button.remove()
  })
})

describe('the pan gesture', () => {
  it('drags the view with the hand tool and stops on release', () => {
    const v = setUp({ tool: 'hand' })
    cleanup = v.cleanup
    v.el.scrollTop = 100
    v.el.scrollLeft = 30
    v.pan.onPanStart(new MouseEvent('mousedown', { button: 0, clientX: 200, clientY: 200 }))
    expect(v.pan.panning.value).toBe(true)
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: 190, clientY: 150 }))
    expect([v.el.scrollTop, v.el.scrollLeft]).toEqual([150, 40])
    window.dispatchEvent(new MouseEvent('mouseup'))
    expect(v.pan.panning.value).toBe(false)
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: 0, clientY: 0 }))
    expect(v.el.scrollTop).toBe(150)
  })

  it('leaves presses alone without the hand, off the main button, or on the crop box', () => {
    const v = setUp()
    cleanup = v.cleanup
    v.pan.onPanStart(new MouseEvent('mousedown', { button: 0 }))
    expect(v.pan.panning.value).toBe(false)
    const hand = setUp({ tool: 'hand' })
    hand.pan.onPanStart(new MouseEvent('mousedown', { button: 2 }))
    const crop = document.createElement('div')
    crop.className = 'crop-overlay'
    const inside = document.createElement('span')
    crop.appendChild(inside)
    const press = new MouseEvent('mousedown', { button: 0, bubbles: true })
    inside.addEventListener('mousedown', (e) => hand.pan.onPanStart(e))
    inside.dispatchEvent(press)
    expect(hand.pan.panning.value).toBe(false)
    hand.cleanup()
  })
})

describe('Ctrl+A, Ctrl+Home and Ctrl+End', () => {
  it('Ctrl+A selects the page text and keeps the web view from selecting the window', () => {
    const v = setUp()
    cleanup = v.cleanup
    const e = v.press({ key: 'a', ctrlKey: true })
    expect(e.defaultPrevented).toBe(true)
    expect(v.calls.selectAll).toBe(1)
    // In a field it stays the field's own.
    const input = document.createElement('input')
    document.body.appendChild(input)
    expect(v.press({ key: 'a', ctrlKey: true }, input).defaultPrevented).toBe(false)
    input.remove()
    expect(v.calls.selectAll).toBe(1)
  })

  it.each([
    ['End', 9000],
    ['Home', 0],
  ])('Ctrl+%s scrolls the page view to %i', (key, top) => {
    const v = setUp()
    cleanup = v.cleanup
    expect(v.press({ key, ctrlKey: true }).defaultPrevented).toBe(true)
    expect(v.el.scrollTo).toHaveBeenCalledWith({ top })
  })

  it('takes no key while a modal dialog is open', () => {
    const v = setUp()
    cleanup = v.cleanup
    const dialog = document.createElement('div')
    dialog.setAttribute('role', 'dialog')
    dialog.setAttribute('aria-modal', 'true')
    document.body.appendChild(dialog)
    v.press({ key: 'a', ctrlKey: true })
    v.press({ key: 'h' })
    dialog.remove()
    expect(v.calls).toEqual({ copy: 0, spread: 0, annotation: 0, selectAll: 0 })
    expect(v.tool()).toBe('select')
  })
})
