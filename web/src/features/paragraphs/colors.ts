/**
 * The background and ink colours of a small rendered area of a page: the
 * most common colour is the background, the mean of the quarter of the ink
 * farthest from it is the ink (so antialiased edges do not pale it). Pure.
 */

export interface AreaColors {
  /** "#RRGGBB". */
  background: string
  /** "#RRGGBB", or empty when the area holds no ink. */
  foreground: string
}

const INK_DISTANCE = 48
const INK_SHARE = 0.25
const COLOR_BITS = 4

const roundHalfUp = (v: number) => Math.floor(v + 0.5)

export function toHexColor(r: number, g: number, b: number): string {
  const hex = (v: number) =>
    Math.min(255, Math.max(0, roundHalfUp(v)))
      .toString(16)
      .padStart(2, '0')
  return `#${hex(r)}${hex(g)}${hex(b)}`.toUpperCase()
}

/** RGBA pixels, rows from the top; null when no pixel is opaque enough to count. */
export function dominantColors(
  pixels: ArrayLike<number>,
  width: number,
  height: number,
): AreaColors | null {
  const n = Math.min(Math.max(0, width * height), Math.floor(pixels.length / 4))
  const shift = 8 - COLOR_BITS
  const counts = new Map<number, number>()
  for (let p = 0; p < n; p++) {
    const o = p * 4
    if (pixels[o + 3] < 128) continue
    const cell =
      ((pixels[o] >> shift) << (2 * COLOR_BITS)) |
      ((pixels[o + 1] >> shift) << COLOR_BITS) |
      (pixels[o + 2] >> shift)
    counts.set(cell, (counts.get(cell) ?? 0) + 1)
  }
  // A map keeps its keys in the order they were met: on equal counts the
  // cell met first wins.
  let winner = -1
  let most = 0
  for (const [cell, count] of counts)
    if (count > most) {
      most = count
      winner = cell
    }
  if (winner < 0) return null
  let sr = 0
  let sg = 0
  let sb = 0
  let k = 0
  for (let p = 0; p < n; p++) {
    const o = p * 4
    if (pixels[o + 3] < 128) continue
    const cell =
      ((pixels[o] >> shift) << (2 * COLOR_BITS)) |
      ((pixels[o + 1] >> shift) << COLOR_BITS) |
      (pixels[o + 2] >> shift)
    if (cell !== winner) continue
    sr += pixels[o]
    sg += pixels[o + 1]
    sb += pixels[o + 2]
    k++
  }
  const R = sr / k
  const G = sg / k
  const B = sb / k
  const background = toHexColor(R, G, B)
  const distances: number[] = []
  const distanceOf = (o: number) =>
    Math.abs(pixels[o] - R) + Math.abs(pixels[o + 1] - G) + Math.abs(pixels[o + 2] - B)
  for (let p = 0; p < n; p++) {
    const o = p * 4
    if (pixels[o + 3] < 128) continue
    const d = distanceOf(o)
    if (d >= INK_DISTANCE) distances.push(d)
  }
  if (distances.length === 0) return { background, foreground: '' }
  distances.sort((a, b) => b - a)
  const take = Math.max(1, roundHalfUp(INK_SHARE * distances.length))
  const threshold = distances[take - 1]
  sr = sg = sb = k = 0
  for (let p = 0; p < n; p++) {
    const o = p * 4
    if (pixels[o + 3] < 128 || distanceOf(o) < threshold) continue
    sr += pixels[o]
    sg += pixels[o + 1]
    sb += pixels[o + 2]
    k++
  }
  return { background, foreground: toHexColor(sr / k, sg / k, sb / k) }
}
