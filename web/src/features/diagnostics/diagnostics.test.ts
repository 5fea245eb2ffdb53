import { beforeEach, describe, expect, it, vi } from 'vitest'

const invoke = vi.fn()
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: (...a: unknown[]) => invoke(...a),
  listen: vi.fn(),
}))

const d = await import('./diagnostics')

beforeEach(() => invoke.mockReset())

describe('diagnostics client', () => {
  it('reads the log status, or an empty path when the command fails', async () => {
    invoke.mockResolvedValueOnce(['/home/u/.local/share/vellumo/diagnostics.log', true])
    expect(await d.diagnosticsStatus()).toEqual({
      path: '/home/u/.local/share/vellumo/diagnostics.log',
      recording: true,
    })
    invoke.mockRejectedValueOnce('no')
    expect(await d.diagnosticsStatus()).toEqual({ path: '', recording: false })
  })

  it('tells how to record a run, in and outside the sandbox', () => {
    const t = (key: string, p?: Record<string, unknown>) => `${key} ${JSON.stringify(p)}`
    expect(d.diagnosticsNotice({ path: '/l', recording: false }, false, t)).toContain(
      '"command":"VELLUMO_DIAGNOSTICS=1 vellumo"',
    )
    expect(d.diagnosticsNotice({ path: '/l', recording: false }, true, t)).toContain(
      'flatpak run --env=VELLUMO_DIAGNOSTICS=1 ',
    )
    expect(d.diagnosticsNotice({ path: '/l', recording: true }, false, t)).toBe(
      'diagnostics.recording {"path":"/l"}',
    )
  })

  it('builds the report and the e-mail', () => {
    const summary = d.summaryLine('', 'Linux', true)
    expect(summary).toBe('Vellumo unknown · Linux (Flatpak)')
    expect(d.problemReportText(summary, '  \n', '== This computer ==\nos: linux\n')).toBe(
      'Vellumo unknown · Linux (Flatpak)\n\n== What happened ==\n(not described)\n\n== This computer ==\nos: linux\n',
    )
    const mail = d.supportMailto('S & T', '  ', null)
    const body = decodeURIComponent(mail.split('&body=')[1])
    expect(body).toBe('S & T\n\n\n\n')
    expect(decodeURIComponent(mail.split('?subject=')[1].split('&body=')[0])).toBe(
      'Vellumo problem report — S & T',
    )
    expect(decodeURIComponent(d.supportMailto('S', 'it broke', 'PASTE').split('&body=')[1])).toBe(
      'S\n\nit broke\n\nPASTE\n\n',
    )
  })

  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit', 'Linux'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X)', 'macOS'],
    ['Mozilla/5.0 (Windows NT 10.0)', 'Windows'],
    ['Something', 'Unknown OS'],
  ])('names the system of %j', (agent, os) => expect(d.operatingSystem(agent)).toBe(os))
})
