import { afterEach, describe, expect, it } from 'vitest'
import { trapFocus } from './focusTrap'

describe('focus trap', () => {
  let stop = () => {}
  afterEach(() => {
    stop()
    document.body.innerHTML = ''
  })

  it('Tab and Shift+Tab go round the dialog and an escaped focus comes back', () => {
    document.body.innerHTML =
      '<button id="outside">x</button><div id="d"><input id="a"><button id="b" disabled>b</button><button id="c">c</button></div>'
    const root = document.getElementById('d')!
    stop = trapFocus(root)
    expect(document.activeElement?.id).toBe('a')
    const tab = (shiftKey = false) =>
      document.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'Tab', shiftKey, cancelable: true }),
      )
    document.getElementById('c')!.focus()
    tab()
    expect(document.activeElement?.id).toBe('a')
    tab(true)
    expect(document.activeElement?.id).toBe('c')
    document.getElementById('outside')!.focus()
    expect(document.activeElement?.id).toBe('a')
  })
})
