/**
 * The address a user types for a new link. "https://" goes in front unless
 * the entry already starts with "http://", "https://" or "mailto:" (in any
 * case); then only http, https and mailto addresses without spaces or control
 * characters are kept, so no other scheme ever reaches a saved link.
 */

export type LinkAddress = { kind: 'blank' } | { kind: 'refused' } | { kind: 'ok'; address: string }

const KNOWN_START = /^(https?:\/\/|mailto:)/i
const OTHER_SCHEME = /^[a-z][a-z0-9+.-]*:(?!\d)/i
// Spaces of every kind and the control characters, which would let an address
// read one way and open another.
const UNSAFE = /[\s\u0000-\u001f\u007f-\u009f\u200b-\u200f\u2028-\u202e\u2060-\u2064\ufeff]/

export function linkAddressFromEntry(entry: string): LinkAddress {
  const trimmed = entry.trim()
  if (trimmed === '') return { kind: 'blank' }
  // An entry that names another scheme is refused rather than turned into a
  // web address ("host:8080" is a port, not a scheme).
  if (!KNOWN_START.test(trimmed) && OTHER_SCHEME.test(trimmed)) return { kind: 'refused' }
  const address = KNOWN_START.test(trimmed) ? trimmed : `https://${trimmed}`
  if (UNSAFE.test(address)) return { kind: 'refused' }
  let url: URL
  try {
    url = new URL(address)
  } catch {
    return { kind: 'refused' }
  }
  const scheme = url.protocol.toLowerCase()
  if (scheme === 'mailto:') {
    return address.length > 'mailto:'.length ? { kind: 'ok', address } : { kind: 'refused' }
  }
  if ((scheme === 'http:' || scheme === 'https:') && url.hostname !== '')
    return { kind: 'ok', address }
  return { kind: 'refused' }
}
