/**
 * Which of the program's own annotations can be picked, moved and resized,
 * and how: pointer movements on a turned page are carried back into the
 * records' unrotated frame through the page frame (records are always
 * stored unrotated).
 */
import type { AnnotationRecord } from '../../document/records'
import { isLockedCover } from '../../document/coveredText'
import { displayDeltaToPage, roundToQuarterTurn, type Box } from '../pageFrame'

/**
 * The kinds that can be selected (and so moved and deleted); all but freehand
 * drawings and the marks on text are resized too.
 */
export const SELECTABLE_TYPES = [
  'highlight',
  'underline',
  'strikethrough',
  'freehand',
  'rectangle',
  'circle',
  'stamp',
  'image',
  'signature',
  'redaction',
  'text',
  'arrow',
  'formfield',
] as const

/** Selected, these show no handles: a drawing's line, and marks that follow the text's lines. */
const NOT_RESIZED: ReadonlySet<string> = new Set([
  'freehand',
  'highlight',
  'underline',
  'strikethrough',
])

export const DRAG_THRESHOLD = 2
export const MIN_SIDE = 10
/** A dragged annotation keeps at least this much of itself on its page. */
export const KEEP_ON_PAGE = 10

export function isSelectable(a: AnnotationRecord): boolean {
  return (SELECTABLE_TYPES as readonly string[]).includes(a.type)
}

/** Whether the selected mark shows the eight handles that resize it. */
export function isResizable(a: AnnotationRecord): boolean {
  return isSelectable(a) && !NOT_RESIZED.has(a.type)
}

export { isLockedCover }

/** A box with its sizes made positive (an arrow's are signed). */
export function normalBox(b: Box): Box {
  return {
    x: b.x + Math.min(0, b.width),
    y: b.y + Math.min(0, b.height),
    width: Math.abs(b.width),
    height: Math.abs(b.height),
  }
}

/** The upright frame of a mark inside its box on the page as shown, and the angle to turn it by. */
export interface TurnedFrame {
  width: number
  height: number
  /** Clockwise, 90, 180 or 270. */
  angle: number
}

/**
 * How a mark drawn upright on the page turned by `turn` (a text box typed on
 * a turned page; a picture, drawn for the unrotated page, has turn 0) sits in
 * its box on the page turned by `rotation`: its frame in page units (the
 * record's box, its sides exchanged when `turn` is 90 or 270) centred in the
 * box and turned by the difference, as the page's own content turns. Nothing
 * when the mark fills its box as it is.
 */
export function turnedFrame(
  b: { width: number; height: number },
  rotation: number,
  turn: number,
): TurnedFrame | null {
  const angle = roundToQuarterTurn(rotation - turn)
  if (angle === 0) return null
  const width = Math.abs(b.width)
  const height = Math.abs(b.height)
  return roundToQuarterTurn(turn) % 180
    ? { width: height, height: width, angle }
    : { width, height, angle }
}

const HANDLE_TURNS: Record<number, Record<string, string>> = {
  90: { n: 'w', e: 'n', s: 'e', w: 's' },
  180: { n: 's', e: 'w', s: 'n', w: 'e' },
  270: { n: 'e', e: 's', s: 'w', w: 'n' },
}

/** The stored edges a handle drawn on a turned page moves ("n" or "s" first). */
export function mapHandleToPage(handle: string, rotation: number): string {
  const r = roundToQuarterTurn(rotation)
  if (r === 0) return handle
  const letters = [...handle].map((c) => HANDLE_TURNS[r][c] ?? c)
  const ns = letters.find((c) => c === 'n' || c === 's') ?? ''
  const ew = letters.find((c) => c === 'e' || c === 'w') ?? ''
  return ns + ew
}

function resizeNormal(o: Box, handle: string, d: { x: number; y: number }): Box {
  const b = { ...o }
  if (handle.includes('w')) {
    b.x = o.x + d.x
    b.width = o.width - d.x
    if (b.width < MIN_SIDE) {
      b.width = MIN_SIDE
      b.x = o.x + o.width - MIN_SIDE
    }
  } else if (handle.includes('e')) {
    b.width = Math.max(MIN_SIDE, o.width + d.x)
  }
  if (handle.includes('n')) {
    b.y = o.y + d.y
    b.height = o.height - d.y
    if (b.height < MIN_SIDE) {
      b.height = MIN_SIDE
      b.y = o.y + o.height - MIN_SIDE
    }
  } else if (handle.includes('s')) {
    b.height = Math.max(MIN_SIDE, o.height + d.y)
  }
  return b
}

/**
 * The box after dragging a handle by a movement on the page as shown; an
 * arrow keeps its direction.
 */
export function resizeBox(
  o: Box,
  displayHandle: string,
  dx: number,
  dy: number,
  rotation: number,
  arrow = false,
): Box {
  const d = displayDeltaToPage(dx, dy, rotation)
  const handle = mapHandleToPage(displayHandle, rotation)
  if (!arrow) return resizeNormal(o, handle, d)
  const n = resizeNormal(normalBox(o), handle, d)
  return {
    x: o.width >= 0 ? n.x : n.x + n.width,
    width: o.width >= 0 ? n.width : -n.width,
    y: o.height >= 0 ? n.y : n.y + n.height,
    height: o.height >= 0 ? n.height : -n.height,
  }
}

/**
 * A dragged position kept so that at least `KEEP_ON_PAGE` units of the box
 * (or all of it, when smaller) stay on the page.
 */
export function keepOnPage(
  box: Box,
  x: number,
  y: number,
  W: number,
  H: number,
): { x: number; y: number } {
  if (!(W > 0 && H > 0)) return { x, y }
  const n = normalBox({ ...box, x, y })
  const keepX = Math.min(KEEP_ON_PAGE, n.width)
  const keepY = Math.min(KEEP_ON_PAGE, n.height)
  const left = Math.min(Math.max(n.x, keepX - n.width), W - keepX)
  const top = Math.min(Math.max(n.y, keepY - n.height), H - keepY)
  return { x: x + (left - n.x), y: y + (top - n.y) }
}

/**
 * The candidate position of a drag, or null while it has not begun (less than
 * the threshold from where the annotation is).
 */
export function dragCandidate(
  start: { x: number; y: number },
  current: { x: number; y: number },
  pointerDelta: { x: number; y: number },
  rotation: number,
  begun: boolean,
): { x: number; y: number } | null {
  const d = displayDeltaToPage(pointerDelta.x, pointerDelta.y, rotation)
  const candidate = { x: start.x + d.x, y: start.y + d.y }
  if (
    !begun &&
    Math.abs(candidate.x - current.x) < DRAG_THRESHOLD &&
    Math.abs(candidate.y - current.y) < DRAG_THRESHOLD
  )
    return null
  return candidate
}

/** The topmost record whose box holds an unrotated point, borders included. */
export function findAnnotationAt(
  annotations: AnnotationRecord[],
  x: number,
  y: number,
): AnnotationRecord | null {
  // Text boxes lie above everything, locked covers above the rest.
  const layer = (a: AnnotationRecord) => (a.type === 'text' ? 2 : isLockedCover(a) ? 1 : 0)
  let best: AnnotationRecord | null = null
  for (let i = annotations.length - 1; i >= 0; i--) {
    const a = annotations[i]
    const b = normalBox(a)
    if (x < b.x || x > b.x + b.width || y < b.y || y > b.y + b.height) continue
    if (!best || layer(a) > layer(best)) best = a
  }
  return best
}
