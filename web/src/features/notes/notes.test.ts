import { describe, expect, it } from 'vitest'
import { noteRecord, noteTitleKey, placePopup, quotedSelection } from './notes'

describe('placePopup', () => {
  const view = { width: 1000, height: 700 }
  it.each([
    ['inside stays', 100, 100, { x: 100, y: 100 }],
    ['past the right edge moves left', 900, 100, { x: 1000 - 328, y: 100 }],
    ['past the bottom moves up', 100, 600, { x: 100, y: 700 - 268 }],
    ['left of the window is held at 8', -50, -20, { x: 8, y: 8 }],
    [
      'a window smaller than the panel keeps it at 8',
      50,
      50,
      { x: 8, y: 8 },
      { width: 200, height: 100 },
    ],
  ])('%s', (_name, x, y, out, win = view) => {
    expect(placePopup(x, y, win)).toEqual(out)
  })
})

describe('the note editor', () => {
  it.each([
    [{ kind: 'existing', annotationId: 'a' } as const, 'viewer.editComment'],
    [
      { kind: 'selection', selection: { text: 't', x: 0, y: 0, width: 1, height: 1 } } as const,
      'viewer.addComment',
    ],
    [{ kind: 'anchor', anchor: { x: 1, y: 2 } } as const, 'viewer.addNote'],
  ])('title of %o', (target, key) => {
    expect(noteTitleKey(target)).toBe(key)
  })

  it('quotes at most 80 characters of the selection', () => {
    expect(quotedSelection('short')).toBe('short')
    expect(quotedSelection('x'.repeat(80))).toBe('x'.repeat(80))
    expect(quotedSelection('y'.repeat(81))).toBe(`${'y'.repeat(80)}...`)
  })
})

describe('noteRecord', () => {
  const made = { pageNumber: 2, now: new Date(0), newId: () => 'n1' }
  it('a sticky note is 24 × 24 at its anchor, opaque, without content; an empty note is kept', () => {
    expect(noteRecord({ kind: 'anchor', anchor: { x: 40, y: 60 } }, '', made)).toMatchObject({
      id: 'n1',
      type: 'comment',
      pageNumber: 2,
      x: 40,
      y: 60,
      width: 24,
      height: 24,
      color: '#FFF59D',
      opacity: 1,
      content: '',
      comment: '',
    })
  })
  it('a comment on text covers the selection and keeps its text untrimmed', () => {
    const selection = { text: ' two words ', x: 10, y: 20, width: 80, height: 12 }
    expect(noteRecord({ kind: 'selection', selection }, 'Check this', made)).toMatchObject({
      type: 'comment',
      x: 10,
      y: 20,
      width: 80,
      height: 12,
      opacity: 0.5,
      content: ' two words ',
      comment: 'Check this',
    })
  })
})
