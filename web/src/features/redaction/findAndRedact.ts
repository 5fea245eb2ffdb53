/**
 * Find and Redact's own logic, apart from its dialog: the hits of a search on
 * the pages the user sees, and the redaction marks made from the hits chosen.
 */
import type { AnnotationRecord, PageRecord } from '../../document/records'
import { findMatches, shownPageOf, type MatchRequest, type ViewRect } from '../text/pageText'
import { burntAreas } from './applyRedactions'
import type { RedactionHit, RedactionTargets } from './redactionTargets'

/** A hit on a page the user sees. */
export interface ListedHit extends RedactionHit {
  /** A key unique within one search. */
  key: string
  /** The page as the user sees it; 0 for a hit on no page. */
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
    // A hit on no page (a field without a widget) is listed as page 0.
    const pageNumber = hit.pageIndex === -1 && hit.where ? 0 : shown.get(hit.pageIndex)
    if (pageNumber !== undefined) hits.push({ ...hit, key: String(i), pageNumber })
  })
  hits.sort((a, b) => a.pageNumber - b.pageNumber)
  const pagesWithoutText = targets.pagesWithoutText
    .map((i) => shown.get(i))
    .filter((n): n is number => n !== undefined)
  return { hits, pagesWithoutText }
}

/** The values typed into the document's fields, by field name (texts only). */
export function typedFieldValues(
  pages: readonly Pick<PageRecord, 'formFields'>[],
): Map<string, string> {
  const values = new Map<string, string>()
  for (const page of pages)
    for (const field of page.formFields ?? [])
      if (typeof field.value === 'string' && field.value && field.name)
        values.set(field.name, field.value)
  return values
}

const share = (a: ViewRect, b: ViewRect) => {
  const w = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x)
  const h = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y)
  const least = Math.min(a.width * a.height, b.width * b.height)
  return w > 0 && h > 0 && least > 0 ? (w * h) / least : 0
}

/**
 * The listed hits with those in the program's own annotation records added
 * (their contents, comments and rich text, as edited in the window): each
 * covers the record's box, on the record's shown page (its `pageIndex` is -1:
 * a record has no page of the bytes). A hit the file's copy of a record gave already
 * (its standard annotation, written on the last save) is not listed twice.
 */
export function withRecordHits(
  listed: ListedTargets,
  pages: readonly Pick<PageRecord, 'pageNumber' | 'annotations'>[],
  request: MatchRequest,
): ListedTargets {
  const added: ListedHit[] = []
  for (const page of pages)
    for (const record of page.annotations) {
      if (record.type === 'redaction') continue
      const texts = [
        record.content,
        record.comment,
        record.richContent?.map((r) => r.text).join(''),
      ]
      const [rect] = burntAreas([record])
      const seen = new Set<string>()
      for (const text of texts) {
        if (!text?.trim()) continue
        for (const m of findMatches(text, request)) {
          const key = `${m.kind}\u0000${m.text.toLowerCase()}`
          if (seen.has(key)) continue
          seen.add(key)
          added.push({
            key: `record:${record.id}:${added.length}`,
            pageIndex: -1,
            pageNumber: page.pageNumber,
            kind: m.kind,
            text: m.text,
            rects: [rect],
          })
        }
      }
    }
  if (added.length === 0) return listed
  const kept = listed.hits.filter(
    (h) =>
      !added.some(
        (r) =>
          r.pageNumber === h.pageNumber &&
          r.text.toLowerCase() === h.text.toLowerCase() &&
          h.rects.length === 1 &&
          share(r.rects[0], h.rects[0]) > 0.5,
      ),
  )
  const hits = [...kept, ...added].sort((a, b) => a.pageNumber - b.pageNumber)
  return { ...listed, hits }
}

/**
 * One redaction mark per rectangle of each hit, all with one timestamp; the
 * marks of a hit with several rectangles share a group. A hit in a field
 * without a widget gets one mark naming the field, kept with the first page
 * (a record needs one) and covering nothing there; applying it removes the
 * field. Several hits in one field make one mark.
 */
export function marksForHits(
  hits: readonly Pick<ListedHit, 'pageNumber' | 'rects' | 'field'>[],
  now = new Date(),
  newId: () => string = () => crypto.randomUUID(),
): AnnotationRecord[] {
  const marks: AnnotationRecord[] = []
  const fields = new Set<string>()
  for (const hit of hits) {
    if (hit.field !== undefined) {
      if (fields.has(hit.field)) continue
      fields.add(hit.field)
    }
    const groupId = hit.rects.length > 1 ? newId() : undefined
    const rects = hit.field !== undefined ? [{ x: 0, y: 0, width: 0, height: 0 }] : hit.rects
    for (const r of rects)
      marks.push({
        id: newId(),
        type: 'redaction',
        pageNumber: hit.field !== undefined ? 1 : hit.pageNumber,
        ...(hit.field !== undefined ? { fieldName: hit.field } : {}),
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
