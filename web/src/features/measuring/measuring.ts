/**
 * The measuring tools' own logic: the current scale kept across runs, the
 * straight line with Shift, finishing an outline, and the mark a finished
 * measurement becomes. The arithmetic and labels live in the document core
 * (`document/measure.ts`), which the storage shares.
 */
import {
  calibratedScale,
  defaultMeasureScale,
  formatMeasureLabel,
  measureScalePresets,
  paperUnits,
  realUnits,
  sameScale,
} from '../../document/measure'
import type {
  AnnotationRecord,
  MeasureKind,
  MeasureScale,
  PaperUnit,
  Point,
  RealUnit,
} from '../../document/records'
import { displayToPage, type PageSize } from '../../viewer/pageFrame'

export const MEASURE_SCALE_KEY = 'Vellumo_measure_scale'
export const measureColour = '#1A5FD6'
export const measureTools = [
  'measure-distance',
  'measure-perimeter',
  'measure-area',
  'measure-calibrate',
] as const
export type MeasureTool = (typeof measureTools)[number]

export function isMeasureTool(tool: string): tool is MeasureTool {
  return (measureTools as readonly string[]).includes(tool)
}

/** The scale the system language starts with: inches for "en-US", else millimetres. */
export function defaultScaleFor(languageTag: string): MeasureScale {
  return defaultMeasureScale(languageTag)
}

/** A scale record from stored or typed values, or undefined when any field is out of range. */
export function validScale(value: unknown): MeasureScale | undefined {
  if (!value || typeof value !== 'object') return undefined
  const v = value as Record<string, unknown>
  const positive = (n: unknown): n is number => typeof n === 'number' && Number.isFinite(n) && n > 0
  const paperUnit = v.paperUnit as PaperUnit
  const realUnit = v.realUnit as RealUnit
  if (!positive(v.paper) || !positive(v.real)) return undefined
  if (!([...paperUnits, 'pt'] as string[]).includes(paperUnit)) return undefined
  if (!(realUnits as string[]).includes(realUnit)) return undefined
  return { paper: v.paper, paperUnit, real: v.real, realUnit }
}

export function readStoredScale(
  storage: Pick<Storage, 'getItem'>,
  languageTag: string,
): MeasureScale {
  try {
    const text = storage.getItem(MEASURE_SCALE_KEY)
    const scale = text === null ? undefined : validScale(JSON.parse(text))
    if (scale) return scale
  } catch {
    // An unreadable value gives the default, as a missing one does.
  }
  return defaultScaleFor(languageTag)
}

/** Stores the scale; a refused write leaves it in effect for this run only. */
export function storeScale(storage: Pick<Storage, 'setItem'>, scale: MeasureScale): void {
  try {
    storage.setItem(MEASURE_SCALE_KEY, JSON.stringify(scale))
  } catch {
    // Kept for the run.
  }
}

export function presetMatching(scale: MeasureScale): string | undefined {
  return measureScalePresets.find((p) => sameScale(p.scale, scale))?.id
}

/** The line's end with Shift: on the horizontal or vertical through the start, whichever is nearer. */
export function straightenLine(start: Point, end: Point): Point {
  return Math.abs(end.x - start.x) >= Math.abs(end.y - start.y)
    ? { x: end.x, y: start.y }
    : { x: start.x, y: end.y }
}

/** Lines shorter than this many page units are dropped without a word. */
export const MIN_LINE = 3

/**
 * The points an outline finishes with (the first, then each one more than 1
 * unit from the one placed before), or undefined when there are too few: an
 * area needs 3, a perimeter 2.
 */
export function finishOutline(
  points: readonly Point[],
  kind: 'perimeter' | 'area',
): Point[] | undefined {
  const kept: Point[] = []
  for (const p of points) {
    const last = kept[kept.length - 1]
    if (!last || Math.hypot(p.x - last.x, p.y - last.y) > 1) kept.push({ ...p })
  }
  return kept.length >= (kind === 'area' ? 3 : 2) ? kept : undefined
}

/**
 * The proposed scale of the scale dialog, or undefined while it cannot make one.
 * `calibration` is the length of a drawn calibration line in page units.
 */
export function proposedScale(form: {
  calibration?: number
  knownLength: number | string
  knownUnit: RealUnit
  mode: 'preset' | 'custom'
  presetId: string
  paper: number | string
  paperUnit: PaperUnit
  real: number | string
  realUnit: RealUnit
}): MeasureScale | undefined {
  const num = (v: number | string) =>
    typeof v === 'number' ? v : v.trim() === '' ? NaN : Number(v)
  if (form.calibration !== undefined)
    return calibratedScale(form.calibration, num(form.knownLength), form.knownUnit)
  if (form.mode === 'preset') {
    const preset = measureScalePresets.find((p) => p.id === form.presetId)
    return preset ? { ...preset.scale } : undefined
  }
  return validScale({
    paper: num(form.paper),
    paperUnit: form.paperUnit,
    real: num(form.real),
    realUnit: form.realUnit,
  })
}

export interface MeasurementPlace {
  pageNumber: number
  rotation: number
  /** The unrotated page's size. */
  pageSize: PageSize
  scale: MeasureScale
  /** The webview's system language, which labels follow. */
  locale: string
  newId?: () => string
  now?: Date
}

/** The mark of a finished measurement; `shown` are points of the page as shown. */
export function measurementRecord(
  shown: readonly Point[],
  kind: MeasureKind,
  place: MeasurementPlace,
): AnnotationRecord {
  const points = shown.map((p) => displayToPage(p, place.rotation, place.pageSize))
  const measure = { kind, scale: { ...place.scale } }
  const xs = points.map((p) => p.x)
  const ys = points.map((p) => p.y)
  const x = Math.min(...xs)
  const y = Math.min(...ys)
  const now = place.now ?? new Date()
  return {
    id: (place.newId ?? (() => crypto.randomUUID()))(),
    type: 'measure',
    pageNumber: place.pageNumber,
    points,
    x,
    y,
    width: Math.max(...xs) - x || 1,
    height: Math.max(...ys) - y || 1,
    color: measureColour,
    opacity: 1,
    strokeWidth: 1.5,
    measure,
    content: formatMeasureLabel(points, measure, place.locale),
    fontSize: 0,
    fontFamily: '',
    createdAt: now,
    updatedAt: now,
  }
}
