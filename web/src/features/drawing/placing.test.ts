import { describe, expect, it } from 'vitest'
import { pictureMark, pictureSizeOnPage } from './placing'

const letter = { width: 612, height: 792 }

describe('placing signatures and pictures', () => {
  it.each([
    [1200, 900, 300, 225],
    [1200, 600, 300, 150],
    [200, 800, 200, 800],
    [300, 10, 300, 10],
  ])('a picture of %i × %i pixels is placed %i × %i', (w, h, pw, ph) => {
    expect(pictureSizeOnPage(w, h)).toEqual({ width: pw, height: ph })
  })

  it.each([
    [0, { x: 225, y: 370, width: 150, height: 60 }],
    // At 90 with the unturned height H = 792, the press (a, b) = (300, 400)
    // maps to (400, 492); the box is built around it with its sides exchanged.
    [90, { x: 370, y: 417, width: 60, height: 150 }],
    [180, { x: 237, y: 362, width: 150, height: 60 }],
    [270, { x: 182, y: 225, width: 60, height: 150 }],
  ])('a signature pressed at (300, 400) on a page turned %i°', (rotation, box) => {
    const mark = pictureMark('signature', 'data:x', 150, 60, {
      pageNumber: 2,
      point: { x: 300, y: 400 },
      rotation,
      pageSize: letter,
    })
    expect(mark).toMatchObject({ type: 'signature', pageNumber: 2, color: '#000000', opacity: 1 })
    expect(mark).toMatchObject(box)
  })

  it.each([
    // A4, pressed 10 pt below the top: the top edge comes down to the page's.
    ['near the top', { x: 300, y: 10 }, 0, { x: 150, y: 0, width: 300, height: 225 }],
    [
      'in the bottom right corner',
      { x: 600, y: 840 },
      0,
      { x: 295, y: 617, width: 300, height: 225 },
    ],
    // Turned 90°: the press at the shown top left is the page's bottom left.
    ['near a turned page’s corner', { x: 5, y: 5 }, 90, { x: 0, y: 542, width: 225, height: 300 }],
  ])('a picture pressed %s stays inside the page', (_, point, rotation, box) => {
    const a4 = { width: 595, height: 842 }
    const mark = pictureMark('image', 'data:x', 300, 225, {
      pageNumber: 1,
      point,
      rotation,
      pageSize: a4,
    })
    expect(mark).toMatchObject(box)
  })

  it('a picture larger than the page shrinks in proportion to fit it', () => {
    const mark = pictureMark('image', 'data:x', 1000, 500, {
      pageNumber: 1,
      point: { x: 300, y: 400 },
      rotation: 0,
      pageSize: letter,
    })
    expect(mark).toMatchObject({ x: 0, width: 612, height: 306 })
    expect(mark.y).toBeCloseTo(247)
  })
})
