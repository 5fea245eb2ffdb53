import { describe, expect, it } from 'vitest'
import { pageTurnsOnly } from './pageTurns'
import type { DocumentRecord, PageRecord } from './records'
import { annotation, formField } from '../testing/records'

const page = (i: number, rotation = 0, extra: Partial<PageRecord> = {}): PageRecord => ({
  pageNumber: i + 1,
  originalPageIndex: i,
  width: 612,
  height: 792,
  rotation,
  annotations: [],
  formFields: [],
  ...extra,
})

const doc = (pages: PageRecord[], outline: DocumentRecord['outline'] = []) => ({ pages, outline })

describe('pageTurnsOnly', () => {
  it('gives each page its rotation, and a provisional page the turn made since it was opened', () => {
    const pages = [
      page(0, 90),
      page(1, 0, { provisional: { rotation: 90 } }),
      page(2, 180, { provisional: { rotation: 90 } }),
      page(3, 90, { provisional: { rotation: 90 } }),
    ]
    expect(pageTurnsOnly(doc(pages))).toEqual({
      rotations: [90, 270, 90, 0],
      provisional: [2, 3, 4],
    })
  })

  it.each([
    ['an annotation record', [page(0), page(1, 0, { annotations: [annotation('rectangle')] })], []],
    [
      'a form value',
      [page(0, 0, { formFields: [formField({ id: 'a', type: 'text', name: 'a' })] })],
      [],
    ],
    ['a field the designer took over', [page(0, 0, { designerFields: ['a'] })], []],
    ['pages in another order', [page(1), page(0)], []],
    ['a page taken out', [page(1)], []],
    ['an outline entry', [page(0)], [{ title: 'One', pageNumber: 1 }]],
    ['no page', [], []],
  ] as Array<[string, PageRecord[], DocumentRecord['outline']]>)(
    'leaves a document with %s to savePDF',
    (_, pages, outline) => {
      expect(pageTurnsOnly(doc(pages, outline))).toBeNull()
    },
  )
})
