import { execFileSync } from 'node:child_process'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { SavedSignature } from '../../store/types'
import { clearPaper } from './backgroundRemoval'
import {
  chooseSignatureStart,
  keptSize,
  mediaTypeOf,
  renderTypedSignature,
  signatureFonts,
  typedSignatureWidth,
} from './signatures'

const sig = (id: string): SavedSignature => ({
  id,
  name: id,
  imageData: 'data:image/png;base64,',
  createdAt: new Date(0),
})

describe('signatures', () => {
  it.each([
    ['scan.PNG', 'image/png'],
    ['a.b.jpeg', 'image/jpeg'],
    ['photo.JPG', 'image/jpeg'],
    ['s.gif', 'image/gif'],
    ['s.bmp', 'image/bmp'],
    ['s.webp', 'image/webp'],
    ['s.tiff', 'image/tiff'],
    ['s.svg', 'image/png'],
    ['README', 'image/png'],
  ])('%s is taken as %s', (name, type) => {
    expect(mediaTypeOf(name)).toBe(type)
  })

  it.each([
    [400, 150, 400, 150],
    [1200, 300, 1200, 300],
    [4000, 3000, 1200, 900],
    [600, 2400, 300, 1200],
  ])('a picture of %i × %i is kept at %i × %i', (w, h, kw, kh) => {
    expect(keptSize(w, h)).toEqual({ width: kw, height: kh })
  })

  it.each([
    ['a signature waits', sig('p'), [], { kind: 'place' }],
    ['exactly one is saved', null, [sig('a')], { kind: 'pend', signature: sig('a') }],
    ['two are saved', null, [sig('a'), sig('b')], { kind: 'dialog', tab: 'saved' }],
    ['none is saved', null, [], { kind: 'dialog', tab: 'draw' }],
  ])('choosing the tool when %s', (_, pending, saved, start) => {
    expect(chooseSignatureStart(pending, saved)).toEqual(start)
  })

  it('a typed signature is as wide as its text needs, at least 500', () => {
    expect(typedSignatureWidth(120)).toBe(500)
    expect(typedSignatureWidth(800.2)).toBe(841)
  })

  describe('drawing a typed signature', () => {
    afterEach(() => vi.restoreAllMocks())

    it('waits for the chosen font before it draws', async () => {
      const steps: string[] = []
      const ctx = {
        font: '',
        fillStyle: '',
        textBaseline: '',
        measureText: (t: string) => {
          steps.push(`measure ${ctx.font}`)
          return { width: t.length * 30 }
        },
        fillText: (t: string, x: number, y: number) => steps.push(`draw ${t} at ${x},${y}`),
      }
      const canvas = { width: 0, height: 0, getContext: () => ctx, toDataURL: () => 'data:png' }
      const real = document.createElement.bind(document)
      vi.spyOn(document, 'createElement').mockImplementation((tag: string) =>
        tag === 'canvas' ? (canvas as unknown as HTMLElement) : real(tag),
      )
      let release = () => {}
      const fonts = {
        load: (font: string) => {
          steps.push(`load ${font}`)
          return new Promise<void>((r) => (release = r))
        },
      }
      const text = '  Jane Appleseed-Montgomery  '
      const done = renderTypedSignature(text, signatureFonts[4], fonts)
      await Promise.resolve()
      expect(steps).toEqual(["load 52px 'Sacramento', cursive"])
      release()
      expect(await done).toBe('data:png')
      expect(steps.slice(1)).toEqual([
        "measure 52px 'Sacramento', cursive",
        `draw ${text} at 20,80`,
      ])
      expect(canvas.width).toBe(text.length * 30 + 40)
      expect(canvas.height).toBe(150)
    })
  })
})

// Background removal against ImageMagick: a grey paper (brightness 200) with
// dark ink (40), a mid-tone stroke (150) and a light smudge (185).
describe('background removal on a photographed signature', () => {
  const magick = (args: string[], input?: Buffer) =>
    execFileSync('convert', args, { input, maxBuffer: 64 * 1024 * 1024 })

  it('clears the paper, fades the mid-tones and keeps the ink', () => {
    const png = magick([
      '-size',
      '200x100',
      'xc:rgb(200,200,200)',
      '-fill',
      'rgb(40,40,40)',
      '-draw',
      'rectangle 10,10 59,29',
      '-fill',
      'rgb(150,150,150)',
      '-draw',
      'rectangle 10,40 39,49',
      '-fill',
      'rgb(185,185,185)',
      '-draw',
      'rectangle 10,60 29,69',
      'png:-',
    ])
    const raw = new Uint8ClampedArray(magick(['png:-', '-depth', '8', 'rgba:-'], png))
    expect(clearPaper(raw)).toBe(true)
    const out = magick(['-size', '200x100', '-depth', '8', 'rgba:-', 'png:-'], Buffer.from(raw))
    const histogram = magick(['png:-', '-format', '%c', 'histogram:info:-'], out).toString()
    const counts = new Map<string, number>()
    for (const line of histogram.trim().split('\n')) {
      const m = line.match(/^\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\)/)
      if (m) counts.set(`${m[2]},${m[5]}`, Number(m[1]))
    }
    // P = 200: U = 180, D = 110. Paper and the smudge (≥ 180) go; 150 fades
    // to round(255 × 30 / 70) = 109; the ink keeps its full alpha.
    expect(counts.get('200,0')).toBe(200 * 100 - 1000 - 300 - 200)
    expect(counts.get('185,0')).toBe(200)
    expect(counts.get('150,109')).toBe(300)
    expect(counts.get('40,255')).toBe(1000)
  })

  it.each([['a fully transparent picture is left alone', [0, 0, 0, 0, 255, 255, 255, 0], false]])(
    '%s',
    (_, pixels, changed) => {
      const rgba = new Uint8ClampedArray(pixels)
      expect(clearPaper(rgba)).toBe(changed)
      expect([...rgba]).toEqual(pixels)
    },
  )

  it('a mostly dark picture is treated with the paper at 90', () => {
    // 9 pixels of brightness 50 and one of 85: P = 50 is raised to 90, so
    // U = 81 and D = 49.5: 85 goes, 50 fades to round(255 × 31 / 31.5).
    const rgba = new Uint8ClampedArray(40)
    for (let i = 0; i < 10; i++) rgba.set(i === 9 ? [85, 85, 85, 255] : [50, 50, 50, 255], i * 4)
    clearPaper(rgba)
    expect(rgba[39]).toBe(0)
    expect(rgba[3]).toBe(Math.round((255 * 31) / 31.5))
  })
})
