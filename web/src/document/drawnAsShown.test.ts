/**
 * What other readers are given of the program's marks: a strike-through's
 * line through the letters of the text it marks, underlines as strong as the
 * window draws them, a text box that holds its lines, and the entries a
 * reader of comments uses (a measurement's scale, a stamp's word, authors).
 */
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { loadPDFDocument, savePDF } from './index'
import { textBoxHeight } from './textLayout'
import type { AnnotationRecord } from './records'
import { annotation } from '../testing/records'
import {
  darkShare,
  ghostscriptPdf,
  pageAnnotations,
  pagesPdf,
  pdftoppm,
  qpdfJson,
  qpdfObject,
  qpdfText,
  removeTempFolders,
  run,
  type QpdfJson,
} from '../testing/pdfTools'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { tempFolder } from '../testing/pdfTools'

afterAll(removeTempFolders)

async function saved(bytes: Uint8Array, records: AnnotationRecord[]): Promise<Uint8Array> {
  const doc = await loadPDFDocument(bytes, 'm.pdf')
  doc.pages[0].annotations.push(...records)
  return savePDF(doc.data, doc.pages, new Map([[1, doc.pages[0].annotations]]))
}

const named = (json: QpdfJson, id: string) =>
  pageAnnotations(json, 0).find((a) => qpdfText(a['/NM']) === `vellumo-${id}`)!

/** The rows (top-left origin, points at 72 dpi) where a box of the picture is darkest. */
function darkestRow(
  bytes: Uint8Array,
  box: { x: number; y: number; width: number; height: number },
) {
  const picture = pdftoppm(bytes)
  let best = { y: -1, share: 0 }
  for (let y = Math.floor(box.y) - 4; y < box.y + box.height + 4; y++) {
    const share = darkShare(picture, { x: box.x, y, width: box.width, height: 1 })
    if (share > best.share) best = { y, share }
  }
  return best
}

describe('a strike-through made on a text line', () => {
  it('is written through the letters, two thirds down the ascent, as the window draws it', async () => {
    // Helvetica 20 pt on the baseline 700 (92 from the top).
    const text = ghostscriptPdf(
      '<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 20 scalefont setfont 72 700 moveto (Strike here) show showpage',
    )
    const dir = tempFolder()
    writeFileSync(join(dir, 't.pdf'), text)
    const html = run('pdftotext', ['-bbox', join(dir, 't.pdf'), '-'])
    const words = [
      ...html.matchAll(/xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)"/g),
    ]
    const [xMin, yMin, , yMax] = words[0].slice(1).map(Number)
    const xMax = Number(words[1][3])
    const baseline = 92
    const record = annotation('strikethrough', {
      id: 's',
      x: xMin,
      y: yMin,
      width: xMax - xMin,
      height: yMax - yMin,
      color: '#000000',
      textAscent: baseline - yMin,
    })
    // The mark alone, on a blank page of the same size, so that only its line is dark.
    const out = await saved(pagesPdf(1), [record])
    const line = darkestRow(out, record)
    expect(line.share).toBeGreaterThan(0.9)
    const xHeight = 0.523 * 20
    expect(baseline - line.y).toBeGreaterThan(0.25 * xHeight)
    expect(baseline - line.y).toBeLessThan(0.75 * xHeight)
    // The window's place for it: two thirds down the ascent.
    expect(Math.abs(line.y + 0.5 - (yMin + (2 / 3) * (baseline - yMin)))).toBeLessThan(1.5)
  })
})

describe('marks as the window draws them', () => {
  let json: QpdfJson
  let bytes: Uint8Array
  const box = textBoxHeight(2, 14)
  const records = [
    annotation('underline', { id: 'u', x: 72, y: 100, width: 200, height: 9, color: '#000000' }),
    annotation('text', {
      id: 't',
      x: 72,
      y: 200,
      width: 200,
      height: box,
      color: '#000000',
      content: 'First line\nSecond line',
    }),
    annotation('measure', {
      id: 'm',
      points: [
        { x: 72, y: 400 },
        { x: 144, y: 400 },
      ],
      content: '2.00 m',
      measure: { kind: 'distance', scale: { paper: 1, paperUnit: 'cm', real: 1, realUnit: 'm' } },
    }),
    annotation('stamp', {
      id: 'st',
      y: 500,
      content: 'APPROVED',
      imageData:
        'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
    }),
    annotation('rectangle', { id: 'r', y: 600, comment: 'See here', author: 'Ann' }),
  ]
  beforeAll(async () => {
    bytes = await saved(pagesPdf(1), records)
    json = qpdfJson(bytes)
  })

  it('an underline is a 2-point line right under its text line', () => {
    const line = darkestRow(bytes, records[0])
    expect(line.share).toBeGreaterThan(0.9)
    expect(line.y).toBeGreaterThanOrEqual(109)
    expect(line.y).toBeLessThanOrEqual(111)
    expect(
      darkShare(pdftoppm(bytes), { x: 72, y: line.y - 1, width: 200, height: 3 }),
    ).toBeGreaterThan(0.6)
  })

  it('a text box as tall as its two lines shows both inside its box', () => {
    const picture = pdftoppm(bytes, 1, 144)
    const lineHeight = 1.2 * 14
    const first = { x: 72, y: 202, width: 200, height: lineHeight }
    const second = { x: 72, y: 202 + lineHeight, width: 200, height: box - lineHeight - 2 }
    expect(darkShare(picture, first, 144)).toBeGreaterThan(0.02)
    expect(darkShare(picture, second, 144)).toBeGreaterThan(0.02)
  })

  it('a measurement carries its scale, a stamp its word, a mark its comment and author', () => {
    const m = named(json, 'm')
    const measure = qpdfObject(json, m['/Measure']) as Record<string, unknown>
    expect(measure['/Subtype']).toBe('/RL')
    const x = qpdfObject(json, (measure['/X'] as unknown[])[0]) as Record<string, unknown>
    // 1 cm of paper (72 / 2.54 points) stands for 1 m.
    expect(x['/C'] as number).toBeCloseTo(2.54 / 72, 5)
    expect(qpdfText(x['/U'])).toBe('m')
    expect(qpdfText(named(json, 'st')['/Contents'])).toBe('APPROVED')
    const r = named(json, 'r')
    expect([qpdfText(r['/Contents']), qpdfText(r['/T'])]).toEqual(['See here', 'Ann'])
  })
})
