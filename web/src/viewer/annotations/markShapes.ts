/**
 * What a measurement mark draws inside its box on the page as shown: its
 * outline (open for a distance, closed for a perimeter or an area), the
 * ticks across a distance's ends and the place of its label. Points are
 * stored unrotated; here they are carried into the turned page, relative to
 * the mark's box, in screen pixels.
 */
import type { AnnotationRecord, Point } from '../../document/records'
import { measureLabelAnchor } from '../../document/measure'
import { pageToDisplay, type Box, type PageSize } from '../pageFrame'

/** Half the length of a tick across a distance's end, in page units. */
export const TICK_HALF = 4

export interface MeasureShape {
  kind: 'distance' | 'perimeter' | 'area'
  /** The points as an SVG `points` list. */
  points: string
  /** The same points. */
  shown: Point[]
  closed: boolean
  ticks: { x1: number; y1: number; x2: number; y2: number }[]
  label: Point
}

export function measureShape(
  a: AnnotationRecord,
  box: Box,
  rotation: number,
  size: PageSize,
  zoom: number,
): MeasureShape | null {
  const stored = a.points ?? []
  if (stored.length < 2) return null
  const kind = a.measure?.kind ?? 'distance'
  const shown = stored.map((p) => {
    const d = pageToDisplay(p, rotation, size)
    return { x: (d.x - box.x) * zoom, y: (d.y - box.y) * zoom }
  })
  const ticks: MeasureShape['ticks'] = []
  if (kind === 'distance') {
    const first = shown[0]
    const last = shown[shown.length - 1]
    const dx = last.x - first.x
    const dy = last.y - first.y
    const length = Math.hypot(dx, dy)
    // Across the line from the first point to the last; upright for a line of no length.
    const n = length > 0 ? { x: -dy / length, y: dx / length } : { x: 0, y: 1 }
    const r = TICK_HALF * zoom
    for (const p of [first, last])
      ticks.push({ x1: p.x - n.x * r, y1: p.y - n.y * r, x2: p.x + n.x * r, y2: p.y + n.y * r })
  }
  return {
    kind,
    points: shown.map((p) => `${p.x},${p.y}`).join(' '),
    shown,
    closed: kind !== 'distance',
    ticks,
    label: measureLabelAnchor(shown, kind),
  }
}

/** The tag of a designed field that is not a check box or radio button. */
export function fieldTag(a: AnnotationRecord): string {
  const mark = a.fieldType === 'dropdown' ? '▾' : a.fieldType === 'signature' ? '✎' : 'ab'
  return `${mark} ${a.fieldName ?? ''}`
}

/** The inline label of a designed check box or radio button. */
export function fieldInlineLabel(a: AnnotationRecord): string {
  const name = a.fieldName ?? ''
  return a.fieldType === 'radio' ? `${name} = ${a.exportValue ?? ''}` : name
}
