import { describe, expect, it } from 'vitest'
import type { OutlineItem } from '../../document/records'
import { addChild, removeItem, renameItem } from './outline'

const item = (id: string, pageNumber: number, children: OutlineItem[] = []): OutlineItem => ({
  id,
  title: id,
  pageNumber,
  children,
  expanded: true,
})
const pages = (o: OutlineItem[]): unknown => o.map((i) => [i.id, i.pageNumber, pages(i.children)])

describe('outline edits', () => {
  it('renames, removes with children and adds children anywhere in the tree', () => {
    const tree = [item('a', 1, [item('b', 2)]), item('c', 3)]
    expect(renameItem(tree, 'b', 'B')[0].children[0].title).toBe('B')
    expect(pages(removeItem(tree, 'a'))).toEqual([['c', 3, []]])
    expect(pages(addChild(tree, 'b', item('d', 4)))).toEqual([
      ['a', 1, [['b', 2, [['d', 4, []]]]]],
      ['c', 3, []],
    ])
    expect(tree[0].children[0].children).toEqual([])
  })
})
