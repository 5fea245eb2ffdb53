// The covers that saving takes the old words from: only the text editors'
// locked solid rectangles, by the page's index in the bytes, and none on a
// page of the bytes written twice (its copies share one content).
import { describe, expect, it } from 'vitest'
import { annotation } from '../testing/records'
import type { PageRecord } from './records'
import { editorCovers } from './coveredText'

const page = (pageNumber: number, originalPageIndex: number) =>
  ({ pageNumber, originalPageIndex, rotation: 0, annotations: [] }) as unknown as PageRecord

const cover = (pageNumber: number, x: number, more = {}) =>
  annotation('rectangle', { pageNumber, x, locked: true, fillStyle: 'solid', ...more })

describe('the covers saving takes words from', () => {
  it.each([
    ['a locked solid rectangle', [cover(1, 10)], [{ pageIndex: 4, rects: [[10, 72, 120, 30]] }]],
    ['an unlocked rectangle', [cover(1, 10, { locked: false })], []],
    ['a locked outline', [cover(1, 10, { fillStyle: 'outline' })], []],
    ['a locked text box', [annotation('text', { locked: true })], []],
  ])('%s', (_, records, expected) => {
    expect(editorCovers([page(1, 4)], { 1: records })).toEqual(expected)
  })

  it('finds each page by its place in the bytes and leaves out a page written twice', () => {
    const pages = [page(1, 2), page(2, 0), page(3, 2)]
    const records = new Map([
      [1, [cover(1, 1)]],
      [2, [cover(2, 2), cover(2, 3)]],
      [3, [cover(3, 4)]],
    ])
    expect(editorCovers(pages, records)).toEqual([
      {
        pageIndex: 0,
        rects: [
          [2, 72, 120, 30],
          [3, 72, 120, 30],
        ],
      },
    ])
  })
})
