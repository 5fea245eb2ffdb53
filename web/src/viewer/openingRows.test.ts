import { describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { pageRows } from './layout'
import {
  ROWS_PAST_FIRST,
  ROW_GAP,
  heightOfRows,
  openingRowCount,
  useOpeningRows,
} from './openingRows'

describe('the rows made first while a document opens', () => {
  it.each([
    // [pages, two-page rows, position in view, rows made first (null: all)]
    [1000, false, 0, 1 + ROWS_PAST_FIRST],
    [1000, false, 499, 500 + ROWS_PAST_FIRST],
    // Page 1 stands alone in the first row of the two-page view.
    [1000, true, 0, 1 + ROWS_PAST_FIRST],
    [1000, true, 2, 2 + ROWS_PAST_FIRST],
    [1000, false, 995, null],
    [ROWS_PAST_FIRST + 1, false, 0, null],
    [20, false, 0, 1 + ROWS_PAST_FIRST],
    // A position that is in no row (no pages yet) counts as the first.
    [0, false, 0, null],
  ])('%i pages, two-page rows %s, page at %i: %s rows', (count, spread, position, made) => {
    expect(openingRowCount(pageRows(count, spread), position)).toBe(made)
  })

  it('keeps the room of the rows not made, and makes them all once released', async () => {
    const rows = pageRows(30, false)
    const tall = (row: (number | null)[]) => (row[0] === 29 ? 500 : 100)
    const opening = useOpeningRows(() => rows, 0, tall)
    expect(opening.shown.value).toEqual(rows.slice(0, 1 + ROWS_PAST_FIRST))
    // 20 rows of 100 and one of 500 after a gap each, less the spacer's own gap.
    expect(opening.rest.value).toBe(`${20 * 100 + 500 + 21 * ROW_GAP - ROW_GAP}px`)
    expect(heightOfRows(rows, 29, tall)).toBe(500 + ROW_GAP)
    opening.release()
    await nextTick()
    expect(opening.shown.value).toEqual(rows)
    expect(opening.rest.value).toBe('0px')
  })
})
