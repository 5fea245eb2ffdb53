/**
 * The geometry of the page's own objects (marks) on screen and the page
 * edits built from pointer movements: marks' boxes and outlines in overlay
 * pixels, what each mark allows, shifts turned into page-unit matrices and
 * text-space shifts, corner resizes, and the grouping of edits by content
 * stream. Marks are in the page's user space (y upwards); the conversion to
 * the page as shown goes through the viewer's page frame. Pure.
 */
import {
  displayDeltaToPage,
  displayToPage,
  isSideways,
  pageToDisplay,
} from '../../viewer/pageFrame'
import type { PageEdit, PageMark, StreamId } from './markClient'

/** A page on screen: unrotated size and view box origin (page units), turn and zoom. */
export interface MarkFrame {
  width: number
  height: number
  rotation: number
  zoom: number
  offsetX: number
  offsetY: number
}

export interface ScreenBox {
  left: number
  top: number
  width: number
  height: number
}

export type Handle = 'nw' | 'ne' | 'sw' | 'se'

/** Overlay pixels of a point of the page's user space. */
export function pageToScreen(x: number, y: number, f: MarkFrame): { x: number; y: number } {
  const u = x - f.offsetX
  const v = f.height - (y - f.offsetY)
  const p = pageToDisplay({ x: u, y: v }, f.rotation, f)
  return { x: p.x * f.zoom, y: p.y * f.zoom }
}

/** The user-space point under an overlay point. */
export function screenToPage(x: number, y: number, f: MarkFrame): { x: number; y: number } {
  const z = f.zoom > 0 ? f.zoom : 1
  const p = displayToPage({ x: x / z, y: y / z }, f.rotation, f)
  return { x: p.x + f.offsetX, y: f.height - p.y + f.offsetY }
}

function boxOfPoints(points: Array<{ x: number; y: number }>): ScreenBox {
  const xs = points.map((p) => p.x)
  const ys = points.map((p) => p.y)
  const left = Math.min(...xs)
  const top = Math.min(...ys)
  return { left, top, width: Math.max(...xs) - left, height: Math.max(...ys) - top }
}

export function markScreenBox(mark: PageMark, f: MarkFrame): ScreenBox {
  const [x0, y0, x1, y1] = mark.bbox
  return boxOfPoints([
    pageToScreen(x0, y0, f),
    pageToScreen(x1, y0, f),
    pageToScreen(x1, y1, f),
    pageToScreen(x0, y1, f),
  ])
}

/** The SVG path of a mark: its outline's polygons, or its box when only that is known. */
export function markOutlinePath(mark: PageMark, f: MarkFrame): string {
  const n = (v: number) => v.toFixed(2)
  if (mark.outline.length === 0) {
    const b = markScreenBox(mark, f)
    return `M${n(b.left)} ${n(b.top)} h${n(b.width)} v${n(b.height)} h${n(-b.width)} Z`
  }
  return mark.outline
    .filter((poly) => poly.length > 0)
    .map((poly) =>
      poly
        .map(([x, y], i) => {
          const p = pageToScreen(x, y, f)
          return `${i === 0 ? 'M' : 'L'}${n(p.x)} ${n(p.y)}`
        })
        .join(' '),
    )
    .join(' ')
}

export const canMoveMark = (m: PageMark) =>
  !m.shared && (m.kind === 'path' || m.kind === 'image' || (m.kind === 'text' && !!m.text_matrix))
export const canResizeMark = (m: PageMark) => canMoveMark(m) && m.kind !== 'text'
export const canDeleteMark = (m: PageMark) => !m.shared && m.kind !== 'shading'

/** A catalogue key and its values. */
export interface MarkHint {
  key: string
  values?: Record<string, number>
}

/**
 * What the bar says about a selection: the first that applies of a shared
 * mark, a fixed one (text pinned by the words after it, or any other mark
 * that cannot move), one that can be resized, one mark, some movable, all.
 */
export function selectionHint(marks: readonly PageMark[]): MarkHint {
  const single = marks.length === 1 ? marks[0] : null
  if (single?.shared) return { key: 'objectEdit.sharedElement' }
  if (single && !canMoveMark(single))
    return { key: single.kind === 'text' ? 'objectEdit.pinnedText' : 'objectEdit.fixedElement' }
  if (single && canResizeMark(single)) return { key: 'objectEdit.resizeHint' }
  if (single) return { key: 'objectEdit.dragHint' }
  const movable = marks.filter(canMoveMark).length
  if (movable < marks.length)
    return { key: 'objectEdit.selectedPartly', values: { count: marks.length, movable } }
  return { key: 'objectEdit.selectedCount', values: { count: marks.length } }
}

/** The translation that moves a page point as far as (dx, dy) overlay pixels on screen. */
export function screenShiftToPage(dx: number, dy: number, f: MarkFrame): number[] {
  const z = f.zoom > 0 ? f.zoom : 1
  const d = displayDeltaToPage(dx / z, dy / z, f.rotation)
  // The unrotated frame grows downwards, user space upwards.
  return [1, 0, 0, 1, d.x + 0, -d.y + 0]
}

/** A page-unit shift in a text run's own space, or null when its matrix cannot be inverted. */
export function pageShiftToText(
  e: number,
  f: number,
  textMatrix: number[],
): { dx: number; dy: number } | null {
  const [a, b, c, d] = textMatrix
  const det = a * d - b * c
  if (!Number.isFinite(det) || Math.abs(det) < 1e-9) return null
  return { dx: (d * e - c * f) / det, dy: (a * f - b * e) / det }
}

function shiftEdit(mark: PageMark, dx: number, dy: number, f: MarkFrame, copy: boolean) {
  if (!canMoveMark(mark)) return null
  const matrix = screenShiftToPage(dx, dy, f)
  if (mark.kind === 'text') {
    const shift = mark.text_matrix && pageShiftToText(matrix[4], matrix[5], mark.text_matrix)
    if (!shift) return null
    return { kind: copy ? 'copytext' : 'movetext', op_end: mark.op_end, ...shift } as PageEdit
  }
  return {
    kind: copy ? 'duplicate' : 'transform',
    op_start: mark.op_start,
    op_end: mark.op_end,
    matrix,
    ctm: mark.ctm,
  } as PageEdit
}

export const moveEdit = (m: PageMark, dx: number, dy: number, f: MarkFrame) =>
  shiftEdit(m, dx, dy, f, false)
export const copyEdit = (m: PageMark, dx: number, dy: number, f: MarkFrame) =>
  shiftEdit(m, dx, dy, f, true)

export const deleteEdit = (m: PageMark): PageEdit | null =>
  canDeleteMark(m) ? { kind: 'delete', op_end: m.op_end } : null

/** The four corner handles of a mark's screen box. */
export function markHandles(
  mark: PageMark,
  f: MarkFrame,
): Array<{ name: Handle; x: number; y: number }> {
  const b = markScreenBox(mark, f)
  const r = b.left + b.width
  const bottom = b.top + b.height
  return [
    { name: 'nw', x: b.left, y: b.top },
    { name: 'ne', x: r, y: b.top },
    { name: 'sw', x: b.left, y: bottom },
    { name: 'se', x: r, y: bottom },
  ]
}

const MIN_SIDE = 4

/** Screen factors and the fixed opposite corner of a corner drag. */
export function resizeBox(
  mark: PageMark,
  handle: Handle,
  dx: number,
  dy: number,
  f: MarkFrame,
  keepAspect: boolean,
): { sx: number; sy: number; anchor: { x: number; y: number } } | null {
  const b = markScreenBox(mark, f)
  if (!(b.width > 0) || !(b.height > 0)) return null
  const right = handle === 'ne' || handle === 'se'
  const bottom = handle === 'sw' || handle === 'se'
  const anchor = { x: right ? b.left : b.left + b.width, y: bottom ? b.top : b.top + b.height }
  let w = right ? b.width + dx : b.width - dx
  let h = bottom ? b.height + dy : b.height - dy
  if (keepAspect) {
    const k = Math.abs(dx) >= Math.abs(dy) ? w / b.width : h / b.height
    w = b.width * k
    h = b.height * k
  }
  w = Math.max(MIN_SIDE, w)
  h = Math.max(MIN_SIDE, h)
  return { sx: w / b.width, sy: h / b.height, anchor }
}

/** The "transform" edit of a corner drag: a scaling that leaves the opposite corner in place. */
export function resizeEdit(
  mark: PageMark,
  handle: Handle,
  dx: number,
  dy: number,
  f: MarkFrame,
  keepAspect: boolean,
): PageEdit | null {
  if (!canResizeMark(mark)) return null
  const r = resizeBox(mark, handle, dx, dy, f, keepAspect)
  if (!r) return null
  const [fx, fy] = isSideways(f.rotation) ? [r.sy, r.sx] : [r.sx, r.sy]
  const a = screenToPage(r.anchor.x, r.anchor.y, f)
  return {
    kind: 'transform',
    op_start: mark.op_start,
    op_end: mark.op_end,
    matrix: [fx, 0, 0, fy, a.x * (1 - fx), a.y * (1 - fy)],
    ctm: mark.ctm,
  }
}

/** Edits grouped by the content stream their marks lie in, in order of first appearance. */
export function groupByStream(
  items: Array<{ mark: PageMark; edit: PageEdit }>,
): Array<{ streamId: StreamId; edits: PageEdit[] }> {
  const groups = new Map<string, { streamId: StreamId; edits: PageEdit[] }>()
  for (const { mark, edit } of items) {
    const key = mark.stream_id ? mark.stream_id.join(':') : 'page'
    const group = groups.get(key) ?? { streamId: mark.stream_id, edits: [] }
    group.edits.push(edit)
    groups.set(key, group)
  }
  return [...groups.values()]
}

/** Where a mark's box goes under a "transform" matrix (the re-selection guess). */
export function predictedBox(mark: PageMark, m: number[]): [number, number, number, number] {
  const [x0, y0, x1, y1] = mark.bbox
  const pts = [
    [x0, y0],
    [x1, y0],
    [x1, y1],
    [x0, y1],
  ].map(([x, y]) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]])
  const xs = pts.map((p) => p[0])
  const ys = pts.map((p) => p[1])
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)]
}

/** How far (page units) a re-read mark may lie from where a move should have put it. */
const RESELECT_DISTANCE = 0.5

/** A rectangle being dragged out on a page's overlay (overlay pixels). */
export interface Marquee {
  page: number
  x0: number
  y0: number
  x1: number
  y1: number
  adding: boolean
}

/** Where a single moved or resized mark should be once its page is read again. */
export interface Reselection {
  page: number
  kind: PageMark['kind']
  box: [number, number, number, number]
}

/** The positions of the marks whose screen boxes meet the rectangle (edges touching count). */
export function marksInMarquee(marks: readonly PageMark[], m: Marquee, f: MarkFrame): number[] {
  const left = Math.min(m.x0, m.x1)
  const right = Math.max(m.x0, m.x1)
  const top = Math.min(m.y0, m.y1)
  const bottom = Math.max(m.y0, m.y1)
  const hit: number[] = []
  marks.forEach((mark, i) => {
    const b = markScreenBox(mark, f)
    if (b.left <= right && b.left + b.width >= left && b.top <= bottom && b.top + b.height >= top)
      hit.push(i)
  })
  return hit
}

/** The mark of the guessed kind closest to the predicted box, when close enough. */
export function reselectedPosition(marks: readonly PageMark[], guess: Reselection): number | null {
  let best: number | null = null
  let distance = Infinity
  marks.forEach((mark, i) => {
    if (mark.kind !== guess.kind) return
    const d = Math.max(...mark.bbox.map((v, k) => Math.abs(v - guess.box[k])))
    if (d < distance) {
      distance = d
      best = i
    }
  })
  return distance <= RESELECT_DISTANCE ? best : null
}
