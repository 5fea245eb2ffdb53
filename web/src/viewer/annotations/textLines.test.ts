import { describe, expect, it } from 'vitest'
import type { AnnotationRecord } from '../../document/records'
import { shownTextLines } from './textLines'

const box = (over: Partial<AnnotationRecord>): AnnotationRecord =>
  ({
    id: 't',
    type: 'text',
    pageNumber: 1,
    x: 0,
    y: 0,
    width: 64,
    height: 40,
    color: '#000000',
    content: 'one two three four',
    fontSize: 10,
    fontFamily: 'Times New Roman',
    ...over,
  }) as AnnotationRecord

/**
 * Half an em a character by the font's own advances; drawn at a pixel size,
 * each character's advance rounded up to a whole pixel (as a browser does).
 */
const measure = (_f: string, size: number, _b: boolean, _i: boolean, drawnAt?: number) =>
  drawnAt
    ? (s: string) => s.length * Math.ceil(0.5 * drawnAt)
    : (s: string) => s.length * 0.5 * size

describe('the lines a text box shows', () => {
  it('breaks where the file does, inside the margins, and stretches each line to its width there', () => {
    // 64 wide less 2 × 2 of margin: 60 units, 12 characters of 5.
    const lines = shownTextLines(box({}), 1.3, measure)!
    expect(lines.map((l) => l.text)).toEqual(['one two', 'three four'])
    // At 13 px a character is drawn 7 px wide, in the file 6.5 px.
    for (const l of lines) expect(l.scale).toBeCloseTo(6.5 / 7)
    expect(shownTextLines(box({}), 1, measure)![0].scale).toBeCloseTo(1)
  })

  it('reads the width across a box turned a quarter, and runs in the box style as plain text', () => {
    const turned = shownTextLines(box({ turn: 90, width: 20, height: 200 }), 1, measure)!
    expect(turned.map((l) => l.text)).toEqual(['one two three four'])
    const typed = box({
      richContent: [{ text: 'one two ' }, { text: 'three four', color: '#000000' }],
    })
    expect(shownTextLines(typed, 1, measure)!.map((l) => l.text)).toEqual(['one two', 'three four'])
  })

  it('leaves a box of several styles to the browser', () => {
    expect(
      shownTextLines(box({ richContent: [{ text: 'bold', bold: true }] }), 1, measure),
    ).toBeNull()
    expect(
      shownTextLines(box({ richContent: [{ text: 'u', underline: true }] }), 1, measure),
    ).toBeNull()
    expect(shownTextLines(box({ type: 'rectangle' }), 1, measure)).toBeNull()
  })
})

describe('the lines of a text box in a page font', () => {
  // Every character 0.8 em wide, drawn as the next letter up (a font that moves its glyphs).
  const pageFont = {
    family: 'page-face, sans-serif',
    map: (t: string) =>
      [...t].map((c) => (c === ' ' ? c : String.fromCharCode(c.charCodeAt(0) + 1))).join(''),
    widthOf: (t: string, size: number) => t.length * 0.8 * size,
  }

  it("breaks by the font's own advances and shows its characters, the text kept beside them", () => {
    // 60 units: 7 characters of 8.
    const lines = shownTextLines(box({}), 1, measure, pageFont)!
    expect(lines.map((l) => l.plain)).toEqual(['one two', 'three', 'four'])
    expect(lines.map((l) => l.text)).toEqual(['pof uxp', 'uisff', 'gpvs'])
    // Drawn at half an em, stretched to 0.8 em (at most a quarter).
    expect(lines[0].scale).toBeCloseTo(1.25)
  })
})
