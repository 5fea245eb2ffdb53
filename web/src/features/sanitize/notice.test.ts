import { describe, expect, it } from 'vitest'
import { sanitizeNotice } from './notice'

const t = (key: string, values?: Record<string, unknown>) =>
  values ? `${key} ${JSON.stringify(values)}` : key
const report = (threats: { code: string; severity: string }[]) => ({
  is_safe: false,
  risk_level: 'medium',
  summary: '',
  threats: threats.map((x) => ({
    ...x,
    threat_type: '',
    description: '',
    location: null,
    count: 1,
  })),
})

describe('sanitizeNotice', () => {
  it.each([
    ['a clean copy', { remaining: report([]), unchecked: null }, null],
    [
      'only low findings left',
      { remaining: report([{ code: 'xfa', severity: 'low' }]), unchecked: null },
      null,
    ],
    [
      'attachments and a launch left',
      {
        remaining: report([
          { code: 'launch', severity: 'high' },
          { code: 'embedded_files', severity: 'medium' },
          { code: 'auto_open', severity: 'low' },
        ]),
        unchecked: null,
      },
      'security.sanitizeRemaining {"kinds":"security.threat.launch, security.threat.embedded_files"}',
    ],
    [
      'a copy that could not be checked',
      { remaining: null, unchecked: 'unable to find /Root dictionary' },
      'security.sanitizeUnchecked {"error":"unable to find /Root dictionary"}',
    ],
  ])('%s', (_, result, expected) => {
    expect(sanitizeNotice(result, t)).toBe(expected)
  })
})
