/**
 * Drawn marks finished on release: rectangles, circles and redaction marks
 * (boxes), arrows (signed extents), freehand strokes, and the crop box. Every
 * input is in page units of the page as shown; every record comes out in the
 * unrotated frame.
 */
import type { AnnotationRecord, AnnotationType, Point } from '../../document/records'
import {
  boxBetween,
  displayBoxToPage,
  displayToPage,
  type Box,
  type PageSize,
} from '../../viewer/pageFrame'
import { boundsOf } from './eraser'

/** Shapes must be larger than this in width or height. */
export const MIN_SHAPE = 5

export interface DrawPlace {
  pageNumber: number
  rotation: number
  /** The unrotated page's size. */
  pageSize: PageSize
  now?: Date
  newId?: () => string
}

function base(
  type: AnnotationType,
  place: DrawPlace,
  fields: Partial<AnnotationRecord>,
): AnnotationRecord {
  const now = place.now ?? new Date()
  return {
    id: (place.newId ?? (() => crypto.randomUUID()))(),
    type,
    pageNumber: place.pageNumber,
    x: 0,
    y: 0,
    width: 0,
    height: 0,
    color: '#000000',
    opacity: 1,
    content: '',
    fontSize: 0,
    fontFamily: '',
    strokeWidth: 0,
    createdAt: now,
    updatedAt: now,
    ...fields,
  }
}

/**
 * A rectangle, circle or redaction mark from its drag, or undefined when it
 * is 5 units or less both ways. On a turned page a zero side becomes 1.
 */
export function boxMark(
  type: 'rectangle' | 'circle' | 'redaction',
  press: Point,
  release: Point,
  place: DrawPlace,
  style: Partial<AnnotationRecord>,
): AnnotationRecord | undefined {
  const shown = boxBetween(press, release)
  if (!(shown.width > MIN_SHAPE || shown.height > MIN_SHAPE)) return undefined
  const box = displayBoxToPage(shown, place.rotation, place.pageSize, 1)
  const look = type === 'redaction' ? { color: '#000000', opacity: 1 } : { ...style }
  return base(type, place, { ...look, ...box })
}

/** An arrow from the press to the release (signed extents), or undefined when too short. */
export function arrowMark(
  press: Point,
  release: Point,
  place: DrawPlace,
  style: Partial<AnnotationRecord>,
): AnnotationRecord | undefined {
  if (!(Math.abs(release.x - press.x) > MIN_SHAPE || Math.abs(release.y - press.y) > MIN_SHAPE))
    return undefined
  const a = displayToPage(press, place.rotation, place.pageSize)
  const b = displayToPage(release, place.rotation, place.pageSize)
  return base('arrow', place, { ...style, x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y })
}

/**
 * The points of a freehand stroke after a pointer move: appended as they
 * come; while Shift is held, a straight line from the first point.
 */
export function extendStroke(points: readonly Point[], p: Point, shift: boolean): Point[] {
  if (shift && points.length > 0) return [points[0], p]
  return [...points, p]
}

/** A freehand stroke, or undefined with fewer than 2 points. */
export function freehandMark(
  points: readonly Point[],
  place: DrawPlace,
  style: Partial<AnnotationRecord>,
): AnnotationRecord | undefined {
  if (points.length < 2) return undefined
  const stored = points.map((p) => displayToPage(p, place.rotation, place.pageSize))
  return base('freehand', place, { ...style, points: stored, ...boundsOf(stored) })
}

/** How much a link's tint covers its words: the one opacity of every link record. */
export const LINK_OPACITY = 0.2

/** The link records of a confirmed address: one per row (or the target box), one group. */
export function linkMarks(
  address: string,
  rows: readonly Box[],
  target: Box,
  place: DrawPlace,
): AnnotationRecord[] {
  const boxes = rows.length > 0 ? rows : [target]
  const marks = boxes.map((b) =>
    base('link', place, {
      ...displayBoxToPage(b, place.rotation, place.pageSize, 1),
      linkUrl: address,
      color: '#0066CC',
      opacity: LINK_OPACITY,
    }),
  )
  if (marks.length > 1) {
    const groupId = (place.newId ?? (() => crypto.randomUUID()))()
    for (const m of marks) m.groupId = groupId
  }
  return marks
}

/** The tools whose presses the tool layer takes. */
export const toolLayerTools = [
  'highlight',
  'underline',
  'strikethrough',
  'rectangle',
  'circle',
  'arrow',
  'freehand',
  'eraser',
  'redact',
  'stamp',
  'signature',
  'image',
  // The certificate signature's stamp, placed as a picture is.
  'sign-stamp',
  'measure-distance',
  'measure-calibrate',
  'measure-perimeter',
  'measure-area',
  'link',
  'text',
  'comment',
  'form-text',
  'form-checkbox',
  'form-dropdown',
  'form-radio',
  'form-signature',
] as const
