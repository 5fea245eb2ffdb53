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
import { readFileSync, writeFileSync } from 'node:fs'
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

/** Page 1 drawn in colour at 72 dpi by pdftoppm or mutool: width, height and RGB bytes. */
function colourPicture(bytes: Uint8Array, reader: 'pdftoppm' | 'mutool') {
  const dir = tempFolder()
  const pdf = join(dir, 'in.pdf')
  const out = join(dir, 'out.ppm')
  writeFileSync(pdf, bytes)
  if (reader === 'pdftoppm')
    run('pdftoppm', ['-r', '72', '-f', '1', '-l', '1', '-singlefile', pdf, join(dir, 'out')])
  else run('mutool', ['draw', '-q', '-r', '72', '-c', 'rgb', '-o', out, pdf, '1'])
  const raw = readFileSync(out)
  // P6 header: magic, width height, maximum, each followed by one white space.
  const fields: string[] = []
  let at = 0
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(raw[at]))) at++
    let field = ''
    while (!/\s/.test(String.fromCharCode(raw[at]))) field += String.fromCharCode(raw[at++])
    fields.push(field)
  }
  const [width, height] = [Number(fields[1]), Number(fields[2])]
  const pixels = raw.subarray(at + 1)
  const pixel = (x: number, y: number) => {
    const i = (y * width + x) * 3
    return [pixels[i], pixels[i + 1], pixels[i + 2]]
  }
  return { width, height, pixel }
}

describe('an underline and a strike-out in the default pale yellow at half opacity', () => {
  // The window paints each as a solid line of the mark's colour, 2 pixels
  // thick at 100 % (marksPass: fillBox(colour, 1, …, 2)); what other readers
  // draw of the saved file is that line, not a faint one at half strength.
  const yellow = [0xff, 0xeb, 0x3b]
  const records = [
    annotation('underline', { id: 'u', x: 72, y: 100, width: 200, height: 9 }),
    annotation('strikethrough', { id: 's', x: 72, y: 200, width: 200, height: 12 }),
  ].map((r) => ({ ...r, color: '#FFEB3B', opacity: 0.5 }))

  it.each(['pdftoppm', 'mutool'] as const)(
    'is drawn by %s as the window draws it: solid yellow, 2 points thick',
    async (reader) => {
      const bytes = await saved(pagesPdf(1), records)
      const picture = colourPicture(bytes, reader)
      for (const r of records) {
        // The rows of the mark's column at its middle that hold the line's colour.
        const x = Math.round(r.x + r.width / 2)
        // Half of it over the white page would leave blue at about 157.
        const rows: number[] = []
        for (let y = Math.floor(r.y) - 4; y < r.y + r.height + 6; y++)
          if (picture.pixel(x, y)[2] < 130) rows.push(y)
        const solid = rows.map((y) => picture.pixel(x, y)).sort((a, b) => a[2] - b[2])[0]
        expect(solid, `${reader} ${r.type}`).toBeDefined()
        expect(Math.abs(solid[0] - yellow[0])).toBeLessThanOrEqual(12)
        expect(Math.abs(solid[1] - yellow[1])).toBeLessThanOrEqual(12)
        expect(solid[2]).toBeLessThan(yellow[2] + 25)
        expect(rows.length, `${reader} ${r.type}`).toBeGreaterThanOrEqual(2)
        expect(rows.length, `${reader} ${r.type}`).toBeLessThanOrEqual(3)
      }
      // Written so: the annotation and its appearance at full strength.
      const json = qpdfJson(bytes)
      for (const id of ['u', 's']) expect(named(json, id)['/CA']).toBe(1)
    },
  )
})
