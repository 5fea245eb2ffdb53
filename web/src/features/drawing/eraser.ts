/**
 * The eraser: what a press at a point of a page removes or cuts. Pure: the
 * viewer applies the plan through the store. Points are in the page's
 * unrotated frame.
 *
 * Frozen records (locked ones, such as the covers that hide replaced text,
 * those another office member holds, everything of a document checked out by
 * someone else) are never touched.
 */
import type { AnnotationRecord, Point } from '../../document/records'

/** How far from the pointer the eraser reaches, in page units. */
export const ERASER_REACH = 10

/** Squared distance from p to the segment a→b (a segment of zero length counts as its end). */
function distance2ToSegment(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x
  const dy = b.y - a.y
  const len2 = dx * dx + dy * dy
  if (len2 === 0) return (p.x - b.x) * (p.x - b.x) + (p.y - b.y) * (p.y - b.y)
  const t = Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2))
  const ex = p.x - (a.x + t * dx)
  const ey = p.y - (a.y + t * dy)
  return ex * ex + ey * ey
}

export function distanceToSegment(p: Point, a: Point, b: Point): number {
  return Math.sqrt(distance2ToSegment(p, a, b))
}

/** The stretch [t0, t1] of the segment a→b (t from 0 to 1) that lies within `reach` of p. */
function reachInterval(a: Point, b: Point, p: Point, reach: number): [number, number] | null {
  const dx = b.x - a.x
  const dy = b.y - a.y
  const fx = a.x - p.x
  const fy = a.y - p.y
  const A = dx * dx + dy * dy
  const C = fx * fx + fy * fy - reach * reach
  if (A === 0) return C <= 0 ? [0, 1] : null
  const B = 2 * (fx * dx + fy * dy)
  const disc = B * B - 4 * A * C
  if (disc < 0) return null
  const root = Math.sqrt(disc)
  const t0 = (-B - root) / (2 * A)
  const t1 = (-B + root) / (2 * A)
  if (t0 > 1 || t1 < 0) return null
  return [Math.max(0, t0), Math.min(1, t1)]
}

/**
 * The runs of a stroke that survive the eraser at `p`: the points within
 * reach go, and every segment that passes within reach is cut where it enters
 * and leaves the eraser's circle, so a long straight segment (a Shift line of
 * two points) is cut too instead of surviving whole. Runs of fewer than 2
 * points go.
 */
export function splitStroke(points: readonly Point[], p: Point, reach = ERASER_REACH): Point[][] {
  const runs: Point[][] = []
  let run: Point[] = []
  const close = () => {
    if (run.length >= 2) runs.push(run)
    run = []
  }
  for (let i = 0; i < points.length; i++) {
    const q = points[i]
    const inReach = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) <= reach * reach
    if (inReach) close()
    else run.push(q)
    const next = points[i + 1]
    if (!next) continue
    const stretch =
      distance2ToSegment(p, q, next) <= reach * reach ? reachInterval(q, next, p, reach) : null
    if (!stretch) continue
    const at = (t: number) => ({ x: q.x + (next.x - q.x) * t, y: q.y + (next.y - q.y) * t })
    if (!inReach) {
      if (stretch[0] > 0) run.push(at(stretch[0]))
      close()
    }
    if (stretch[1] < 1) run.push(at(stretch[1]))
  }
  close()
  return runs
}

export function boundsOf(points: readonly Point[]): {
  x: number
  y: number
  width: number
  height: number
} {
  const xs = points.map((q) => q.x)
  const ys = points.map((q) => q.y)
  const x = Math.min(...xs)
  const y = Math.min(...ys)
  return { x, y, width: Math.max(...xs) - x || 1, height: Math.max(...ys) - y || 1 }
}

// Bounds of a stroke's points, kept while the same list lives unchanged (its
// length and end points are compared, in case a list was changed in place).
interface Bounds {
  x1: number
  y1: number
  x2: number
  y2: number
  n: number
  first: Point
  last: Point
}
const boundsCache = new WeakMap<readonly Point[], Bounds>()
const samePoint = (a: Point, b: Point) => a.x === b.x && a.y === b.y

function nearBounds(points: readonly Point[], p: Point, reach: number): boolean {
  let b = boundsCache.get(points)
  const n = points.length
  if (!b || b.n !== n || !samePoint(b.first, points[0]) || !samePoint(b.last, points[n - 1])) {
    b = {
      x1: Infinity,
      y1: Infinity,
      x2: -Infinity,
      y2: -Infinity,
      n,
      first: { ...points[0] },
      last: { ...points[n - 1] },
    }
    for (const q of points) {
      if (q.x < b.x1) b.x1 = q.x
      if (q.x > b.x2) b.x2 = q.x
      if (q.y < b.y1) b.y1 = q.y
      if (q.y > b.y2) b.y2 = q.y
    }
    boundsCache.set(points, b)
  }
  return p.x >= b.x1 - reach && p.x <= b.x2 + reach && p.y >= b.y1 - reach && p.y <= b.y2 + reach
}

function strokeHit(points: readonly Point[], p: Point, reach: number): boolean {
  const r2 = reach * reach
  for (let i = 1; i < points.length; i++)
    if (distance2ToSegment(p, points[i - 1], points[i]) <= r2) return true
  return false
}

function boxHit(a: AnnotationRecord, p: Point, reach: number): boolean {
  const x1 = Math.min(a.x, a.x + a.width) - reach
  const x2 = Math.max(a.x, a.x + a.width) + reach
  const y1 = Math.min(a.y, a.y + a.height) - reach
  const y2 = Math.max(a.y, a.y + a.height) + reach
  return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2
}

export interface ErasePlan {
  deleted: string[]
  updated: AnnotationRecord[]
  added: AnnotationRecord[]
}

/**
 * What the eraser at `p` does to the records of one page: hit strokes are cut
 * (the first surviving run keeps the record's id), every other hit record is
 * deleted. `isFrozen` names the records the eraser must leave alone.
 */
// Whether two point lists are the same (a piece whose ends moved keeps its
// number of points).
function samePoints(a: readonly Point[], b: readonly Point[]): boolean {
  return a.length === b.length && a.every((q, i) => q.x === b[i].x && q.y === b[i].y)
}

export function eraseAt(
  records: readonly AnnotationRecord[],
  p: Point,
  isFrozen: (a: AnnotationRecord) => boolean,
  newId: () => string = () => crypto.randomUUID(),
  now: Date = new Date(),
  reach = ERASER_REACH,
): ErasePlan {
  const plan: ErasePlan = { deleted: [], updated: [], added: [] }
  for (const a of records) {
    if (isFrozen(a)) continue
    const points = a.points ?? []
    if (a.type === 'freehand' && points.length >= 2) {
      // A point beyond the stroke's bounds widened by the reach cannot touch
      // it: pages of long strokes stay quick while the pointer moves.
      if (!nearBounds(points, p, reach) || !strokeHit(points, p, reach)) continue
      const runs = splitStroke(points, p, reach)
      if (runs.length === 0) {
        plan.deleted.push(a.id)
        continue
      }
      if (runs.length > 1 || !samePoints(runs[0], points))
        plan.updated.push({ ...a, points: runs[0], ...boundsOf(runs[0]), updatedAt: now })
      for (const run of runs.slice(1)) {
        plan.added.push({
          ...a,
          id: newId(),
          groupId: undefined,
          points: run,
          ...boundsOf(run),
          createdAt: now,
          updatedAt: now,
        })
      }
    } else if (boxHit(a, p, reach)) {
      plan.deleted.push(a.id)
    }
  }
  return plan
}

/**
 * Gathers the plans of one eraser gesture, press to release, so that the
 * whole gesture becomes one undo step: `before` holds the records as they
 * were at the press, `after` what stands in their place at the release.
 */
export class EraserGesture {
  private readonly original = new Map<string, AnnotationRecord>()
  private readonly current = new Map<string, AnnotationRecord | null>()

  apply(plan: ErasePlan, lookup: (id: string) => AnnotationRecord | undefined): void {
    const remember = (id: string) => {
      if (this.current.has(id)) return
      const was = lookup(id)
      if (was) this.original.set(id, structuredClone(was))
    }
    for (const id of plan.deleted) {
      remember(id)
      this.current.set(id, null)
    }
    for (const a of plan.updated) {
      remember(a.id)
      this.current.set(a.id, a)
    }
    for (const a of plan.added) this.current.set(a.id, a)
  }

  get empty(): boolean {
    return this.current.size === 0
  }

  /** The records to put back on undo. */
  get before(): AnnotationRecord[] {
    return [...this.original.values()]
  }

  /** The records that stand after the gesture (cut strokes and new pieces). */
  get after(): AnnotationRecord[] {
    return [...this.current.values()].filter((a): a is AnnotationRecord => a !== null)
  }
}
