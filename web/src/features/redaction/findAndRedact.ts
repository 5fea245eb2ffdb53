/**
 * Find and Redact's own logic, apart from its dialog: the hits of a search on
 * the pages the user sees, and the redaction marks made from the hits chosen.
 */
import type { AnnotationRecord, PageRecord } from '../../document/records'
import { shownPageOf } from '../text/pageText'
import type { RedactionHit, RedactionTargets } from './redactionTargets'

/** A hit on a page the user sees. */
export interface ListedHit extends RedactionHit {
  /** A key unique within one search. */
  key: string
  /** The page as the user sees it. */
  pageNumber: number
}

export interface ListedTargets {
  hits: ListedHit[]
  /** Shown page numbers of the pages without text, in the order of the bytes. */
  pagesWithoutText: number[]
}

type Pages = readonly Pick<PageRecord, 'pageNumber' | 'originalPageIndex'>[]

/** The targets on the pages still shown, in the user's page numbers (hits by shown page). */
export function listTargets(targets: RedactionTargets, pages: Pages): ListedTargets {
  const shown = shownPageOf(pages)
  const hits: ListedHit[] = []
  targets.hits.forEach((hit, i) => {
    const pageNumber = shown.get(hit.pageIndex)
    if (pageNumber !== undefined) hits.push({ ...hit, key: String(i), pageNumber })
  })
  hits.sort((a, b) => a.pageNumber - b.pageNumber)
  const pagesWithoutText = targets.pagesWithoutText
    .map((i) => shown.get(i))
    .filter((n): n is number => n !== undefined)
  return { hits, pagesWithoutText }
}

/**
 * One redaction mark per rectangle of each hit, all with one timestamp; the
 * marks of a hit with several rectangles share a group.
 */
export function marksForHits(
  hits: readonly Pick<ListedHit, 'pageNumber' | 'rects'>[],
  now = new Date(),
  newId: () => string = () => crypto.randomUUID(),
): AnnotationRecord[] {
  const marks: AnnotationRecord[] = []
  for (const hit of hits) {
    const groupId = hit.rects.length > 1 ? newId() : undefined
    for (const r of hit.rects)
      marks.push({
        id: newId(),
        type: 'redaction',
        pageNumber: hit.pageNumber,
        x: r.x,
        y: r.y,
        width: r.width,
        height: r.height,
        color: '#000000',
        opacity: 1,
        content: '',
        fontSize: 0,
        fontFamily: '',
        strokeWidth: 0,
        createdAt: now,
        updatedAt: now,
        ...(groupId ? { groupId } : {}),
      })
  }
  return marks
}

/** The number of hits the marks stand for: marks sharing a group count once. */
export function hitsMarked(marks: readonly AnnotationRecord[]): number {
  const groups = new Set<string>()
  let n = 0
  for (const m of marks) {
    if (!m.groupId) n++
    else if (!groups.has(m.groupId)) {
      groups.add(m.groupId)
      n++
    }
  }
  return n
}
