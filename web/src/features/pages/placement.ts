/** Where added pages go. */
export type Placement = 'end' | 'before' | 'after'

/**
 * The 0-based index the first new page will have: with P the page clamped to
 * 1..max(1, count), "before" gives P − 1, "after" P, "end" the page count.
 */
export function insertionIndex(mode: Placement, page: number, count: number): number {
  if (mode === 'end') return count
  const p = Math.min(Math.max(1, Math.trunc(Number(page)) || 1), Math.max(1, count))
  return mode === 'before' ? p - 1 : Math.min(p, count)
}
