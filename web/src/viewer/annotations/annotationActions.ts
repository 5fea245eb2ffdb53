/**
 * What the annotation context menu does to records: copies shifted for paste
 * and duplicate, copies for every other page, and the members of a group.
 * Plain functions; the viewer hands their results to the store.
 */
import type { AnnotationRecord, DocumentRecord } from '../../document/records'
import { DEFAULT_FONT_FAMILIES } from '../../document/fontFamilies'

export const PASTE_OFFSET = 20

export const CONTEXT_MENU_COLORS = [
  '#FFEB3B',
  '#FF9800',
  '#F44336',
  '#E91E63',
  '#9C27B0',
  '#3F51B5',
  '#2196F3',
  '#00BCD4',
  '#4CAF50',
  '#8BC34A',
  '#795548',
  '#000000',
] as const

export const OPACITY_STEPS = [1, 0.75, 0.5, 0.25] as const

export const PICTURE_MARK_TYPES = ['signature', 'stamp', 'image'] as const

export function isPictureMark(a: AnnotationRecord): boolean {
  return (PICTURE_MARK_TYPES as readonly string[]).includes(a.type)
}

const movesPoints = (a: AnnotationRecord) => a.type === 'freehand' || a.type === 'measure'

/** A new record: a copy of `a` 20 units right and down, with its own id and times. */
export function shiftedCopy(
  a: AnnotationRecord,
  newId: () => string = () => crypto.randomUUID(),
): AnnotationRecord {
  const now = new Date()
  const copy: AnnotationRecord = {
    ...a,
    id: newId(),
    x: a.x + PASTE_OFFSET,
    y: a.y + PASTE_OFFSET,
    points: movesPoints(a)
      ? a.points?.map((p) => ({ x: p.x + PASTE_OFFSET, y: p.y + PASTE_OFFSET }))
      : a.points?.map((p) => ({ ...p })),
    createdAt: now,
    updatedAt: now,
  }
  // The copy is a new mark of the user's own: a locked cover's copy is not
  // locked (frozen, nothing but undo could take it away again).
  delete copy.locked
  return copy
}

/** Copies of a picture mark for every other page that has none like it at the same place. */
export function copiesForAllPages(
  doc: DocumentRecord,
  a: AnnotationRecord,
  newId: () => string = () => crypto.randomUUID(),
): AnnotationRecord[] {
  const now = new Date()
  const out: AnnotationRecord[] = []
  for (const page of doc.pages) {
    if (page.pageNumber === a.pageNumber) continue
    const same = page.annotations.some(
      (b) =>
        b.type === a.type &&
        Math.abs(b.x - a.x) < 1 &&
        Math.abs(b.y - a.y) < 1 &&
        b.imageData === a.imageData,
    )
    if (same) continue
    out.push({ ...a, id: newId(), pageNumber: page.pageNumber, createdAt: now, updatedAt: now })
  }
  return out
}

/** The record as the document holds it now, if it still does. */
export function currentRecord(doc: DocumentRecord, id: string): AnnotationRecord | undefined {
  for (const page of doc.pages) {
    const found = page.annotations.find((a) => a.id === id)
    if (found) return found
  }
  return undefined
}

/** Every record of the document that shares `a`'s group (only `a` without one). */
export function groupOf(doc: DocumentRecord, a: AnnotationRecord): AnnotationRecord[] {
  if (!a.groupId) return [a]
  return doc.pages.flatMap((p) => p.annotations.filter((b) => b.groupId === a.groupId))
}

/** The record with a new colour; a text box's runs lose theirs, so the whole text takes it. */
export function recoloured(a: AnnotationRecord, color: string): AnnotationRecord {
  const next: AnnotationRecord = { ...a, color, updatedAt: new Date() }
  if (a.type === 'text' && a.richContent)
    next.richContent = a.richContent.map((r) => {
      const { color: _drop, ...rest } = r
      void _drop
      return rest
    })
  return next
}

/** The font submenu's families (the toolbar's defaults), each shown in its own face. */
export const MENU_FONTS: readonly string[] = DEFAULT_FONT_FAMILIES

/** The size submenu's sizes, in page units. */
export const MENU_SIZES = [8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 48] as const

/**
 * A text box whose whole text takes a new family or size: the box's own value
 * changes and every run loses its own, so no run keeps an older one.
 */
export function relettered(
  a: AnnotationRecord,
  change: { fontFamily: string } | { fontSize: number },
): AnnotationRecord {
  const field = 'fontFamily' in change ? 'fontFamily' : 'fontSize'
  const next: AnnotationRecord = { ...a, ...change, updatedAt: new Date() }
  if (a.richContent)
    next.richContent = a.richContent.map((r) => {
      const copy = { ...r }
      delete copy[field]
      return copy
    })
  return next
}
