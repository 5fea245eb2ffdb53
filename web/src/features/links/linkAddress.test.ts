import { describe, expect, it } from 'vitest'
import { linkAddressFromEntry } from './linkAddress'

describe('link address entry', () => {
  it.each([
    ['example.org/a?b=1', { kind: 'ok', address: 'https://example.org/a?b=1' }],
    ['  www.example.org  ', { kind: 'ok', address: 'https://www.example.org' }],
    ['mailto:team@example.org', { kind: 'ok', address: 'mailto:team@example.org' }],
    ['HTTPS://EXAMPLE.ORG', { kind: 'ok', address: 'HTTPS://EXAMPLE.ORG' }],
    ['http://example.org', { kind: 'ok', address: 'http://example.org' }],
    ['localhost:8080/x', { kind: 'ok', address: 'https://localhost:8080/x' }],
    ['', { kind: 'blank' }],
    ['   ', { kind: 'blank' }],
    ['javascript:alert(1)', { kind: 'refused' }],
    ['file:///etc/passwd', { kind: 'refused' }],
    ['data:text/html,<b>x</b>', { kind: 'refused' }],
    ['https://exa mple.org', { kind: 'refused' }],
    ['https://example.org/\u0007', { kind: 'refused' }],
    ['https://example.org/\u202epage', { kind: 'refused' }],
    ['https://', { kind: 'refused' }],
    ['mailto:', { kind: 'refused' }],
  ])('%j', (entry, result) => {
    expect(linkAddressFromEntry(entry)).toEqual(result)
  })

  it('no accepted address has a scheme other than http, https or mailto', () => {
    const entries = ['vbscript:x', 'smb://host/share', 'JaVaScRiPt:alert(1)', 'ftp://h/x', 'x']
    for (const e of entries) {
      const r = linkAddressFromEntry(e)
      if (r.kind === 'ok') expect(r.address).toMatch(/^(https?:\/\/|mailto:)/i)
    }
  })
})
