import { describe, expect, it } from 'vitest'
import { newestPastableText, pastedTextBox } from './pasteText'

const unknown = { scrollTop: null, clientHeight: null, pageHeight: null, zoom: 1 }

describe('pastedTextBox', () => {
  it.each([
    ['30 characters at 14', 30, { x: 50, y: 50, width: 240, height: 30.2 }],
    ['100 characters at 14', 100, { x: 50, y: 50, width: 400, height: 48.4 }],
    ['one character', 1, { x: 50, y: 50, width: 150, height: 30.2 }],
  ])('%s', (_, n, box) => {
    const got = pastedTextBox('x'.repeat(n), 14, unknown)
    expect({ ...got, height: Math.round(got.height * 10) / 10 }).toEqual(box)
  })

  it.each([
    ['a quarter down the view', { scrollTop: 0, clientHeight: 800, pageHeight: 842, zoom: 1 }, 200],
    ['a page too short', { scrollTop: 0, clientHeight: 800, pageHeight: 120, zoom: 1 }, 50],
    [
      'kept above the bottom margin',
      { scrollTop: 3000, clientHeight: 800, pageHeight: 842, zoom: 1 },
      742,
    ],
    ['at zoom 2', { scrollTop: 400, clientHeight: 800, pageHeight: 1684, zoom: 2 }, 300],
    [
      'a quarter down the part of a later page in view',
      { scrollTop: 2100, clientHeight: 800, pageHeight: 842, pageTop: 2000, zoom: 1 },
      100 + 742 / 4,
    ],
    [
      'a later page whose top only is in view',
      { scrollTop: 2000, clientHeight: 800, pageHeight: 842, pageTop: 2400, zoom: 1 },
      100,
    ],
    [
      'a later page at zoom 2',
      { scrollTop: 5000, clientHeight: 800, pageHeight: 1684, pageTop: 4800, zoom: 2 },
      (200 + 200) / 2,
    ],
  ])('top: %s', (_, view, y) => {
    expect(pastedTextBox('abc', 14, view).y).toBe(y)
  })
})

describe('newestPastableText', () => {
  it.each([
    [[], null],
    [
      [
        { type: 'text', content: 'new' },
        { type: 'text', content: 'old' },
      ],
      'new',
    ],
    [[{ type: 'annotation', content: '' }], null],
    [[{ type: 'annotation', content: 'label' }], 'label'],
  ])('%j', (items, text) => {
    expect(newestPastableText(items)).toBe(text)
  })
})

describe('the hub\u2019s clipboard actions', async () => {
  const { createClipboardActions } = await import('./clipboardActions')
  it('paste the newest text, a text, or an annotation\u2019s content through the viewer', () => {
    const pasted: string[] = []
    const viewer = { pasteTextFromClipboard: (t: string) => pasted.push(t) }
    const items = [
      {
        id: '1',
        type: 'text' as const,
        content: 'newest',
        preview: 'newest',
        createdAt: new Date(),
      },
    ]
    const actions = createClipboardActions(
      () => items,
      () => viewer,
    )
    actions['paste-from-clipboard']()
    actions['paste-text']('given')
    actions['paste-annotation']({ content: 'label' })
    actions['paste-annotation']({ content: '' })
    expect(pasted).toEqual(['newest', 'given', 'label'])
    // Without a viewer nothing happens.
    expect(() =>
      createClipboardActions(
        () => items,
        () => null,
      )['paste-from-clipboard'](),
    ).not.toThrow()
  })
})
