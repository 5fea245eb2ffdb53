/**
 * Bookmarks follow their pages when pages are reordered, moved or deleted (a
 * bookmark of a deleted page goes to the page that followed it, or to the
 * last page).
 */
import { remapBranch } from './outlineReading'
import type { OutlineItem } from './records'

/**
 * The outline after the pages changed order. `before` and `after` are the
 * pages' indices in the bytes (`originalPageIndex`) by position.
 */
export function remapOutline(
  outline: OutlineItem[],
  before: number[],
  after: number[],
): OutlineItem[] {
  const position = new Map(after.map((index, p) => [index, p]))
  const target = (pageNumber: number): number => {
    const old = pageNumber - 1
    if (old < 0 || old >= before.length) return pageNumber
    for (let p = old; p < before.length; p++) {
      const now = position.get(before[p])
      if (now !== undefined) return now + 1
    }
    return Math.max(1, after.length)
  }
  // A branch not read yet moves its bookmarks when it is read.
  const walk = (items: OutlineItem[]): OutlineItem[] =>
    items.map((item) => ({
      ...item,
      pageNumber: target(item.pageNumber),
      children: walk(item.children ?? []),
      ...(item.unread ? { unread: remapBranch(item.unread, target) } : {}),
    }))
  return walk(outline)
}

/** Whether two orders differ at all (nothing to remap when they do not). */
export function sameOrder(a: number[], b: number[]): boolean {
  return a.length === b.length && a.every((v, i) => v === b[i])
}
