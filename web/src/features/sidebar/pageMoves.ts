/**
 * Turning a dropped page order into one store operation: a single page moved
 * (`findSingleMove`), or a selected group gathered before the first page
 * after the dragged one that is not in the group (`groupDropTarget`).
 */

export interface SingleMove {
  from: number
  to: number
}

/** The one page move that turns `before` into `after`, or null when there is none. */
export function findSingleMove(before: number[], after: number[]): SingleMove | null {
  if (before.length !== after.length) return null
  let f = -1
  let l = -1
  for (let i = 0; i < before.length; i++)
    if (before[i] !== after[i]) {
      if (f < 0) f = i
      l = i
    }
  if (f < 0) return null
  if (before[f] === after[l]) {
    for (let a = f; a < l; a++) if (before[a + 1] !== after[a]) return null
    return { from: f, to: l }
  }
  if (after[f] === before[l]) {
    for (let a = f; a < l; a++) if (before[a] !== after[a + 1]) return null
    return { from: l, to: f }
  }
  return null
}

/**
 * Where a dragged group goes: before the first page after the dragged one
 * (in the dropped order) that is not selected, as its position in the
 * document; the page count when there is none.
 */
export function groupDropTarget(
  before: number[],
  after: number[],
  dragged: number,
  selectedPositions: number[],
): number {
  const selected = new Set(selectedPositions.map((p) => before[p]))
  const at = after.indexOf(dragged)
  if (at < 0) return before.length
  for (let i = at + 1; i < after.length; i++)
    if (!selected.has(after[i])) return before.indexOf(after[i])
  return before.length
}
