/**
 * Rubber stamps: the built-in ones, text stamps of the user's own, the
 * picture drawn for each and the mark placed on a page. Pure apart from the
 * canvas the picture is drawn on, which the caller supplies.
 */
import type { AnnotationRecord, Point } from '../../document/records'
import type { SavedStamp } from '../../store/types'
import { boxAroundPress, pictureTurn, type PageSize } from '../../viewer/pageFrame'
import { keptInsidePage } from '../drawing/placing'

export interface BuiltInStamp {
  name: string
  text: string
  color: string
}

export const builtInStamps: readonly BuiltInStamp[] = [
  { name: 'Approved', text: 'APPROVED', color: '#4CAF50' },
  { name: 'Rejected', text: 'REJECTED', color: '#F44336' },
  { name: 'Draft', text: 'DRAFT', color: '#FF9800' },
  { name: 'Confidential', text: 'CONFIDENTIAL', color: '#9C27B0' },
  { name: 'Final', text: 'FINAL', color: '#2196F3' },
  { name: 'Reviewed', text: 'REVIEWED', color: '#00BCD4' },
  { name: 'Paid', text: 'PAID', color: '#C62828' },
]

export const customStampColors = [
  '#4CAF50',
  '#F44336',
  '#FF9800',
  '#9C27B0',
  '#2196F3',
  '#00BCD4',
  '#795548',
  '#000000',
] as const

/** Canvas pixels per page unit of a stamp's picture. */
export const STAMP_PICTURE_SCALE = 3
const FONT = 'bold 24px Arial'
const LINE_HEIGHT = 24 * 1.3
const CHAR_WIDTH = 24 * 0.6
const MARGIN = 15

export interface StampLayout {
  width: number
  height: number
  /** Upper-case lines, each centred on (width / 2, y). */
  lines: { text: string; y: number }[]
}

export function builtInLayout(stamp: BuiltInStamp): StampLayout {
  return { width: 200, height: 60, lines: [{ text: stamp.text, y: 30 }] }
}

/** Layout of a text stamp; undefined for text that is only white space. */
export function textStampLayout(text: string): StampLayout | undefined {
  const trimmed = text.trim()
  if (trimmed === '') return undefined
  const lines = trimmed.split('\n')
  const n = lines.length
  const m = Math.max(...lines.map((l) => [...l].length))
  const width = Math.max(200, m * CHAR_WIDTH + 2 * MARGIN)
  const height = Math.max(60, n * LINE_HEIGHT + 2 * MARGIN)
  const top = (height - n * LINE_HEIGHT) / 2 + LINE_HEIGHT / 2
  return {
    width,
    height,
    lines: lines.map((l, i) => ({ text: l.toUpperCase(), y: top + i * LINE_HEIGHT })),
  }
}

/** The lines of the custom stamp's preview: upper case, "PREVIEW" for an empty first line. */
export function previewLines(text: string): string[] {
  const lines = text.split('\n').map((l) => l.toUpperCase())
  if (lines[0] === '') lines[0] = 'PREVIEW'
  return lines
}

/** The saved stamp's button label: the first line of its trimmed text, in upper case. */
export function savedStampLabel(stamp: SavedStamp): string {
  return stamp.text.trim().split('\n')[0].toUpperCase()
}

type StampContext = Pick<
  CanvasRenderingContext2D,
  | 'scale'
  | 'translate'
  | 'rotate'
  | 'strokeRect'
  | 'fillText'
  | 'strokeStyle'
  | 'fillStyle'
  | 'lineWidth'
  | 'font'
  | 'textAlign'
  | 'textBaseline'
>

/** The canvas size of a stamp picture turned by `turn` degrees clockwise. */
export function stampCanvasSize(
  layout: StampLayout,
  turn: number,
): { width: number; height: number } {
  const w = Math.round(layout.width * STAMP_PICTURE_SCALE)
  const h = Math.round(layout.height * STAMP_PICTURE_SCALE)
  return turn === 90 || turn === 270 ? { width: h, height: w } : { width: w, height: h }
}

/**
 * Draws a stamp picture into `ctx` (a canvas of `stampCanvasSize`): a frame
 * inset by 5 and the lines in the stamp's colour, turned by `turn` degrees.
 */
export function drawStamp(
  ctx: StampContext,
  layout: StampLayout,
  color: string,
  turn: number,
): void {
  const s = STAMP_PICTURE_SCALE
  if (turn === 90) ctx.translate(layout.height * s, 0)
  else if (turn === 180) ctx.translate(layout.width * s, layout.height * s)
  else if (turn === 270) ctx.translate(0, layout.width * s)
  if (turn) ctx.rotate((turn * Math.PI) / 180)
  ctx.scale(s, s)
  ctx.strokeStyle = color
  ctx.lineWidth = 3
  ctx.strokeRect(5, 5, layout.width - 10, layout.height - 10)
  ctx.fillStyle = color
  ctx.font = FONT
  ctx.textAlign = 'center'
  ctx.textBaseline = 'middle'
  for (const line of layout.lines) ctx.fillText(line.text, layout.width / 2, line.y)
}

/** The stamp's picture as a PNG data URL (in the page). */
export function stampPicture(layout: StampLayout, color: string, turn: number): string {
  const size = stampCanvasSize(layout, turn)
  const canvas = document.createElement('canvas')
  canvas.width = size.width
  canvas.height = size.height
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('No drawing surface for the stamp')
  drawStamp(ctx, layout, color, turn)
  return canvas.toDataURL('image/png')
}

export interface StampSpot {
  pageNumber: number
  /** The press, in page units of the page as shown. */
  point: Point
  rotation: number
  /** The unrotated page's size. */
  pageSize: PageSize
}

/**
 * The stamp mark for a press: centred on the press and reading upright as the
 * page is shown (on a turned page the stored box has its sides exchanged and
 * the picture is turned back by the page's rotation).
 */
export function stampRecord(
  layout: StampLayout,
  color: string,
  content: string,
  spot: StampSpot,
  picture: (layout: StampLayout, color: string, turn: number) => string = stampPicture,
  now = new Date(),
): AnnotationRecord {
  const box = keptInsidePage(
    boxAroundPress(spot.point, layout.width, layout.height, spot.rotation, spot.pageSize),
    spot.pageSize,
  )
  return {
    id: crypto.randomUUID(),
    type: 'stamp',
    pageNumber: spot.pageNumber,
    ...box,
    color,
    opacity: 1,
    imageData: picture(layout, color, pictureTurn(spot.rotation)),
    content,
    fontSize: 0,
    fontFamily: '',
    strokeWidth: 0,
    createdAt: now,
    updatedAt: now,
  }
}
