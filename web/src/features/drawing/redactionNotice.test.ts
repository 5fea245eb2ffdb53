import { describe, expect, it } from 'vitest'
import { createRedactionNotice } from './redactionNotice'

describe('the redaction notice', () => {
  it('comes with the first mark of each document only', () => {
    let shown = 0
    const notice = createRedactionNotice(() => shown++)
    for (const doc of ['a', 'a', 'b', 'a', 'b']) notice.markAdded(doc)
    expect(shown).toBe(2)
    notice.forget('a')
    notice.markAdded('a')
    expect(shown).toBe(3)
  })
})
