import { beforeEach, describe, expect, it, vi } from 'vitest'

const invoke = vi.fn()
vi.mock('../ipc', () => ({ invoke: (...a: unknown[]) => invoke(...a), isIpcAvailable: () => true }))

const d = await import('./diagnostics')

beforeEach(() => invoke.mockReset())

describe('diagnostics steps', () => {
  it('sends a step to the back end and swallows a failure', async () => {
    invoke.mockResolvedValue(null)
    d.noteDiagnostic('open/pages', '3')
    invoke.mockRejectedValueOnce('gone')
    expect(() => d.noteDiagnostic('x', 'y')).not.toThrow()
    expect(invoke.mock.calls[0]).toEqual(['note_diagnostic', { stage: 'open/pages', detail: '3' }])
  })

  it('notes the start and the duration of a step, or passes the same failure on', async () => {
    invoke.mockResolvedValue(null)
    await expect(d.timedDiagnosticStep('s', async () => 7)).resolves.toBe(7)
    const failure = new Error('broken')
    await expect(d.timedDiagnosticStep('t', async () => Promise.reject(failure))).rejects.toBe(
      failure,
    )
    const details = invoke.mock.calls.map((c) => (c[1] as { detail: string }).detail)
    expect(details[0]).toBe('started')
    expect(details[1]).toMatch(/^finished in \d+ms$/)
    expect(details[3]).toMatch(/^threw after \d+ms: broken$/)
  })
})
