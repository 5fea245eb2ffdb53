import { describe, expect, it } from 'vitest'
import type { OutlineItem } from './records'
import { remapOutline } from './outlineOrder'

const item = (id: string, pageNumber: number, children: OutlineItem[] = []): OutlineItem => ({
  id,
  title: id,
  pageNumber,
  children,
  expanded: true,
})
const pages = (o: OutlineItem[]): unknown => o.map((i) => [i.id, i.pageNumber, pages(i.children)])

describe('remapOutline', () => {
  const outline = [item('one', 1), item('two', 2, [item('three', 3)]), item('four', 4)]
  it.each([
    [
      'page 3 dragged to 1',
      [0, 1, 2, 3],
      [2, 0, 1, 3],
      [
        ['one', 2, []],
        ['two', 3, [['three', 1, []]]],
        ['four', 4, []],
      ],
    ],
    [
      'page 2 deleted: its bookmark goes to the next page',
      [0, 1, 2, 3],
      [0, 2, 3],
      [
        ['one', 1, []],
        ['two', 2, [['three', 2, []]]],
        ['four', 3, []],
      ],
    ],
    [
      'the last page deleted: to the new last page',
      [0, 1, 2, 3],
      [0, 1, 2],
      [
        ['one', 1, []],
        ['two', 2, [['three', 3, []]]],
        ['four', 3, []],
      ],
    ],
    [
      'pages 1 and 3 moved to the end',
      [0, 1, 2, 3],
      [1, 3, 0, 2],
      [
        ['one', 3, []],
        ['two', 1, [['three', 4, []]]],
        ['four', 2, []],
      ],
    ],
  ])('%s', (_, before, after, expected) => {
    expect(pages(remapOutline(outline, before, after))).toEqual(expected)
  })

  it('leaves a bookmark beyond the pages alone and does not change the original', () => {
    expect(pages(remapOutline([item('x', 9)], [0, 1], [1, 0]))).toEqual([['x', 9, []]])
    expect(outline[0].pageNumber).toBe(1)
  })
})
