/**
 * The digests of signed ranges computed by the back end (`digest_signed_ranges`,
 * OpenSSL): the document's bytes cross once for all its signatures, or go by
 * their shelf name when the back end sent them. Anything it cannot answer is
 * hashed by the check itself (pdfSign's `validateSignatures`).
 */
import { invoke } from '../../ipc'
import type { RangeDigests } from './pdfSign'

export const backEndRangeDigests: RangeDigests = (bytes, asked) =>
  invoke<string[]>('digest_signed_ranges', {
    data: bytes,
    digests: asked.map(({ algorithm, ranges }) => ({ algorithm, ranges: ranges.flat() })),
  })
