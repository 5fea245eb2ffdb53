import { describe, expect, it } from 'vitest'
import {
  builtInLayout,
  builtInStamps,
  drawStamp,
  previewLines,
  savedStampLabel,
  stampCanvasSize,
  stampRecord,
  textStampLayout,
} from './stamps'

const letter = { width: 612, height: 792 }

describe('stamp layouts', () => {
  it.each([
    ['one line of 12 characters', 'three lo wds', 202.8, 61.2, ['THREE LO WDS']],
    ['three short lines', 'a\nb\nc', 200, 3 * 31.2 + 30, ['A', 'B', 'C']],
    ['white space around', '  ok  \n', 200, 61.2, ['OK']],
  ])('%s', (_, text, width, height, lines) => {
    const layout = textStampLayout(text)!
    expect(layout.width).toBeCloseTo(width)
    expect(layout.height).toBeCloseTo(height)
    expect(layout.lines.map((l) => l.text)).toEqual(lines)
  })

  it('a text of white space only makes no stamp', () => {
    expect(textStampLayout(' \n\t ')).toBeUndefined()
  })

  it('lines are centred as a block', () => {
    const layout = textStampLayout('a\nb\nc')!
    expect(layout.lines.map((l) => l.y)).toEqual([30.6, 61.8, 93].map((y) => expect.closeTo(y)))
  })

  it.each([
    ['', ['PREVIEW']],
    ['\nsecond', ['PREVIEW', 'SECOND']],
    ['paid\nin full', ['PAID', 'IN FULL']],
  ])('the preview of %j', (text, lines) => {
    expect(previewLines(text)).toEqual(lines)
  })

  it('a saved stamp is labelled by its first line', () => {
    expect(savedStampLabel({ text: '  seen by\nthe board', color: '#000' })).toBe('SEEN BY')
  })
})

describe('placing stamps', () => {
  const approved = builtInLayout(builtInStamps[0])
  const picture = (_l: unknown, _c: string, turn: number) => `turned-${turn}`

  it.each([
    [0, { x: 200, y: 370, width: 200, height: 60 }, 'turned-0'],
    [90, { x: 370, y: 392, width: 60, height: 200 }, 'turned-270'],
    [180, { x: 212, y: 362, width: 200, height: 60 }, 'turned-180'],
    [270, { x: 182, y: 200, width: 60, height: 200 }, 'turned-90'],
  ])('a built-in stamp pressed at (300, 400) on a page turned %i°', (rotation, box, image) => {
    const spot = { pageNumber: 3, point: { x: 300, y: 400 }, rotation, pageSize: letter }
    const mark = stampRecord(approved, '#4CAF50', 'APPROVED', spot, picture)
    expect(mark).toMatchObject({ type: 'stamp', pageNumber: 3, ...box, imageData: image })
    expect(mark).toMatchObject({ color: '#4CAF50', opacity: 1, content: 'APPROVED' })
  })

  it('keeps the text as typed while the picture shows it in capitals', () => {
    const layout = textStampLayout('seen by me')!
    const mark = stampRecord(
      layout,
      '#000000',
      'seen by me',
      { pageNumber: 1, point: { x: 300, y: 400 }, rotation: 0, pageSize: letter },
      picture,
    )
    expect(mark.content).toBe('seen by me')
    expect(layout.lines[0].text).toBe('SEEN BY ME')
  })

  // The frame's corners, carried through the drawing transform, must land on
  // the canvas at every turn.
  it.each([0, 90, 180, 270])('a picture turned %i° fills its canvas', (turn) => {
    let m = [1, 0, 0, 1, 0, 0]
    const apply = (a: number, b: number, c: number, d: number, e: number, f: number) => {
      const [A, B, C, D, E, F] = m
      m = [
        A * a + C * b,
        B * a + D * b,
        A * c + C * d,
        B * c + D * d,
        A * e + C * f + E,
        B * e + D * f + F,
      ]
    }
    const corners: [number, number][] = []
    const ctx = {
      translate: (x: number, y: number) => apply(1, 0, 0, 1, x, y),
      rotate: (r: number) => apply(Math.cos(r), Math.sin(r), -Math.sin(r), Math.cos(r), 0, 0),
      scale: (x: number, y: number) => apply(x, 0, 0, y, 0, 0),
      strokeRect: (x: number, y: number, w: number, h: number) => {
        for (const [px, py] of [
          [x - 5, y - 5],
          [x + w + 5, y + h + 5],
        ])
          corners.push([m[0] * px + m[2] * py + m[4], m[1] * px + m[3] * py + m[5]])
      },
      fillText: () => {},
    } as unknown as Parameters<typeof drawStamp>[0]
    drawStamp(ctx, approved, '#4CAF50', turn)
    const size = stampCanvasSize(approved, turn)
    const xs = corners.map((c) => Math.round(c[0])).sort((a, b) => a - b)
    const ys = corners.map((c) => Math.round(c[1])).sort((a, b) => a - b)
    expect([xs[0], xs[1], ys[0], ys[1]]).toEqual([0, size.width, 0, size.height])
  })
})
