/**
 * A link made from a text selection, waiting for its address: its rows in the
 * page's unrotated frame, their bounding box (the target) and where the rows
 * are on the screen, for the marking shown while the address entry is open.
 */
import { shallowRef, type ShallowRef } from 'vue'
import type { Box } from '../../viewer/pageFrame'
import { linkMarks } from '../drawing/shapes'
import { linkAddressFromEntry } from './linkAddress'

export interface PendingLink {
  docId: string
  pageNumber: number
  rows: Box[]
  target: Box
  /** The rows as window rectangles (left, top, width, height in pixels). */
  marks: Array<{ left: number; top: number; width: number; height: number }>
}

/** The link of a viewer waiting for its address, if any (one slot per viewer). */
export type PendingLinkSlot = ShallowRef<PendingLink | null>

export const pendingLinkSlot = (): PendingLinkSlot => shallowRef<PendingLink | null>(null)

/** What a link confirmation needs of the store. */
export interface LinkSink {
  addAnnotations(
    docId: string,
    records: import('../../document/records').AnnotationRecord[],
  ): boolean
  setTool(tool: string): void
}

/**
 * Adds the waiting link with `entry` as its address: one record per row (one
 * shared group), in one undo step; the tool becomes "select". A blank entry,
 * or one that is not an http, https or mailto address, closes the entry and
 * adds nothing.
 */
export function confirmPendingLink(
  pendingLink: PendingLinkSlot,
  store: LinkSink,
  entry: string,
  now = new Date(),
): boolean {
  const link = pendingLink.value
  pendingLink.value = null
  if (!link) return false
  const address = linkAddressFromEntry(entry)
  if (address.kind !== 'ok') return false
  const records = linkMarks(address.address, link.rows, link.target, {
    pageNumber: link.pageNumber,
    rotation: 0,
    pageSize: { width: 0, height: 0 },
    now,
  })
  const added = store.addAnnotations(link.docId, records)
  store.setTool('select')
  return added
}

/** Cancel: the target is forgotten; the tool stays "link". */
export function cancelPendingLink(pendingLink: PendingLinkSlot): void {
  pendingLink.value = null
}
