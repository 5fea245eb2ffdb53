/**
 * Signatures and pictures placed with one press: the mark is centred on the
 * press and reads upright as the page is shown (see `boxAroundPress`).
 */
import type { AnnotationRecord, Point } from '../../document/records'
import { boxAroundPress, pictureTurn, type PageSize } from '../../viewer/pageFrame'

export const SIGNATURE_WIDTH = 150
export const SIGNATURE_HEIGHT = 60
/** Pictures wider than this many page units are scaled down to it. */
export const PICTURE_MAX_WIDTH = 300

export interface PressSpot {
  pageNumber: number
  /** The press in page units of the page as shown. */
  point: Point
  rotation: number
  /** The unrotated page's size. */
  pageSize: PageSize
}

/** The size on the page of a picture of w × h pixels: at most 300 wide, in proportion. */
export function pictureSizeOnPage(w: number, h: number): { width: number; height: number } {
  return w > PICTURE_MAX_WIDTH
    ? { width: PICTURE_MAX_WIDTH, height: (h * PICTURE_MAX_WIDTH) / w }
    : { width: w, height: h }
}

/**
 * The box kept inside the page (of the unrotated `size`): one larger than the
 * page shrinks in proportion to fit it, then it is moved in from the edges it
 * crosses. A picture pressed near an edge is stored where it is seen whole.
 */
export function keptInsidePage(
  box: { x: number; y: number; width: number; height: number },
  size: PageSize,
) {
  const scale = Math.min(1, size.width / box.width, size.height / box.height)
  const width = box.width * scale
  const height = box.height * scale
  const cx = box.x + box.width / 2
  const cy = box.y + box.height / 2
  const within = (c: number, side: number, page: number) =>
    Math.min(Math.max(c - side / 2, 0), page - side)
  return { x: within(cx, width, size.width), y: within(cy, height, size.height), width, height }
}

/**
 * Where a thing of `shownWidth` × `shownHeight` (as the page is shown) goes
 * when pressed at `spot`: centred on the press, upright as the page is shown,
 * kept inside the page. In the unrotated frame of the page.
 */
export function placedBox(shownWidth: number, shownHeight: number, spot: PressSpot) {
  return keptInsidePage(
    boxAroundPress(spot.point, shownWidth, shownHeight, spot.rotation, spot.pageSize),
    spot.pageSize,
  )
}

/**
 * A picture mark, inside the page; `imageData` must already be turned by
 * `pictureTurn(spot.rotation)`.
 */
export function pictureMark(
  type: 'signature' | 'image',
  imageData: string,
  shownWidth: number,
  shownHeight: number,
  spot: PressSpot,
  now = new Date(),
): AnnotationRecord {
  const box = placedBox(shownWidth, shownHeight, spot)
  return {
    id: crypto.randomUUID(),
    type,
    pageNumber: spot.pageNumber,
    ...box,
    color: '#000000',
    opacity: 1,
    imageData,
    content: '',
    fontSize: 0,
    fontFamily: '',
    strokeWidth: 0,
    createdAt: now,
    updatedAt: now,
  }
}

/**
 * A picture turned clockwise by `turn` degrees (0, 90, 180, 270), as a data
 * URL of the same kind (JPEG stays JPEG, everything else becomes PNG).
 */
export async function turnPicture(dataUrl: string, turn: number): Promise<string> {
  if (turn % 360 === 0) return dataUrl
  const img = await new Promise<HTMLImageElement>((resolve, reject) => {
    const image = new Image()
    image.onload = () => resolve(image)
    image.onerror = () => reject(new Error('The picture cannot be read'))
    image.src = dataUrl
  })
  const w = img.naturalWidth
  const h = img.naturalHeight
  const canvas = document.createElement('canvas')
  const sideways = turn === 90 || turn === 270
  canvas.width = sideways ? h : w
  canvas.height = sideways ? w : h
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('No drawing surface for the picture')
  ctx.translate(canvas.width / 2, canvas.height / 2)
  ctx.rotate((turn * Math.PI) / 180)
  ctx.drawImage(img, -w / 2, -h / 2)
  const jpeg = /^data:image\/jpe?g/i.test(dataUrl)
  return jpeg ? canvas.toDataURL('image/jpeg', 0.92) : canvas.toDataURL('image/png')
}

/** Places a picture mark with its picture turned for the page. */
export async function placePicture(
  type: 'signature' | 'image',
  imageData: string,
  shownWidth: number,
  shownHeight: number,
  spot: PressSpot,
): Promise<AnnotationRecord> {
  const turned = await turnPicture(imageData, pictureTurn(spot.rotation))
  return pictureMark(type, turned, shownWidth, shownHeight, spot)
}
