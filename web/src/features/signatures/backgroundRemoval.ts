/**
 * Makes the paper of a scanned or photographed signature transparent. Loaded
 * on demand (the first time background removal runs), so it is a chunk of its
 * own.
 *
 * The paper level P is where 90 % of the visible pixels are reached in a
 * brightness histogram (at least 90); pixels at 0.9·P or brighter become
 * transparent, those between 0.55·P and 0.9·P fade, darker ink stays.
 * Colours never change.
 */

/** Works on RGBA pixels in place; answers false when no pixel is visible. */
export function clearPaper(rgba: Uint8ClampedArray): boolean {
  const histogram = new Uint32Array(256)
  let counted = 0
  const brightness = (i: number) => 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2]
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i + 3] === 0) continue
    histogram[Math.floor(brightness(i))]++
    counted++
  }
  if (counted === 0) return false
  let paper = 255
  let running = 0
  for (let bin = 0; bin < 256; bin++) {
    running += histogram[bin]
    if (running >= 0.9 * counted) {
      paper = bin
      break
    }
  }
  paper = Math.max(paper, 90)
  const upper = 0.9 * paper
  const lower = 0.55 * paper
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i + 3] === 0) continue
    const l = brightness(i)
    if (l >= upper) rgba[i + 3] = 0
    else if (l > lower) rgba[i + 3] = Math.round((rgba[i + 3] * (upper - l)) / (upper - lower))
  }
  return true
}

function loadImage(dataUrl: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image()
    img.onload = () => resolve(img)
    img.onerror = () => reject(new Error('Could not read the image'))
    img.src = dataUrl
  })
}

/** A PNG data URL with the paper made transparent, or the input when it cannot be processed. */
export async function removeImageBackground(dataUrl: string): Promise<string> {
  let img: HTMLImageElement
  try {
    img = await loadImage(dataUrl)
  } catch {
    return dataUrl
  }
  const width = img.naturalWidth
  const height = img.naturalHeight
  if (!width || !height) return dataUrl
  const canvas = document.createElement('canvas')
  canvas.width = width
  canvas.height = height
  const ctx = canvas.getContext('2d', { willReadFrequently: true })
  if (!ctx) return dataUrl
  try {
    ctx.drawImage(img, 0, 0)
    const pixels = ctx.getImageData(0, 0, width, height)
    if (!clearPaper(pixels.data)) return dataUrl
    ctx.putImageData(pixels, 0, 0)
    return canvas.toDataURL('image/png')
  } catch {
    return dataUrl
  }
}
