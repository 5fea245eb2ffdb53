import { afterEach, describe, expect, it, vi } from 'vitest'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { openLink } = await import('./links')

afterEach(() => vi.restoreAllMocks())

describe('openLink', () => {
  it.each([
    ['  HTTPS://Example.org/A b  ', 'HTTPS://Example.org/A b'],
    ['http://example.org', 'http://example.org'],
    ['MailTo:someone@example.org', 'MailTo:someone@example.org'],
  ])('asks with the whole address, then opens %j as %j', async (url, opened) => {
    const confirm = vi.fn(async () => true)
    const open = vi.fn(async () => {})
    await openLink(url, confirm, open)
    expect(confirm).toHaveBeenCalledWith(opened)
    expect(open).toHaveBeenCalledWith(opened)
  })

  it.each([
    'file:///etc/passwd',
    'ftp://example.org/x',
    'vellumo://localhost/x',
    'tel:+123',
    'javascript:alert(1)',
    ' data:text/html,x',
  ])('refuses %j without asking', async (url) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const confirm = vi.fn(async () => true)
    const open = vi.fn(async () => {})
    await openLink(url, confirm, open)
    expect(confirm).not.toHaveBeenCalled()
    expect(open).not.toHaveBeenCalled()
    expect(warn).toHaveBeenCalledWith(
      'Refusing to open URL with unsupported scheme:',
      url.trim().slice(0, 80),
    )
  })

  it('does nothing for an empty address, and nothing when the user declines', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const open = vi.fn(async () => {})
    await openLink('', async () => true, open)
    await openLink(undefined, async () => true, open)
    await openLink('https://example.org', async () => false, open)
    expect(open).not.toHaveBeenCalled()
    expect(warn).not.toHaveBeenCalled()
  })

  it('never fails when the opener does', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    await expect(
      openLink(
        'https://example.org',
        async () => true,
        async () => Promise.reject('refused'),
      ),
    ).resolves.toBeUndefined()
    expect(error).toHaveBeenCalledWith('Could not open URL:', 'refused')
  })
})
