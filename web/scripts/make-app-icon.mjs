#!/usr/bin/env node
// Draws the application picture, public/app-icon.png: a 770 x 770 RGBA PNG
// of a document sheet with a folded corner, text lines and a "V" stroke in
// the accent blue. Shapes are signed distance functions, antialiased by
// their distance to the edge; the PNG is written with node:zlib only.
//
//   node scripts/make-app-icon.mjs [output.png]

import { writeFileSync } from 'node:fs'
import { deflateSync } from 'node:zlib'
import { fileURLToPath } from 'node:url'

const SIZE = 770
const out = process.argv[2] ?? fileURLToPath(new URL('../public/app-icon.png', import.meta.url))

// Geometry, in pixels.
const sheet = { left: 150, top: 70, right: 620, bottom: 700, radius: 44, fold: 140 }
const SQRT2 = Math.SQRT2

const clamp01 = (v) => Math.min(1, Math.max(0, v))
const coverage = (d) => clamp01(0.5 - d)
const smoothstep = (a, b, x) => {
  const t = clamp01((x - a) / (b - a))
  return t * t * (3 - 2 * t)
}

function roundRect(x, y, r) {
  const cx = (r.left + r.right) / 2
  const cy = (r.top + r.bottom) / 2
  const hx = (r.right - r.left) / 2 - r.radius
  const hy = (r.bottom - r.top) / 2 - r.radius
  const qx = Math.abs(x - cx) - hx
  const qy = Math.abs(y - cy) - hy
  const outside = Math.hypot(Math.max(qx, 0), Math.max(qy, 0))
  return outside + Math.min(Math.max(qx, qy), 0) - r.radius
}

// Distance to the fold line, positive towards the cut-off top-right corner.
function foldLine(x, y) {
  return (x - (sheet.right - sheet.fold) - (y - sheet.top)) / SQRT2
}

function sheetShape(x, y) {
  return Math.max(roundRect(x, y, sheet), foldLine(x, y))
}

// The flap folded down over the sheet: the triangle under the fold line.
function flapShape(x, y) {
  const left = sheet.right - sheet.fold
  const bottom = sheet.top + sheet.fold
  return Math.max(left - x, y - bottom, foldLine(x, y))
}

function capsule(x, y, ax, ay, bx, by, width) {
  const px = x - ax
  const py = y - ay
  const dx = bx - ax
  const dy = by - ay
  const h = clamp01((px * dx + py * dy) / (dx * dx + dy * dy))
  return Math.hypot(px - dx * h, py - dy * h) - width / 2
}

const textLines = [
  [230, 210, 470],
  [290, 210, 520],
  [350, 210, 430],
]

function vMark(x, y) {
  return Math.min(capsule(x, y, 280, 430, 385, 610, 58), capsule(x, y, 490, 430, 385, 610, 58))
}

const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16) / 255)
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t)

const WHITE = hex('#ffffff')
const PAPER_LOW = hex('#eef3f9')
const EDGE = hex('#c3cfdd')
const FLAP = hex('#d7e4f4')
const FLAP_EDGE = hex('#a9bfd8')
const LINE = hex('#d2dbe6')
const ACCENT_LIGHT = hex('#5a9ee0')
const ACCENT = hex('#4a90d9')
const ACCENT_DARK = hex('#3a7fc8')
const BLACK = [0, 0, 0]

const pixels = Buffer.alloc(SIZE * (SIZE * 4 + 1))

for (let py = 0; py < SIZE; py++) {
  const row = py * (SIZE * 4 + 1)
  pixels[row] = 0 // no filter
  for (let px = 0; px < SIZE; px++) {
    const x = px + 0.5
    const y = py + 0.5
    // Premultiplied colour and alpha, composited back to front.
    let r = 0
    let g = 0
    let b = 0
    let a = 0
    const over = (colour, alpha) => {
      if (alpha <= 0) return
      r = colour[0] * alpha + r * (1 - alpha)
      g = colour[1] * alpha + g * (1 - alpha)
      b = colour[2] * alpha + b * (1 - alpha)
      a = alpha + a * (1 - alpha)
    }

    over(BLACK, 0.3 * (1 - smoothstep(-14, 34, sheetShape(x, y - 16))))

    const body = sheetShape(x, y)
    const bodyCover = coverage(body)
    if (bodyCover > 0) {
      const t = clamp01((y - sheet.top) / (sheet.bottom - sheet.top))
      over(mix(WHITE, PAPER_LOW, t), bodyCover)
      over(EDGE, bodyCover * coverage(Math.abs(body + 3) - 3))

      for (const [ly, x0, x1] of textLines) over(LINE, coverage(capsule(x, y, x0, ly, x1, ly, 24)))

      const v = vMark(x, y)
      const vt = clamp01((y - 400) / 240)
      over(
        vt < 0.5 ? mix(ACCENT_LIGHT, ACCENT, vt * 2) : mix(ACCENT, ACCENT_DARK, vt * 2 - 1),
        coverage(v),
      )
    }

    const flap = flapShape(x, y)
    const flapCover = coverage(flap)
    if (flapCover > 0) {
      over(BLACK, 0.12 * coverage(flap - 6) * smoothstep(-40, 0, foldLine(x, y)))
      over(FLAP, flapCover)
      over(FLAP_EDGE, flapCover * coverage(Math.abs(flap + 2.5) - 2.5))
    }

    const o = row + 1 + px * 4
    // Back to straight alpha for PNG.
    pixels[o] = a > 0 ? Math.round((r / a) * 255) : 0
    pixels[o + 1] = a > 0 ? Math.round((g / a) * 255) : 0
    pixels[o + 2] = a > 0 ? Math.round((b / a) * 255) : 0
    pixels[o + 3] = Math.round(a * 255)
  }
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

function crc32(buf) {
  let c = 0xffffffff
  for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8)
  return (c ^ 0xffffffff) >>> 0
}

function chunk(type, data) {
  const head = Buffer.alloc(8)
  head.writeUInt32BE(data.length, 0)
  head.write(type, 4, 'ascii')
  const crc = Buffer.alloc(4)
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0)
  return Buffer.concat([head, data, crc])
}

const ihdr = Buffer.alloc(13)
ihdr.writeUInt32BE(SIZE, 0)
ihdr.writeUInt32BE(SIZE, 4)
ihdr[8] = 8 // bit depth
ihdr[9] = 6 // RGBA
ihdr[10] = 0
ihdr[11] = 0
ihdr[12] = 0

const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr),
  chunk('IDAT', deflateSync(pixels, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
])

writeFileSync(out, png)
console.log(`wrote ${out} (${png.length} bytes)`)
