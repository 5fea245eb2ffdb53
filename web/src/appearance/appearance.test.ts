import { afterEach, describe, expect, it, vi } from 'vitest'

const replies: Record<string, () => Promise<unknown>> = {}
vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: (name: string) => (replies[name] ?? (() => Promise.reject('no such command')))(),
  listen: async () => () => {},
}))

const { detectTheme, applyTheme } = await import('./theme')
const { clampUiScale, applyStoredUiScale, UI_SCALE_STORAGE_KEY } = await import('./uiScale')

const ok = (v: unknown) => () => Promise.resolve(v)
const fail = () => Promise.reject('refused')

afterEach(() => {
  for (const k of Object.keys(replies)) delete replies[k]
  vi.unstubAllGlobals()
  localStorage.clear()
  document.documentElement.removeAttribute('style')
})

describe('detectTheme', () => {
  it.each([
    ['back end says dark', ok('dark'), ok('light'), false, 'dark'],
    ['back end says light', ok('light'), ok('dark'), true, 'light'],
    ['back end says something else', ok('unknown'), ok('dark'), true, 'light'],
    ['back end fails, window dark', fail, ok('dark'), false, 'dark'],
    ['back end fails, window light', fail, ok('light'), true, 'light'],
    ['both fail, media query dark', fail, fail, true, 'dark'],
    ['both fail, media query light', fail, fail, false, 'light'],
  ])('%s', async (_case, system, window, mediaDark, expected) => {
    replies['detect_system_theme'] = system
    replies['plugin:window|theme'] = window
    vi.stubGlobal('matchMedia', () => ({ matches: mediaDark }))
    expect(await detectTheme()).toBe(expected)
  })

  it('sets data-theme on the root element', () => {
    applyTheme('dark')
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark')
  })
})

describe('interface size', () => {
  it.each([
    [1.5, 1.5],
    ['1.3', 1.3],
    [0.5, 1],
    [3, 2],
    ['2', 2],
    [0, 1],
    [-2, 1],
    ['abc', 1],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 1],
    [null, 1],
  ])('clampUiScale(%s) is %s', (value, expected) => {
    expect(clampUiScale(value)).toBe(expected)
  })

  it.each([
    ['1.75', '1.75'],
    ['9', '2'],
    [null, ''],
  ])('stored %s sets --ui-scale to "%s"', (stored, expected) => {
    if (stored !== null) localStorage.setItem(UI_SCALE_STORAGE_KEY, stored)
    applyStoredUiScale()
    expect(document.documentElement.style.getPropertyValue('--ui-scale')).toBe(expected)
  })
})
