/**
 * Measurement arithmetic and labels: scales, distance, perimeter and area of
 * the points of a measurement record, and where its label sits.
 */
import type {
  MeasureKind,
  MeasureRecord,
  MeasureScale,
  PaperUnit,
  Point,
  RealUnit,
} from './records'

export const pointsPerUnit: Readonly<Record<PaperUnit, number>> = {
  pt: 1,
  in: 72,
  cm: 72 / 2.54,
  mm: 72 / 25.4,
}

export const realUnits: readonly RealUnit[] = ['mm', 'cm', 'm', 'km', 'in', 'ft', 'yd', 'mi']
export const paperUnits: readonly PaperUnit[] = ['mm', 'cm', 'in']
export const measureKinds: readonly MeasureKind[] = ['distance', 'perimeter', 'area']

export interface MeasureScalePreset {
  id: string
  label: string
  scale: MeasureScale
}

const preset = (
  id: string,
  label: string,
  paper: number,
  paperUnit: PaperUnit,
  real: number,
  realUnit: RealUnit,
): MeasureScalePreset => ({ id, label, scale: { paper, paperUnit, real, realUnit } })

export const measureScalePresets: readonly MeasureScalePreset[] = [
  preset('actual-mm', '1:1 (mm)', 1, 'mm', 1, 'mm'),
  preset('actual-in', '1:1 (in)', 1, 'in', 1, 'in'),
  preset('1:20', '1:20', 1, 'mm', 0.02, 'm'),
  preset('1:50', '1:50', 1, 'mm', 0.05, 'm'),
  preset('1:100', '1:100', 1, 'mm', 0.1, 'm'),
  preset('1:200', '1:200', 1, 'mm', 0.2, 'm'),
  preset('1:500', '1:500', 1, 'mm', 0.5, 'm'),
  preset('1:1000', '1:1000', 1, 'mm', 1, 'm'),
  preset('quarter-inch', '1/4" = 1\'', 0.25, 'in', 1, 'ft'),
  preset('eighth-inch', '1/8" = 1\'', 0.125, 'in', 1, 'ft'),
  preset('inch-10ft', '1" = 10\'', 1, 'in', 10, 'ft'),
  preset('inch-20ft', '1" = 20\'', 1, 'in', 20, 'ft'),
]

const distance = (a: Point, b: Point) => Math.hypot(b.x - a.x, b.y - a.y)

export function polylineLength(points: readonly Point[], closed: boolean): number {
  let total = 0
  for (let i = 1; i < points.length; i++) total += distance(points[i - 1], points[i])
  if (closed && points.length > 2) total += distance(points[points.length - 1], points[0])
  return total
}

export function polygonArea(points: readonly Point[]): number {
  let sum = 0
  for (let i = 0; i < points.length; i++) {
    const a = points[i]
    const b = points[(i + 1) % points.length]
    sum += a.x * b.y - b.x * a.y
  }
  return Math.abs(sum / 2)
}

export function realUnitsPerPoint(scale: MeasureScale): number {
  return scale.real / (scale.paper * pointsPerUnit[scale.paperUnit])
}

export function measureValue(points: readonly Point[], measure: MeasureRecord): number {
  const f = realUnitsPerPoint(measure.scale)
  switch (measure.kind) {
    case 'area':
      return polygonArea(points) * f * f
    case 'perimeter':
      return polylineLength(points, true) * f
    default:
      return polylineLength(points, false) * f
  }
}

function formatNumber(value: number, locale: string, options: Intl.NumberFormatOptions): string {
  try {
    return new Intl.NumberFormat(locale, options).format(value)
  } catch {
    return new Intl.NumberFormat('en', options).format(value)
  }
}

/** "2.54 m", "1,244.5 m²" in English; the locale's own separators elsewhere. */
export function formatMeasureLabel(
  points: readonly Point[],
  measure: MeasureRecord,
  locale = 'en',
): string {
  const v = measureValue(points, measure)
  const digits = v >= 100 ? 1 : 2
  const text = formatNumber(v, locale, {
    minimumFractionDigits: digits,
    maximumFractionDigits: digits,
  })
  return `${text} ${measure.scale.realUnit}${measure.kind === 'area' ? '²' : ''}`
}

export function calibratedScale(
  paperPoints: number,
  real: number,
  realUnit: RealUnit,
): MeasureScale | undefined {
  if (!(paperPoints > 0) || !(real > 0)) return undefined
  return { paper: paperPoints, paperUnit: 'pt', real, realUnit }
}

export function sameScale(a: MeasureScale, b: MeasureScale): boolean {
  return (
    a.paper === b.paper &&
    a.paperUnit === b.paperUnit &&
    a.real === b.real &&
    a.realUnit === b.realUnit
  )
}

export function measureScaleLabel(scale: MeasureScale, locale = 'en'): string {
  const known = measureScalePresets.find((p) => sameScale(p.scale, scale))
  if (known) return known.label
  const num = (n: number) => formatNumber(n, locale, { maximumFractionDigits: 3 })
  if (scale.paperUnit === 'pt')
    return `1 cm = ${num((realUnitsPerPoint(scale) * 72) / 2.54)} ${scale.realUnit}`
  return `${num(scale.paper)} ${scale.paperUnit} = ${num(scale.real)} ${scale.realUnit}`
}

export function defaultMeasureScale(locale = 'en'): MeasureScale {
  const id = locale.toLowerCase().startsWith('en-us') ? 'actual-in' : 'actual-mm'
  return { ...measureScalePresets.find((p) => p.id === id)!.scale }
}

/** Where the label sits: the centroid of an area, else halfway along the line. */
export function measureLabelAnchor(points: readonly Point[], kind: MeasureKind): Point {
  if (points.length === 0) return { x: 0, y: 0 }
  if (kind === 'area' && points.length > 2) {
    const sx = points.reduce((s, p) => s + p.x, 0)
    const sy = points.reduce((s, p) => s + p.y, 0)
    return { x: sx / points.length, y: sy / points.length }
  }
  const half = polylineLength(points, false) / 2
  let run = 0
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1]
    const b = points[i]
    const len = distance(a, b)
    if (len === 0) continue
    if (run + len >= half) {
      const t = (half - run) / len
      return { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t }
    }
    run += len
  }
  return { x: points[0].x, y: points[0].y }
}
