/**
 * The outline beside the pages: bookmarks follow their pages when pages are
 * reordered, moved or deleted (a bookmark of a deleted page goes to the page
 * that followed it, or to the last page), and the edits of the outline panel.
 */
import type { OutlineItem } from '../../document/records'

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
  const walk = (items: OutlineItem[]): OutlineItem[] =>
    items.map((item) => ({
      ...item,
      pageNumber: target(item.pageNumber),
      children: walk(item.children ?? []),
    }))
  return walk(outline)
}

/** Whether two orders differ at all (nothing to remap when they do not). */
export function sameOrder(a: number[], b: number[]): boolean {
  return a.length === b.length && a.every((v, i) => v === b[i])
}

function mapItems(
  items: OutlineItem[],
  id: string,
  f: (item: OutlineItem) => OutlineItem | null,
): OutlineItem[] {
  const out: OutlineItem[] = []
  for (const item of items) {
    if (item.id === id) {
      const next = f(item)
      if (next) out.push(next)
    } else {
      out.push({ ...item, children: mapItems(item.children ?? [], id, f) })
    }
  }
  return out
}

export function renameItem(items: OutlineItem[], id: string, title: string): OutlineItem[] {
  return mapItems(items, id, (item) => ({ ...item, title }))
}

export function removeItem(items: OutlineItem[], id: string): OutlineItem[] {
  return mapItems(items, id, () => null)
}

export function addChild(
  items: OutlineItem[],
  parentId: string,
  child: OutlineItem,
): OutlineItem[] {
  return mapItems(items, parentId, (item) => ({
    ...item,
    expanded: true,
    children: [...(item.children ?? []), child],
  }))
}

export function toggleItem(items: OutlineItem[], id: string): OutlineItem[] {
  return mapItems(items, id, (item) => ({ ...item, expanded: !item.expanded }))
}

export function newItem(title: string, pageNumber: number): OutlineItem {
  return { id: crypto.randomUUID(), title, pageNumber, children: [], expanded: true }
}
