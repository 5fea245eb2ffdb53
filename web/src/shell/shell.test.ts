import { beforeEach, describe, expect, it, vi } from 'vitest'

const calls: Array<[string, unknown]> = []
const listeners = new Map<string, (payload: unknown) => void>()
let answer: unknown = null
let refuse: string | null = null

vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: vi.fn(async (name: string, args?: unknown) => {
    calls.push([name, args])
    if (refuse === name) throw 'refused'
    return answer
  }),
  listen: vi.fn(async (event: string, handler: (payload: unknown) => void) => {
    listeners.set(event, handler)
    return () => listeners.delete(event)
  }),
}))

const shell = await import('./index')

beforeEach(() => {
  calls.length = 0
  answer = null
  refuse = null
})

describe('shell commands', () => {
  it.each([
    [
      'setTitle',
      () => shell.setTitle('a.pdf — Vellumo'),
      'plugin:window|set_title',
      { title: 'a.pdf — Vellumo' },
    ],
    ['getTheme', () => shell.getTheme(), 'plugin:window|theme', undefined],
    ['setTheme dark', () => shell.setTheme('dark'), 'plugin:window|set_theme', { theme: 'dark' }],
    ['setTheme system', () => shell.setTheme(null), 'plugin:window|set_theme', { theme: null }],
    ['closeWindow', () => shell.closeWindow(), 'plugin:window|close', undefined],
    ['destroyWindow', () => shell.destroyWindow(), 'plugin:window|destroy', undefined],
    ['setFocus', () => shell.setFocus(), 'plugin:window|set_focus', undefined],
    [
      'message',
      () => shell.message('Saved', { title: 'Vellumo', kind: 'info' }),
      'plugin:dialog|message',
      { message: 'Saved', title: 'Vellumo', kind: 'info' },
    ],
    ['message, no options', () => shell.message('Hi'), 'plugin:dialog|message', { message: 'Hi' }],
    [
      'ask',
      () =>
        shell.ask('Close?', {
          title: 'Save Failed',
          kind: 'error',
          yesLabel: 'Close Anyway',
          noLabel: 'Cancel',
        }),
      'plugin:dialog|ask',
      {
        message: 'Close?',
        title: 'Save Failed',
        kind: 'error',
        yesLabel: 'Close Anyway',
        noLabel: 'Cancel',
      },
    ],
    [
      'confirm',
      () => shell.confirm('Go?', { okLabel: 'OK', cancelLabel: 'Cancel' }),
      'plugin:dialog|confirm',
      { message: 'Go?', okLabel: 'OK', cancelLabel: 'Cancel' },
    ],
    [
      'openUrl',
      () => shell.openUrl('https://example.org/'),
      'plugin:opener|open_url',
      { url: 'https://example.org/' },
    ],
  ])('%s', async (_case, call, command, args) => {
    await call()
    expect(calls).toEqual([[command, args]])
  })

  it.each([
    ['onThemeChanged', shell.onThemeChanged, 'shell://theme-changed', { theme: 'dark' }, 'dark'],
    ['onFocusChanged', shell.onFocusChanged, 'shell://focus-changed', { focused: false }, false],
    [
      'onDragDropEvent',
      shell.onDragDropEvent,
      'shell://drag-drop',
      { type: 'drop', paths: ['/a.pdf'], position: { x: 1, y: 2 } },
      { type: 'drop', paths: ['/a.pdf'], position: { x: 1, y: 2 } },
    ],
  ])('%s hands over the payload', async (_case, subscribe, event, payload, expected) => {
    const seen: unknown[] = []
    await (subscribe as (cb: (v: unknown) => void) => Promise<() => void>)((v) => seen.push(v))
    listeners.get(event)!(payload)
    expect(seen).toEqual([expected])
  })
})

describe('onCloseRequested', () => {
  const requestClose = async () => {
    listeners.get('shell://close-requested')!(null)
    await new Promise((r) => setTimeout(r, 0))
  }

  it('destroys the window after the handler unless it prevents the close', async () => {
    let prevent = true
    const stop = await shell.onCloseRequested(async (e) => {
      if (prevent) e.preventDefault()
    })
    expect(calls).toEqual([['plugin:window|set_close_handler', { enabled: true }]])

    calls.length = 0
    await requestClose()
    expect(calls).toEqual([])

    prevent = false
    await requestClose()
    expect(calls).toEqual([['plugin:window|destroy', undefined]])

    calls.length = 0
    stop()
    expect(calls).toEqual([['plugin:window|set_close_handler', { enabled: false }]])
  })

  it('keeps the window when a handler fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const stop = await shell.onCloseRequested(() => {
      throw new Error('disk full')
    })
    calls.length = 0
    await requestClose()
    expect(calls).toEqual([])
    expect(error).toHaveBeenCalled()
    stop()
    error.mockRestore()
  })

  it('rejects when the shell refuses, and leaves no handler behind', async () => {
    refuse = 'plugin:window|set_close_handler'
    const handler = vi.fn()
    await expect(shell.onCloseRequested(handler)).rejects.toBe('refused')
    refuse = null
    const stop = await shell.onCloseRequested(() => {})
    calls.length = 0
    await requestClose()
    expect(handler).not.toHaveBeenCalled()
    expect(calls).toEqual([['plugin:window|destroy', undefined]])
    stop()
  })
})

describe('errorText', () => {
  it('says a back-end refusal from the catalogue in the interface language, its English text otherwise', async () => {
    const { errorText } = await import('./messages')
    const { i18n } = await import('../i18n')
    const record = {
      key: 'budget.tooLarge',
      message: 'This document is too large to go through at once: 151 MB in 2000003 objects, …',
      params: { megabytes: 151, count: 2000003, limit: 513000 },
    }
    i18n.global.locale.value = 'de'
    try {
      expect(errorText(record)).toBe(
        'Dieses Dokument ist zu groß, um es auf einmal zu durchlaufen: 151 MB in 2000003 Objekten, und das Programm ' +
          'liest von einem Dokument dieser Größe höchstens 513000 Objekte mit dem Speicher, den es sich erlaubt.',
      )
      expect(errorText({ ...record, key: 'budget.noSuchText' })).toBe(record.message)
    } finally {
      i18n.global.locale.value = 'en'
    }
    expect(errorText(record)).toContain('151 MB in 2000003 objects')
    expect(errorText('plain')).toBe('plain')
  })
})
