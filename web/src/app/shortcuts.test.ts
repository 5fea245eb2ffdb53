import { afterEach, describe, expect, it, vi } from 'vitest'
import { installShortcuts, shortcutFor, type KeyPress } from './shortcuts'

const input = document.createElement('input')
const textarea = document.createElement('textarea')
const editable = document.createElement('div')
editable.contentEditable = 'true'
const page = document.body

function press(spec: string, target: EventTarget = page): KeyPress {
  // "Ctrl++" is Ctrl with the key "+".
  const key = spec.endsWith('++') ? '+' : spec.split('+').at(-1)!
  const mods = new Set(spec.split('+').slice(0, -1))
  return {
    key,
    ctrlKey: mods.has('Ctrl'),
    metaKey: mods.has('Meta'),
    shiftKey: mods.has('Shift'),
    altKey: mods.has('Alt'),
    target,
  }
}

describe('keyboard shortcuts', () => {
  it.each([
    ['Ctrl+g', 'find-next'],
    ['Ctrl+Shift+G', 'find-previous'],
    ['Ctrl+z', 'undo'],
    ['Meta+z', 'undo'],
    ['Ctrl+Shift+Z', 'redo'],
    ['Ctrl+y', 'redo'],
    ['Ctrl+s', 'save-document'],
    ['Ctrl+Shift+S', 'save-as'],
    ['Ctrl+w', 'close-document'],
    ['Ctrl+Shift+W', null],
    ['Ctrl+Alt+w', null],
    ['Ctrl+q', 'quit'],
    ['Ctrl+o', 'open-document'],
    ['Ctrl+Shift+O', null],
    ['Ctrl+f', 'find'],
    ['Ctrl+,', 'preferences'],
    ['Ctrl+h', 'find-replace'],
    ['Meta+h', null],
    ['Ctrl+p', 'print'],
    ['Ctrl+e', 'export-pdf'],
    ['Ctrl+=', 'zoom-in'],
    ['Ctrl++', 'zoom-in'],
    ['Ctrl+-', 'zoom-out'],
    ['Ctrl+0', 'fit-page'],
    ['Ctrl+1', 'actual-size'],
    ['Ctrl+2', 'fit-width'],
    ['Ctrl+r', 'rotate-page'],
    ['Ctrl+m', 'toggle-comment'],
    ['F9', 'toggle-sidebar'],
    ['Ctrl+v', 'paste-from-clipboard'],
    ['Ctrl+Tab', 'next-tab'],
    ['Ctrl+Shift+Tab', 'previous-tab'],
    ['Ctrl+PageDown', 'next-tab'],
    ['Ctrl+PageUp', 'previous-tab'],
    ['Ctrl+Shift+PageUp', null],
    ['Tab', null],
    ['z', null],
    ['r', null],
  ])('%s → %s', (keys, action) => {
    expect(shortcutFor(press(keys))).toBe(action)
  })

  it('Ctrl+Shift+Tab whose key value the web view does not know', () => {
    expect(shortcutFor({ ...press('Ctrl+Shift+Unidentified'), code: 'Tab' })).toBe('previous-tab')
    expect(shortcutFor({ ...press('Ctrl+Shift+Unidentified'), code: 'KeyA' })).toBeNull()
  })

  it.each([
    ['Ctrl+z', 'undo'],
    ['Ctrl+Shift+S', 'save-as'],
    ['Ctrl+g', 'find-next'],
    ['Ctrl+Tab', 'next-tab'],
    ['Ctrl+PageUp', 'previous-tab'],
    ['Ctrl+o', null],
    ['Ctrl+f', null],
    ['F9', null],
    ['Ctrl+r', null],
    ['Ctrl+v', null],
  ])('in a text field %s → %s', (keys, action) => {
    expect(shortcutFor(press(keys, input))).toBe(action)
    expect(shortcutFor(press(keys, textarea))).toBe(action)
  })

  it('an editable element other than a field does not stop the second table', () => {
    expect(shortcutFor(press('Ctrl+o', editable))).toBe('open-document')
    // Pasting into editable text stays the element's own.
    expect(shortcutFor(press('Ctrl+v', editable))).toBeNull()
  })
})

describe('installShortcuts', () => {
  let stop: (() => void) | null = null
  afterEach(() => stop?.())

  it('runs the action and suppresses the key; other keys pass', () => {
    const run = vi.fn()
    stop = installShortcuts(run)
    const taken = new KeyboardEvent('keydown', {
      key: 'z',
      ctrlKey: true,
      cancelable: true,
      bubbles: true,
    })
    document.body.dispatchEvent(taken)
    const passed = new KeyboardEvent('keydown', { key: 'a', cancelable: true, bubbles: true })
    document.body.dispatchEvent(passed)
    expect(run.mock.calls).toEqual([['undo']])
    expect(taken.defaultPrevented).toBe(true)
    expect(passed.defaultPrevented).toBe(false)
  })
})

describe('shortcuts behind a modal dialog', () => {
  let stop: (() => void) | null = null
  afterEach(() => {
    stop?.()
    document.body.replaceChildren()
  })

  it.each([
    ['dialog', 'Ctrl+o'],
    ['alertdialog', 'Ctrl+Tab'],
  ])('a %s open: %s does nothing and keeps its meaning in the dialog', (role, spec) => {
    const run = vi.fn()
    stop = installShortcuts(run)
    const dialog = document.createElement('div')
    dialog.setAttribute('role', role)
    dialog.setAttribute('aria-modal', 'true')
    const field = document.createElement('input')
    dialog.append(field)
    document.body.append(dialog)
    const k = press(spec)
    const event = new KeyboardEvent('keydown', { ...k, cancelable: true, bubbles: true })
    field.dispatchEvent(event)
    document.body.dispatchEvent(
      new KeyboardEvent('keydown', { ...k, cancelable: true, bubbles: true }),
    )
    expect(run).not.toHaveBeenCalled()
    expect(event.defaultPrevented).toBe(false)
    dialog.remove()
    document.body.dispatchEvent(
      new KeyboardEvent('keydown', { ...k, cancelable: true, bubbles: true }),
    )
    expect(run).toHaveBeenCalledTimes(1)
  })
})
