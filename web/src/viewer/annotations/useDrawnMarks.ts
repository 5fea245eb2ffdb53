/**
 * How each mark of a page is drawn over the page as shown: its box, its look
 * (classes) and what its kind adds (a freehand path, an arrow, a measurement,
 * a picture, a text box's turned frame). Records are stored unrotated; marks
 * are laid out in page units times the layer's `--z` (the zoom), so a zoom
 * step changes one property of the layer instead of every mark.
 */
import { computed, type Ref } from 'vue'
import type { AnnotationRecord, PageRecord, Point } from '../../document/records'
import { measureShape, type MeasureShape } from './markShapes'
import {
  isLockedCover,
  isSelectable,
  normalBox,
  turnedFrame,
  type TurnedFrame,
} from './annotationGeometry'
import { pageBoxToDisplay, pageToDisplay, type Box } from '../pageFrame'

/** A length in page units on screen. */
export const px = (units: number) => `calc(var(--z) * ${units}px)`

/** An SVG over a mark's box (at least 1 px each way); its drawing is in page units. */
export const svgSize = (b: Box) => ({
  width: `max(1px, ${px(b.width)})`,
  height: `max(1px, ${px(b.height)})`,
})

/** Where a strike-through line crosses its text: two thirds of the way down its ascent. */
export const strikeTop = (a: AnnotationRecord) =>
  a.textAscent && a.textAscent > 0 && a.textAscent <= a.height
    ? `${((2 * a.textAscent) / 3 / a.height) * 100}%`
    : '68%'

/** The style that centres a turned frame in its mark's box. */
const frameStyle = (f: TurnedFrame): Record<string, string> => ({
  position: 'absolute',
  left: '50%',
  top: '50%',
  width: px(f.width),
  height: px(f.height),
  transform: `translate(-50%, -50%) rotate(${f.angle}deg)`,
})

/** A picture's address when it is an inline picture of a kind shown; else null. */
export const safePicture = (url: string | undefined) =>
  typeof url === 'string' && /^data:image\/(png|jpeg|gif|webp);base64,/i.test(url) ? url : null

export interface Drawn {
  a: AnnotationRecord
  style: Record<string, string | number | undefined>
  classes: Record<string, boolean>
  box: Box
  path?: string
  /** A freehand stroke's points, relative to its box. */
  stroke?: Point[]
  arrow?: { x1: number; y1: number; x2: number; y2: number; marker: string }
  picture?: string | null
  /** Where a text box or picture that does not fill its box as it is sits, turned. */
  frame?: Record<string, string>
  /** That frame's size and turn (null when the box is the frame). */
  turned?: TurnedFrame | null
  measure?: MeasureShape | null
  /** Who holds it in the office (another session), if anyone. */
  holder?: string | null
  heldTitle?: string
}

/** The page as shown: its rotation and its unrotated size in page units. */
export interface PageFrame {
  rotation: number
  W: number
  H: number
}

/** What a kind adds to its mark: its drawing, in the mark's box. */
export function drawKind(
  a: AnnotationRecord,
  box: Box,
  page: PageFrame,
  marker: string,
): Pick<Drawn, 'path' | 'stroke' | 'arrow' | 'measure' | 'picture' | 'frame' | 'turned'> {
  const { rotation } = page
  const unrotated = { width: page.W, height: page.H }
  const out: Pick<Drawn, 'path' | 'stroke' | 'arrow' | 'measure' | 'picture' | 'frame' | 'turned'> =
    {}
  if (a.type === 'freehand' && (a.points?.length ?? 0) >= 2) {
    out.stroke = a.points!.map((p) => {
      const d = pageToDisplay(p, rotation, unrotated)
      return { x: d.x - box.x, y: d.y - box.y }
    })
    out.path = out.stroke.map((d, k) => `${k === 0 ? 'M' : 'L'} ${d.x} ${d.y}`).join(' ')
  }
  if (a.type === 'arrow') {
    const s = pageToDisplay(a, rotation, unrotated)
    const e = pageToDisplay({ x: a.x + a.width, y: a.y + a.height }, rotation, unrotated)
    out.arrow = { x1: s.x - box.x, y1: s.y - box.y, x2: e.x - box.x, y2: e.y - box.y, marker }
  }
  if (a.type === 'measure') out.measure = measureShape(a, box, rotation, unrotated, 1)
  if (a.type === 'image' || a.type === 'signature' || a.type === 'stamp') {
    out.picture = safePicture(a.imageData)
  }
  // A picture is drawn for the unrotated page; a text box reads upright on
  // the page turned as it was when it was typed. Both turn with the page.
  const frame =
    a.type === 'text'
      ? turnedFrame(a, rotation, a.turn ?? rotation)
      : out.picture
        ? turnedFrame(a, rotation, 0)
        : null
  if (frame) out.frame = frameStyle(frame)
  if (out.picture) out.turned = frame
  return out
}

/** The kinds whose drawing inside their box is their own, whatever they hold. */
const DRAWN_INSIDE = new Set(['strikethrough', 'redaction', 'text', 'stamp'])

/** Whether a mark draws anything inside its box (its MarkDrawing); most boxes are their look alone. */
export const drawsInside = (d: Drawn): boolean =>
  !!(d.path || d.arrow || d.measure || d.picture) || DRAWN_INSIDE.has(d.a.type)

export interface DrawnMarksTargets {
  page: () => PageRecord
  frame: () => PageFrame
  tool: () => string
  selectedId: () => string | null
  markerPrefix: () => string
  isFrozen: (a: AnnotationRecord) => boolean
  /** Who else holds a record, if anyone. */
  holderOf: (id: string) => string | null | undefined
  heldTitle: (name: string) => string
  /** The record being dragged. */
  dragging: Ref<string | null>
  /** The records a press of the eraser at the pointer would erase. */
  eraseHover: Ref<ReadonlySet<string>>
}

export function useDrawnMarks(t: DrawnMarksTargets) {
  return computed<Drawn[]>(() => {
    const page = t.frame()
    const tool = t.tool()
    const record = t.page()
    return record.annotations.map((a, i) => {
      const box = pageBoxToDisplay(normalBox(a), page.rotation, { width: page.W, height: page.H })
      const frozen = t.isFrozen(a)
      const holder = t.holderOf(a.id) ?? null
      const style: Drawn['style'] = {
        left: px(box.x),
        top: px(box.y),
        width: px(box.width),
        height: px(box.height),
        zIndex: a.type === 'text' ? 10 : isLockedCover(a) ? 1 : undefined,
        '--annotation-color': a.color,
      }
      const kind = drawKind(a, box, page, `${t.markerPrefix()}-${record.originalPageIndex}-${i}`)
      if ('picture' in kind) style.opacity = a.opacity
      return {
        a,
        box,
        style,
        holder,
        heldTitle: holder ? t.heldTitle(holder) : undefined,
        classes: {
          [a.type]: true,
          selected: a.id === t.selectedId() && isSelectable(a) && !frozen,
          movable: tool === 'select' && !frozen,
          dragging: t.dragging.value === a.id,
          clickable: a.type === 'link' && tool === 'select' && !frozen,
          erasable: tool === 'eraser' && !frozen,
          'erase-hover': tool === 'eraser' && !frozen && t.eraseHover.value.has(a.id),
          locked: a.locked === true,
          held: !!holder,
          'white-overlay': isLockedCover(a),
          outline: a.fillStyle === 'outline',
          sticky: a.type === 'comment' && !a.content,
          cover:
            a.type === 'rectangle' &&
            a.fillStyle !== 'outline' &&
            (a.locked === true || a.color?.toUpperCase() === '#FFFFFF'),
        },
        ...kind,
      }
    })
  })
}
