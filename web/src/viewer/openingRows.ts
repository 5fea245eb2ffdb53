/**
 * The page list while a document opens: only the rows up to a few past the
 * page in view are made until that page's picture is on screen, and one
 * spacer stands for the others, so that the scroll bar has its length from the
 * start. A thousand page places made, laid out and painted in a new view's
 * first frames held page 1's picture up by a quarter of a second; made once it
 * is on screen, they cost the same and hold nothing up.
 */
import { computed, ref, type ComputedRef } from 'vue'
import type { Row } from './usePageRows'

/** Rows made past the page in view: more than a view shows at the smallest zoom. */
export const ROWS_PAST_FIRST = 8

/** The room between two rows: the page list's gap (`.pdf-viewer-container`, styles/viewer.css). */
export const ROW_GAP = 20

/** How many rows are made first for the page at `position`; null when that is every row. */
export function openingRowCount(rows: readonly Row[], position: number): number | null {
  const at = rows.findIndex((row) => row.includes(position))
  const count = Math.max(at, 0) + 1 + ROWS_PAST_FIRST
  return count < rows.length ? count : null
}

/** The height the rows from `from` on take, with the gaps before each of them. */
export function heightOfRows(
  rows: readonly Row[],
  from: number,
  rowHeight: (row: Row) => number,
): number {
  let height = 0
  for (let r = from; r < rows.length; r++) height += rowHeight(rows[r]) + ROW_GAP
  return height
}

export interface OpeningRows {
  /** The rows to make now. */
  shown: ComputedRef<Row[]>
  /** The height of the spacer for the rows not made yet ("0px": none). */
  rest: ComputedRef<string>
  /** Makes every row from now on. */
  release(): void
}

/**
 * The rows to make for a view that opens at the page in `position`, until
 * `release`; `rowHeight` is a row's height as laid out (its tallest place).
 */
export function useOpeningRows(
  rows: () => Row[],
  position: number,
  rowHeight: (row: Row) => number,
): OpeningRows {
  const limit = ref(openingRowCount(rows(), position))
  const shown = computed(() => (limit.value === null ? rows() : rows().slice(0, limit.value)))
  const rest = computed(() => {
    const all = rows()
    if (limit.value === null || limit.value >= all.length) return '0px'
    // The spacer itself stands after a gap: the rows' last gap is that one.
    return `${heightOfRows(all, limit.value, rowHeight) - ROW_GAP}px`
  })
  return {
    shown,
    rest,
    release: () => {
      limit.value = null
    },
  }
}
