/**
 * The label that follows the pointer while a distance, perimeter or area is
 * being drawn: its text (the value in the current scale, written the way the
 * finished marks are) and where its top-left corner stands, 12 pixels right
 * of and 12 above the line's end or the pointer. Points are those of the page
 * as shown at zoom 1; a turn keeps lengths and areas, so they are measured as
 * they are.
 */
import { formatMeasureLabel } from '../../document/measure'
import type { MeasureKind, MeasureScale, Point } from '../../document/records'

export interface LiveLabel {
  text: string
  /** Pixels within the page as shown. */
  left: number
  top: number
}

export interface LiveMeasure {
  tool: string
  /** The line in progress (distance). */
  start: Point | null
  end: Point | null
  /** The outline in progress (perimeter, area) and the pointer over the page. */
  outline: readonly Point[]
  pointer: Point | null
  scale: MeasureScale
  locale: string
  zoom: number
}

const OFFSET = 12

export function liveMeasureLabel(m: LiveMeasure): LiveLabel | null {
  let kind: MeasureKind
  let points: Point[]
  let at: Point
  if (m.tool === 'measure-distance') {
    if (!m.start || !m.end) return null
    kind = 'distance'
    points = [m.start, m.end]
    at = m.end
  } else if (m.tool === 'measure-perimeter' || m.tool === 'measure-area') {
    if (m.outline.length === 0 || !m.pointer) return null
    kind = m.tool === 'measure-area' ? 'area' : 'perimeter'
    points = [...m.outline, m.pointer]
    at = m.pointer
  } else return null
  const z = m.zoom > 0 ? m.zoom : 1
  return {
    text: formatMeasureLabel(points, { kind, scale: m.scale }, m.locale),
    left: at.x * z + OFFSET,
    top: at.y * z - OFFSET,
  }
}
