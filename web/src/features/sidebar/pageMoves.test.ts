import { describe, expect, it } from 'vitest'
import { findSingleMove, groupDropTarget } from './pageMoves'

describe('findSingleMove', () => {
  it.each([
    ['page 3 to the front', [0, 1, 2, 3], [2, 0, 1, 3], { from: 2, to: 0 }],
    ['page 1 to the end', [0, 1, 2, 3], [1, 2, 3, 0], { from: 0, to: 3 }],
    ['two neighbours swapped', [0, 1, 2], [1, 0, 2], { from: 0, to: 1 }],
    ['nothing moved', [0, 1, 2], [0, 1, 2], null],
    ['two pages moved', [0, 1, 2, 3], [1, 0, 3, 2], null],
    ['a page lost', [0, 1, 2], [0, 1], null],
  ])('%s', (_, before, after, move) => {
    expect(findSingleMove(before, after)).toEqual(move)
  })
})

describe('groupDropTarget', () => {
  it.each([
    // Pages 1, 3 and 5 of 6 selected; page 3 (index 2) dragged to the end.
    ['to the end', [0, 1, 2, 3, 4, 5], [0, 1, 3, 4, 5, 2], 2, [0, 2, 4], 6],
    ['before page 2', [0, 1, 2, 3, 4, 5], [0, 2, 1, 3, 4, 5], 2, [0, 2, 4], 1],
    ['only selected pages after it', [0, 1, 2, 3], [1, 3, 0, 2], 3, [0, 2, 3], 4],
    ['the dragged page not found', [0, 1, 2], [0, 1], 7, [0], 3],
  ])('%s', (_, before, after, dragged, selected, target) => {
    expect(groupDropTarget(before, after, dragged as number, selected as number[])).toBe(target)
  })
})
