/**
 * The edits of the outline panel. How bookmarks follow their pages when the
 * pages change order is the document core's (document/outlineOrder.ts).
 */
import type { OutlineItem } from '../../document/records'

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

/** Whether a bookmark has bookmarks under it, read or not yet. */
export function hasChildren(item: OutlineItem): boolean {
  return !!item.unread || !!item.children?.length
}

/** The outline with the branch `id` read: `children` under it, unfolded. */
export function withBranchRead(
  items: OutlineItem[],
  id: string,
  children: OutlineItem[],
): OutlineItem[] {
  return mapItems(items, id, ({ unread: _read, ...item }) => ({
    ...item,
    children,
    expanded: true,
  }))
}

export function toggleItem(items: OutlineItem[], id: string): OutlineItem[] {
  return mapItems(items, id, (item) => ({ ...item, expanded: !item.expanded }))
}

export function newItem(title: string, pageNumber: number): OutlineItem {
  return { id: crypto.randomUUID(), title, pageNumber, children: [], expanded: true }
}
