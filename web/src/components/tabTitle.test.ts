import { describe, expect, it } from 'vitest'
import { shortenTitle } from './tabTitle'

describe('tab titles', () => {
  it('keeps a title of 34 characters whole', () => {
    const title = 'a'.repeat(30) + '.pdf'
    expect(shortenTitle(title)).toBe(title)
  })

  it('shortens a 40-character title to its first 14, "…" and its last 19', () => {
    const title = 'ABCDEFGHIJKLMN' + 'xxxxxxx' + 'abcdefghijklmno.pdf'
    expect(title).toHaveLength(40)
    expect(shortenTitle(title)).toBe('ABCDEFGHIJKLMN…abcdefghijklmno.pdf')
  })

  it('counts characters, not UTF-16 units, and never splits one', () => {
    const head = '📄'.repeat(14)
    const title = head + '😀'.repeat(10) + '𠀋'.repeat(15) + '.pdf'
    const short = shortenTitle(title)
    expect(Array.from(short)).toHaveLength(34)
    expect(short).toBe(head + '…' + '𠀋'.repeat(15) + '.pdf')
    expect(short).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])/)
    expect(shortenTitle('📄'.repeat(34))).toBe('📄'.repeat(34))
  })
})
