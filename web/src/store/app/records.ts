/**
 * Helpers of the store's actions over the document records: copies an undo
 * step can keep, renumbering, bookmarks following their pages, step labels.
 */
import { toRaw } from 'vue'
import { remapOutline, sameOrder } from '../../document/outlineOrder'
import type { AnnotationRecord, DocumentRecord, PageRecord } from '../../document/records'
import type { StepLabel } from '../types'

/** The pages' annotations by page number, for the pages that have any. */
export function annotationsByPage(doc: DocumentRecord): Map<number, AnnotationRecord[]> {
  const map = new Map<number, AnnotationRecord[]>()
  for (const page of doc.pages)
    if (page.annotations.length > 0) map.set(page.pageNumber, page.annotations)
  return map
}

export function copyOf<T extends object>(value: T): T {
  return { ...toRaw(value) }
}

/**
 * A page list of its own: page operations renumber and turn records in place
 * and annotation edits replace entries of a page's list, so an undo step that
 * kept the live records would see them change after it was taken. Form fields
 * stay shared: their values are carried, never undone.
 */
export function copyPages(pages: readonly PageRecord[]): PageRecord[] {
  return toRaw(pages).map((page) => {
    const raw = toRaw(page)
    const copy: PageRecord = { ...raw, annotations: raw.annotations.map(copyOf) }
    if (raw.designerFields) copy.designerFields = [...raw.designerFields]
    if (raw.provisional) copy.provisional = { ...raw.provisional }
    return copy
  })
}

export function renumber(pages: PageRecord[], from = 0, to = pages.length - 1): void {
  for (let i = from; i <= to; i++) {
    const page = pages[i]
    page.pageNumber = i + 1
    for (const a of page.annotations) a.pageNumber = i + 1
  }
}

/** Bookmarks follow their pages into the document's new page order. */
export function followPages(doc: DocumentRecord, next: PageRecord[]): void {
  const before = doc.pages.map((p) => p.originalPageIndex)
  const after = next.map((p) => p.originalPageIndex)
  if (!doc.outline?.length || sameOrder(before, after)) return
  doc.outline = remapOutline(toRaw(doc.outline), before, after)
}

export function sameObject(a: unknown, b: unknown): boolean {
  return toRaw(a as object) === toRaw(b as object)
}

export type LabelArg = StepLabel | string

export function stepLabel(
  label: LabelArg,
  params: Record<string, unknown>,
  annotation?: string,
): StepLabel {
  if (typeof label === 'string') return { key: label, params, annotation }
  return {
    ...label,
    params: { ...params, ...label.params },
    annotation: label.annotation ?? annotation,
  }
}
