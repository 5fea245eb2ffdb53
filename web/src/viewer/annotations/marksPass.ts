/**
 * The marks of a page that are only being shown, drawn in one pass onto one
 * canvas over the page (at the device pixel ratio) instead of one element
 * each. What a mark looks like here is what its element looks like (the
 * layer's styles and MarkDrawing): a mark the user hovers, presses, selects,
 * drags or edits, and the kinds whose look is text or a control, stay
 * elements (the layer's).
 */
import type { AnnotationRecord } from '../../document/records'
import { findAnnotationAt, isLockedCover } from './annotationGeometry'
import type { Drawn } from './useDrawnMarks'

/**
 * How many marks a page holds before they are drawn in the pass: a few
 * elements cost less than a canvas the page's size (and keep each mark an
 * element of its own).
 */
export const PASS_FROM = 30

/** The kinds drawn in the pass; the others are always elements. */
const PAINTED = new Set([
  'highlight',
  'underline',
  'strikethrough',
  'rectangle',
  'circle',
  'arrow',
  'freehand',
  'redaction',
  'measure',
  'comment',
  'image',
  'signature',
  'stamp',
])

/**
 * Whether a mark can be drawn in the pass as it is now: a kind drawn there,
 * in no state of its own (selected, dragged, held, erased, locked).
 */
export function paintable(d: Drawn): boolean {
  const c = d.classes
  if (!PAINTED.has(d.a.type) || d.holder || c.selected || c.dragging || c['erase-hover'])
    return false
  if (d.a.type === 'stamp' && !d.picture) return false
  return !(d.a.locked === true || isLockedCover(d.a))
}

/** The topmost painted mark under a point of the page as shown (page units, turned as shown). */
export function markAt(painted: Drawn[], x: number, y: number): AnnotationRecord | null {
  const boxes = painted.map((d) => ({ ...d.a, ...d.box }))
  const hit = findAnnotationAt(boxes, x, y)
  return hit ? (painted.find((d) => d.a.id === hit.id)?.a ?? null) : null
}

/** The part of a 2D context the pass draws with (a canvas's, or a recorder's in tests). */
export type PassContext = Pick<
  CanvasRenderingContext2D,
  | 'save'
  | 'restore'
  | 'setTransform'
  | 'clearRect'
  | 'fillRect'
  | 'strokeRect'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'closePath'
  | 'ellipse'
  | 'rect'
  | 'arc'
  | 'fill'
  | 'stroke'
  | 'clip'
  | 'translate'
  | 'rotate'
  | 'scale'
  | 'setLineDash'
  | 'drawImage'
  | 'fillText'
  | 'measureText'
  | 'roundRect'
> & {
  fillStyle: string | CanvasGradient | CanvasPattern
  strokeStyle: string | CanvasGradient | CanvasPattern
  globalAlpha: number
  lineWidth: number
  lineCap: CanvasLineCap
  lineJoin: CanvasLineJoin
  font: string
  textAlign: CanvasTextAlign
  textBaseline: CanvasTextBaseline
}

/** A picture ready to be drawn, or null while it loads. */
export type PictureSource = (url: string) => CanvasImageSource | null

export interface PassFrame {
  /** CSS pixels a page unit. */
  zoom: number
  /** Device pixels a CSS pixel. */
  ratio: number
  /** The layer in CSS pixels. */
  width: number
  height: number
}

/** Where a strike-through crosses its box, as a fraction of the box's height. */
function strikeFraction(a: AnnotationRecord): number {
  return a.textAscent && a.textAscent > 0 && a.textAscent <= a.height
    ? (2 * a.textAscent) / 3 / a.height
    : 0.68
}

/** Draws `marks` (in the order given, later above) onto the whole layer. */
export function paintMarks(
  g: PassContext,
  marks: Drawn[],
  frame: PassFrame,
  picture: PictureSource,
): void {
  g.setTransform(1, 0, 0, 1, 0, 0)
  g.clearRect(0, 0, frame.width * frame.ratio, frame.height * frame.ratio)
  for (const d of marks) {
    g.save()
    g.setTransform(frame.ratio, 0, 0, frame.ratio, 0, 0)
    paintMark(g, d, frame.zoom, frame.ratio, picture)
    g.restore()
  }
}

function paintMark(
  g: PassContext,
  d: Drawn,
  z: number,
  ratio: number,
  picture: PictureSource,
): void {
  const a = d.a
  const color = a.color || '#000000'
  // The box on whole device pixels, where the page lays an element's box.
  const snap = (v: number) => Math.round(v * ratio) / ratio
  const x = snap(d.box.x * z)
  const y = snap(d.box.y * z)
  const w = snap((d.box.x + d.box.width) * z) - x
  const h = snap((d.box.y + d.box.height) * z) - y
  const c = d.classes
  switch (a.type) {
    case 'highlight':
      fillBox(g, color, 0.4, x, y, w, h)
      break
    case 'underline':
      // A border under the box (the box holds its text; the line is below it).
      fillBox(g, color, 1, x, y + h, w, 2)
      break
    case 'strikethrough':
      fillBox(g, color, 1, x, y + h * strikeFraction(a) - 1, w, 2)
      break
    case 'rectangle':
    case 'circle':
      paintShape(g, a.type === 'circle', c, color, x, y, w, h)
      break
    case 'comment':
      if (c.sticky) break
      fillBox(g, color, 0.5, x, y, w, h)
      g.fillStyle = '#d4a900'
      for (let k = 0; k < w; k += 4) g.fillRect(x + k, y + h - 2, Math.min(2, w - k), 2)
      break
    case 'redaction':
      paintRedaction(g, x, y, w, h)
      break
    case 'freehand':
      if (a.points && a.points.length >= 2 && d.stroke) {
        g.translate(x, y)
        g.scale(z, z)
        g.beginPath()
        d.stroke.forEach((p, k) => (k === 0 ? g.moveTo(p.x, p.y) : g.lineTo(p.x, p.y)))
        g.strokeStyle = color
        g.lineWidth = a.strokeWidth || 2
        g.lineCap = 'round'
        g.lineJoin = 'round'
        g.stroke()
      }
      break
    case 'arrow':
      if (d.arrow) paintArrow(g, d.arrow, color, a.strokeWidth || 2, x, y, z)
      break
    case 'measure':
      if (d.measure) paintMeasure(g, d, color, x, y, z)
      break
    default:
      if (d.picture) paintPicture(g, d, picture, x, y, w, h, z)
  }
}

function fillBox(
  g: PassContext,
  color: string,
  alpha: number,
  x: number,
  y: number,
  w: number,
  h: number,
): void {
  g.globalAlpha = alpha
  g.fillStyle = color
  g.fillRect(x, y, w, h)
  g.globalAlpha = 1
}

function paintShape(
  g: PassContext,
  round: boolean,
  c: Drawn['classes'],
  color: string,
  x: number,
  y: number,
  w: number,
  h: number,
): void {
  const outline = (inset: number) => {
    g.beginPath()
    if (round)
      g.ellipse(
        x + w / 2,
        y + h / 2,
        Math.max(0, w / 2 - inset),
        Math.max(0, h / 2 - inset),
        0,
        0,
        2 * Math.PI,
      )
    else g.rect(x + inset, y + inset, w - 2 * inset, h - 2 * inset)
  }
  g.strokeStyle = color
  g.fillStyle = color
  g.lineWidth = 2
  if (c.outline) {
    // A ring of 2 px just outside the box.
    outline(-1)
    g.stroke()
  } else if (c.cover) {
    outline(0)
    g.fill()
  } else {
    outline(0)
    g.globalAlpha = 0.7
    g.fill()
    g.globalAlpha = 1
    // The border lies inside the box.
    outline(1)
    g.stroke()
  }
}

function paintRedaction(g: PassContext, x: number, y: number, w: number, h: number): void {
  g.fillStyle = '#ff0000'
  g.fillRect(x, y, w, h)
  const ix = x + 2
  const iy = y + 2
  const iw = Math.max(0, w - 4)
  const ih = Math.max(0, h - 4)
  g.fillStyle = '#000000'
  g.fillRect(ix, iy, iw, ih)
  // Red hatching every 8 px at 45 degrees, faint: 1 px lines (the part of a
  // 2 px line on the edge of each 8 px tile that shows).
  g.beginPath()
  g.rect(ix, iy, iw, ih)
  g.clip()
  g.globalAlpha = 0.3
  g.strokeStyle = '#ff0000'
  g.lineWidth = 1
  g.beginPath()
  const step = 8 * Math.SQRT2
  for (let k = 0; k <= iw + ih + step; k += step) {
    g.moveTo(ix + k, iy)
    g.lineTo(ix + k - ih, iy + ih)
  }
  g.stroke()
  g.globalAlpha = 1
}

function paintArrow(
  g: PassContext,
  arrow: NonNullable<Drawn['arrow']>,
  color: string,
  width: number,
  x: number,
  y: number,
  z: number,
): void {
  g.translate(x, y)
  g.scale(z, z)
  g.strokeStyle = color
  g.fillStyle = color
  g.lineWidth = width
  g.beginPath()
  g.moveTo(arrow.x1, arrow.y1)
  g.lineTo(arrow.x2, arrow.y2)
  g.stroke()
  // The head: a triangle 10 by 7 stroke widths, its point 1 past the line's end.
  g.translate(arrow.x2, arrow.y2)
  g.rotate(Math.atan2(arrow.y2 - arrow.y1, arrow.x2 - arrow.x1))
  g.scale(width, width)
  g.beginPath()
  g.moveTo(-9, -3.5)
  g.lineTo(1, 0)
  g.lineTo(-9, 3.5)
  g.closePath()
  g.fill()
}

function paintMeasure(
  g: PassContext,
  d: Drawn,
  color: string,
  x: number,
  y: number,
  z: number,
): void {
  const m = d.measure!
  const width = d.a.strokeWidth || 1.5
  g.save()
  g.translate(x, y)
  g.scale(z, z)
  g.strokeStyle = color
  g.fillStyle = color
  g.lineWidth = width
  g.lineJoin = 'round'
  g.beginPath()
  m.shown.forEach((p, k) => (k === 0 ? g.moveTo(p.x, p.y) : g.lineTo(p.x, p.y)))
  if (m.closed) g.closePath()
  if (m.kind === 'area') {
    g.globalAlpha = 0.15
    g.fill()
    g.globalAlpha = 1
  }
  g.stroke()
  g.lineJoin = 'miter'
  g.beginPath()
  for (const t of m.ticks) {
    g.moveTo(t.x1, t.y1)
    g.lineTo(t.x2, t.y2)
  }
  g.stroke()
  g.restore()
  const text = d.a.content ?? ''
  if (!text) return
  // The label: centred on its anchor, on a light plate.
  const size = 9 * z
  g.font = `${size}px Helvetica, Arial, sans-serif`
  const tw = g.measureText(text).width
  const bw = tw + 8
  const bh = size * 1.2 + 2
  const cx = x + m.label.x * z
  const cy = y + m.label.y * z
  g.fillStyle = '#ffffffe0'
  g.beginPath()
  g.roundRect(cx - bw / 2, cy - bh / 2, bw, bh, 3)
  g.fill()
  g.fillStyle = color
  g.textAlign = 'center'
  g.textBaseline = 'middle'
  g.fillText(text, cx, cy)
}

function paintPicture(
  g: PassContext,
  d: Drawn,
  picture: PictureSource,
  x: number,
  y: number,
  w: number,
  h: number,
  z: number,
): void {
  const img = picture(d.picture!)
  if (!img) return
  const iw = (img as HTMLImageElement).naturalWidth || (img as { width: number }).width
  const ih = (img as HTMLImageElement).naturalHeight || (img as { height: number }).height
  if (!(iw > 0 && ih > 0)) return
  g.globalAlpha = typeof d.a.opacity === 'number' ? d.a.opacity : 1
  // Fitted whole in its frame (turned with the page), centred.
  const t = d.turned
  const fw = t ? t.width * z : w
  const fh = t ? t.height * z : h
  g.translate(x + w / 2, y + h / 2)
  if (t) g.rotate((t.angle * Math.PI) / 180)
  const s = Math.min(fw / iw, fh / ih)
  g.drawImage(img, (-iw * s) / 2, (-ih * s) / 2, iw * s, ih * s)
}
