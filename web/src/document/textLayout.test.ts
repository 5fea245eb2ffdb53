// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { PDFDocument, StandardFonts } from 'pdf-lib'
import {
  embedFontsForRuns,
  isEightBitText,
  normaliseDrawnText,
  textSegments,
  undrawableCharacters,
} from './fonts'
import { resolveFontFace, genericFamilyOf } from './fontFaces'
import {
  layoutRuns,
  lineBaselines,
  measureTextFit,
  textRunsOf,
  uniformRun,
  wrapWords,
  type TextRun,
} from './textLayout'
import {
  calibratedScale,
  defaultMeasureScale,
  formatMeasureLabel,
  measureLabelAnchor,
  measureScaleLabel,
} from './measure'
import { annotation } from '../testing/records'
import type { MeasureRecord } from './records'

describe('the 8-bit test', () => {
  it.each([
    ['', true],
    ['Grüße €5 “quoted” — Œuvre', true],
    ['two\nlines\r\nand\ttab', true],
    ['Ωmega', false],
    ['✓', false],
    ['\u0085 next line (C1 control)', false],
    ['\u0080', false],
    ['\u0001', false],
    ['\u007f', false],
    ['1\u202f244,5 m', false],
  ])('%j → %s', (text, expected) => {
    expect(isEightBitText(text)).toBe(expected)
  })

  it('lets a French measurement label through once its digit groups are no-break spaces', () => {
    const label = formatMeasureLabel(
      [
        { x: 0, y: 0 },
        { x: 100, y: 0 },
        { x: 100, y: 100 },
        { x: 0, y: 100 },
      ],
      { kind: 'area', scale: { paper: 1, paperUnit: 'mm', real: 1, realUnit: 'mm' } },
      'fr',
    )
    expect(label).toMatch(/^1\s244,5 mm²$/u)
    expect(isEightBitText(normaliseDrawnText(label))).toBe(true)
  })
})

describe('choosing fonts', () => {
  const fontNames = async (items: Array<{ text: string; choice?: object }>, ask: object[]) => {
    const doc = await PDFDocument.create()
    const fontFor = await embedFontsForRuns(doc, items)
    return ask.map((choice) => fontFor(choice).name)
  }

  it('sets 8-bit text in the standard fonts of each family and style, Helvetica for the rest', async () => {
    const items = [
      { text: 'Grüße €5', choice: { generic: 'serif', bold: true } },
      { text: 'code', choice: { generic: 'monospace', italic: true } },
    ]
    expect(
      await fontNames(items, [
        { generic: 'serif', bold: true },
        { generic: 'monospace', italic: true },
        { generic: 'serif', italic: true },
        {},
      ]),
    ).toEqual(['Times-Bold', 'Courier-Oblique', 'Helvetica', 'Helvetica'])
  })

  it('sets every text of the document in DejaVu Sans once one text needs it, bold runs included', async () => {
    const names = await fontNames(
      [{ text: 'plain' }, { text: 'Ω', choice: { generic: 'serif', bold: true } }],
      [{}, { generic: 'serif', bold: true }, { generic: 'monospace', italic: true }],
    )
    expect(names).toEqual(['DejaVuSans', 'DejaVuSans', 'DejaVuSans'])
  })

  it('draws Chinese and Japanese with the fallback font beside DejaVu Sans', async () => {
    const doc = await PDFDocument.create()
    const fontFor = await embedFontsForRuns(doc, [{ text: 'Ω 日本語、中文 ok' }])
    const segments = textSegments(fontFor({}), 'Ω 日本語、中文 ok')
    expect(segments.map((s) => [s.font.name, s.text])).toEqual([
      ['DejaVuSans', 'Ω '],
      ['DroidSansFallback', '日本語、中文'],
      ['DejaVuSans', ' ok'],
    ])
  })

  it.each([
    ['Latin', 'plain text', []],
    ['Japanese', '日本語のテキスト', []],
    ['Thai', 'ภาษาไทย', ['ภ', 'า', 'ษ', 'ไ', 'ท', 'ย']],
    ['Korean', '한글 ok', ['한', '글']],
    ['a newer emoji', 'ok 🧩', ['🧩']],
  ])('%s: the characters no bundled font can draw', async (_name, text, missing) => {
    expect(await undrawableCharacters(text)).toEqual(missing)
  })
})

describe('runs and layout', () => {
  // A font whose every character is 10 points wide at size 10.
  const mono = { widthOfTextAtSize: (t: string, s: number) => t.length * s } as never
  const run = (text: string, extra: Partial<TextRun> = {}): TextRun => ({
    text,
    color: '#000000',
    size: 10,
    choice: {},
    underline: false,
    ...extra,
  })

  it.each([
    ['alpha beta with room for alpha only', 'alpha beta', 50, ['alpha', 'beta']],
    ['two line breaks in a row', 'a\n\nb', 100, ['a', '', 'b']],
    ['the empty text', '', 100, ['']],
    ['a word wider than the line', 'extraordinary x', 30, ['extraordinary', 'x']],
    ['runs of spaces', 'a    b', 100, ['a b']],
  ])('wrapWords: %s', (_name, text, width, lines) => {
    expect(wrapWords(text, width, (s) => s.length * 10)).toEqual(lines)
  })

  it('measureTextFit: a height of two leadings leaves room for three lines', () => {
    const fit = measureTextFit(
      { text: 'a b c d', maxWidth: 10, leading: 12, maxHeight: 24 },
      (s) => s.length * 10,
    )
    expect(fit).toEqual({
      lines: ['a', 'b', 'c', 'd'],
      fits: false,
      neededHeight: 36,
      linesOver: 1,
      linesAvailable: 3,
    })
    expect(
      measureTextFit({ text: 'a', maxWidth: 10, leading: 12, maxHeight: 35.999 }, () => 1)
        .linesAvailable,
    ).toBe(4)
  })

  it('layoutRuns drops leading spaces, merges runs of one style and ends a text with a break in an empty line', () => {
    const lines = layoutRuns([run('  hello '), run('world\n', { size: 12 })], () => mono)
    expect(lines.map((l) => [l.size, l.runs.map((r) => [r.text, r.x, r.width])])).toEqual([
      [
        12,
        [
          ['hello ', 0, 60],
          ['world', 60, 60],
        ],
      ],
      [12, []],
    ])
  })

  it('layoutRuns wraps before a word that would overflow', () => {
    const lines = layoutRuns([run('aa bb cc', { underline: true })], () => mono, 55)
    expect(lines.map((l) => l.runs.map((r) => r.text))).toEqual([['aa bb '], ['cc']])
  })

  it('lineBaselines: a line of size 10 then one of size 20 sit at 10 and 34', () => {
    expect(
      lineBaselines([
        { runs: [], size: 10 },
        { runs: [], size: 20 },
      ]),
    ).toEqual([10, 34])
  })

  it('textRunsOf and uniformRun: colours that differ only in letter case are one style', () => {
    const record = annotation('text', {
      fontSize: 0,
      fontFamily: 'Times New Roman',
      richContent: [
        { text: 'a', color: '#AABBCC' },
        { text: '  ', color: '#000000' },
        { text: 'b', color: '#aabbcc' },
      ],
    })
    const runs = textRunsOf(record)
    expect(runs[0]).toEqual({
      text: 'a',
      color: '#AABBCC',
      size: 14,
      choice: { generic: 'serif', bold: false, italic: false },
      underline: false,
    })
    expect(uniformRun(runs)).toBe(runs[0])
    expect(uniformRun([...runs, { ...runs[2], underline: true }])).toBeUndefined()
  })
})

describe('font faces', () => {
  it.each([
    [
      'ABCDEF+TimesNewRomanPS-BoldItalicMT',
      null,
      null,
      null,
      ['Times New Roman', 'serif', true, true],
    ],
    ['DejaVuSansMono', null, null, null, ['Consolas', 'monospace', false, false]],
    ['MyFancySans', null, null, null, ['Arial', 'sans-serif', false, false]],
    ['Zxqv', 'monospace', null, null, ['Courier New', 'monospace', false, false]],
    ['ArialNarrow-Bold', null, null, null, ['Arial', 'sans-serif', true, false]],
    ['LiberationSerif', null, true, null, ['Times New Roman', 'serif', true, false]],
    [null, null, null, null, ['Arial', 'sans-serif', false, false]],
    // TeX's faces by their short names, whatever the flags' hint says.
    ['KCSEAT+CMR10', 'sans-serif', null, null, ['Times New Roman', 'serif', false, false]],
    ['UJPQLI+CMBX12', 'sans-serif', null, null, ['Times New Roman', 'serif', true, false]],
    ['ABCDEF+CMTT10', 'sans-serif', null, null, ['Courier New', 'monospace', false, false]],
    ['ABCDEF+CMSS10', 'serif', null, null, ['Arial', 'sans-serif', false, false]],
    ['LMRoman10-Regular', 'sans-serif', null, null, ['Times New Roman', 'serif', false, false]],
    ['LMMono10-Regular', null, null, null, ['Courier New', 'monospace', false, false]],
    // A name that says nothing: the flags' hint.
    ['ABCDEF+F1', 'serif', null, null, ['Times New Roman', 'serif', false, false]],
  ])('%s', (name, hint, bold, italic, [family, generic, b, i]) => {
    expect(resolveFontFace(name, hint, bold, italic)).toEqual({
      family,
      generic,
      bold: b,
      italic: i,
    })
  })

  it('genericFamilyOf', () => {
    expect(
      ['Georgia', 'Courier New', 'Verdana', 'Old Style Antiqua', ''].map(genericFamilyOf),
    ).toEqual(['serif', 'monospace', 'sans-serif', 'serif', 'sans-serif'])
  })
})

describe('measurements', () => {
  const line: Array<{ x: number; y: number }> = [
    { x: 0, y: 0 },
    { x: 72, y: 0 },
  ]
  const m = (
    kind: MeasureRecord['kind'],
    paper: number,
    paperUnit: string,
    real: number,
    realUnit: string,
  ) => ({ kind, scale: { paper, paperUnit, real, realUnit } }) as MeasureRecord

  it.each([
    ['a 72-point line at 1:100', line, m('distance', 1, 'mm', 0.1, 'm'), '2.54 m'],
    ['a 72-point line at 1:1 (mm)', line, m('distance', 1, 'mm', 1, 'mm'), '25.40 mm'],
    [
      'a 100-point square at 1:1 (mm)',
      [
        { x: 0, y: 0 },
        { x: 100, y: 0 },
        { x: 100, y: 100 },
        { x: 0, y: 100 },
      ],
      m('area', 1, 'mm', 1, 'mm'),
      '1,244.5 mm²',
    ],
    [
      'a closed triangle at 1 in = 1 ft',
      [
        { x: 0, y: 0 },
        { x: 72, y: 0 },
        { x: 0, y: 72 },
      ],
      m('perimeter', 1, 'in', 1, 'ft'),
      '3.41 ft',
    ],
  ])('%s reads %s', (_name, points, measure, label) => {
    expect(formatMeasureLabel(points, measure)).toBe(label)
  })

  it('labels scales', () => {
    expect(measureScaleLabel({ paper: 1, paperUnit: 'mm', real: 0.1, realUnit: 'm' })).toBe('1:100')
    expect(measureScaleLabel({ paper: 2, paperUnit: 'cm', real: 5, realUnit: 'm' })).toBe(
      '2 cm = 5 m',
    )
    expect(measureScaleLabel(calibratedScale(100, 5, 'm')!)).toBe('1 cm = 1.417 m')
    expect(measureScaleLabel({ paper: 0.25, paperUnit: 'in', real: 1, realUnit: 'ft' })).toBe(
      '1/4" = 1\'',
    )
    expect(calibratedScale(0, 5, 'm')).toBeUndefined()
    expect(defaultMeasureScale('en-US').paperUnit).toBe('in')
    expect(defaultMeasureScale('fr-FR').paperUnit).toBe('mm')
  })

  it('anchors labels halfway along a line and at the centre of an area', () => {
    expect(
      measureLabelAnchor(
        [
          { x: 0, y: 0 },
          { x: 0, y: 0 },
          { x: 10, y: 0 },
          { x: 10, y: 30 },
        ],
        'distance',
      ),
    ).toEqual({ x: 10, y: 10 })
    expect(
      measureLabelAnchor(
        [
          { x: 0, y: 0 },
          { x: 6, y: 0 },
          { x: 0, y: 6 },
        ],
        'area',
      ),
    ).toEqual({ x: 2, y: 2 })
    expect(measureLabelAnchor([], 'area')).toEqual({ x: 0, y: 0 })
  })
})

it('keeps the standard fonts free of C1 controls: the writers drop them before drawing', async () => {
  const doc = await PDFDocument.create()
  const font = await doc.embedFont(StandardFonts.Helvetica)
  expect(() => font.encodeText('\u0085')).toThrow()
  expect(() => font.encodeText(normaliseDrawnText('a\u0085b\tc'))).not.toThrow()
})
