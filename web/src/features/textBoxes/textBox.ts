/**
 * The text-box tool: a press and release on a page make a box that the user
 * types into. A click (less than 8 page units either way) makes a box 200
 * wide and one line high at the press; a drag spans at least 60 wide and one
 * line high. Points are in page units of the page as shown; the record comes
 * out in the unrotated frame.
 */
import type { AnnotationRecord, Point } from '../../document/records'
import { displayBoxToPage, type Box } from '../../viewer/pageFrame'
import type { DrawPlace } from '../drawing/shapes'
import { quarterTurnOrZero } from '../../document/pageSizes'

/** Moves shorter than this both ways are a click. */
export const CLICK_LIMIT = 8
export const CLICK_WIDTH = 200
export const MIN_DRAG_WIDTH = 60

/** The box (page as shown) of a press and release at font size `fontSize`. */
export function textBoxSpan(press: Point, release: Point, fontSize: number): Box {
  const dx = Math.abs(release.x - press.x)
  const dy = Math.abs(release.y - press.y)
  const line = fontSize + 10
  if (dx < CLICK_LIMIT && dy < CLICK_LIMIT)
    return { x: press.x, y: press.y, width: CLICK_WIDTH, height: line }
  return {
    x: Math.min(press.x, release.x),
    y: Math.min(press.y, release.y),
    width: Math.max(MIN_DRAG_WIDTH, dx),
    height: Math.max(line, dy),
  }
}

export interface TextBoxSettings {
  textColor?: string
  fontSize?: number
  fontFamily?: string
}

/** A new, empty text box for a box drawn on the page as shown. */
export function textBoxRecord(
  shown: Box,
  place: DrawPlace,
  settings: TextBoxSettings,
): AnnotationRecord {
  const now = place.now ?? new Date()
  return {
    id: (place.newId ?? (() => crypto.randomUUID()))(),
    type: 'text',
    pageNumber: place.pageNumber,
    ...displayBoxToPage(shown, place.rotation, place.pageSize),
    color: settings.textColor || '#000000',
    opacity: 1,
    content: '',
    fontSize: settings.fontSize || 14,
    fontFamily: settings.fontFamily || 'Arial',
    strokeWidth: 0,
    turn: quarterTurnOrZero(place.rotation),
    createdAt: now,
    updatedAt: now,
  }
}

/** The text box under a press (unrotated point), if the topmost record there is one. */
export function textBoxAt(
  records: readonly AnnotationRecord[],
  at: Point,
  findAt: (list: AnnotationRecord[], x: number, y: number) => AnnotationRecord | null,
): AnnotationRecord | null {
  const hit = findAt([...records], at.x, at.y)
  return hit && hit.type === 'text' ? hit : null
}
