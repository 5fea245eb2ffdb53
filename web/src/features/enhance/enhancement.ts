/**
 * Faint-writing enhancement: a tone curve shown over the page pictures that
 * turns greyish paper white and darkens the rest, and its automatic setting
 * from a page's luminance. Display only: documents are never changed.
 */

export interface EnhancementSettings {
  background: number
  darken: number
}

export function defaultEnhancement(): EnhancementSettings {
  return { background: 25, darken: 30 }
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))

export function enhanceWhitePoint(s: EnhancementSettings): number {
  return 1 - (0.5 * clamp(s.background, 0, 100)) / 100
}

export function enhanceExponent(s: EnhancementSettings): number {
  return 1 + (7 * clamp(s.darken, 0, 100)) / 100
}

export function enhanceCurve(v: number, s: EnhancementSettings): number {
  return Math.pow(clamp(v / enhanceWhitePoint(s), 0, 1), enhanceExponent(s))
}

export function isEnhancementActive(s: EnhancementSettings | null | undefined): boolean {
  return !!s && (s.background > 0 || s.darken > 0)
}

/** The curve at k / 32 for k = 0 … 32, four decimals each (halves up), joined by blanks. */
export function enhanceTableValues(s: EnhancementSettings): string {
  const out: string[] = []
  for (let k = 0; k <= 32; k++) {
    const v = enhanceCurve(k / 32, s)
    // A tiny nudge keeps halves from rounding down through binary fractions.
    out.push((Math.floor(v * 10000 + 0.5 + 1e-9) / 10000).toFixed(4))
  }
  return out.join(' ')
}

/** The id of a document's filter: "enhance-" and the id's plain characters. */
export function enhanceFilterId(documentId: string): string {
  return 'enhance-' + documentId.replace(/[^A-Za-z0-9_-]/g, '')
}

/** How many of the sorted samples lie below `limit`. */
export function countBelow(sorted: ArrayLike<number>, limit: number): number {
  let lo = 0
  let hi = sorted.length
  while (lo < hi) {
    const mid = (lo + hi) >> 1
    if (sorted[mid] < limit) lo = mid + 1
    else hi = mid
  }
  return lo
}

const roundHalfUp = (v: number) => Math.floor(v + 0.5 + 1e-9)

/** Settings that bring out the writing on a page, or null when there is nothing to bring out. */
export function autoEnhancement(samples: ArrayLike<number>): EnhancementSettings | null {
  const n = samples.length
  if (n === 0) return null
  const sorted = Float64Array.from(samples as ArrayLike<number>).sort()
  const paper = sorted[Math.floor(0.9 * (n - 1))]
  if (paper < 0.35) return null
  const inkCount = countBelow(sorted, paper - 0.06)
  if (inkCount < Math.max(3, n * 0.0005)) return null
  const ink = sorted[Math.floor(0.02 * (inkCount - 1))]
  const white = clamp(paper * 0.97, 0.5, 1)
  const background = roundHalfUp(((1 - white) / 0.5) * 100)
  const relative = clamp(ink / white, 0.001, 0.999)
  const exponent = relative <= 0.25 ? 1 : clamp(Math.log(0.25) / Math.log(relative), 1, 8)
  const darken = roundHalfUp(((exponent - 1) / 7) * 100)
  return { background: clamp(background, 0, 100), darken: clamp(darken, 0, 100) }
}

/** Luminance (0 to 1) of every pixel of a picture scaled to at most 600 px wide. */
export async function sampleLuminance(source: string | HTMLCanvasElement): Promise<Float32Array> {
  let img: HTMLImageElement | HTMLCanvasElement
  let width: number
  let height: number
  if (typeof source === 'string') {
    const picture = new Image()
    picture.src = source
    await picture.decode()
    ;[img, width, height] = [picture, picture.naturalWidth, picture.naturalHeight]
  } else {
    ;[img, width, height] = [source, source.width, source.height]
  }
  const scale = Math.min(1, 600 / width)
  const w = Math.max(1, Math.round(width * scale))
  const h = Math.max(1, Math.round(height * scale))
  const canvas = document.createElement('canvas')
  canvas.width = w
  canvas.height = h
  const ctx = canvas.getContext('2d', { willReadFrequently: true })!
  ctx.drawImage(img, 0, 0, w, h)
  const data = ctx.getImageData(0, 0, w, h).data
  const out = new Float32Array(w * h)
  for (let i = 0; i < out.length; i++)
    out[i] = (0.2126 * data[i * 4] + 0.7152 * data[i * 4 + 1] + 0.0722 * data[i * 4 + 2]) / 255
  return out
}
