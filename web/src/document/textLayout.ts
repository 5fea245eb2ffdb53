/**
 * Styled runs of a text box and their layout into lines: word wrap, the fit
 * check the viewer uses when it replaces page text, baselines and underlines.
 * Widths come from the caller (a font of the document being written, or the
 * viewer's own measuring).
 */
import type { PDFFont } from 'pdf-lib'
import { genericFamilyOf, type FontChoice } from './fontFaces'
import type { AnnotationRecord } from './records'

export const DEFAULT_FONT_SIZE = 14
export const LINE_ADVANCE = 1.2
/** A text box's inner margin on every side, in page units: in the viewer and in the file. */
export const TEXT_BOX_PADDING = 2
/** How far below its baseline a line's letters may reach (g, y, p), in ems. */
export const TEXT_DEPTH = 0.3

/** Least and greatest line spacing a text box keeps, in multiples of its font size. */
const LINE_SPACING_RANGE = [0.5, 5] as const

/**
 * A text box's line spacing, from one baseline to the next, as a multiple
 * of its font size: its own (a box set over a paragraph keeps the
 * paragraph's), else the usual line advance.
 */
export function lineSpacingOf(box: { lineSpacing?: number } | undefined): number {
  const own = box?.lineSpacing
  return typeof own === 'number' && Number.isFinite(own)
    ? Math.min(LINE_SPACING_RANGE[1], Math.max(LINE_SPACING_RANGE[0], own))
    : LINE_ADVANCE
}

/** A line spacing fit to keep on a record (within its range), or undefined. */
export function keptLineSpacing(value: unknown): number | undefined {
  return typeof value === 'number' &&
    Number.isFinite(value) &&
    value >= LINE_SPACING_RANGE[0] &&
    value <= LINE_SPACING_RANGE[1]
    ? value
    : undefined
}

/**
 * The height a text box needs to show `lines` lines of `size` whole: the
 * first baseline one size below the inner margin, the next ones `spacing`
 * sizes apart, room for the last line's descenders and the margin below.
 */
export function textBoxHeight(lines: number, size: number, spacing = LINE_ADVANCE): number {
  const n = Math.max(1, lines)
  return 2 * TEXT_BOX_PADDING + size + (n - 1) * spacing * size + TEXT_DEPTH * size
}

export interface TextRun {
  text: string
  color: string
  size: number
  choice: FontChoice
  underline: boolean
}

export interface PlacedRun {
  text: string
  font: PDFFont
  size: number
  color: string
  underline: boolean
  /** Points from the start of the line. */
  x: number
  width: number
}

export interface LaidOutLine {
  runs: PlacedRun[]
  size: number
}

/** The styled runs of a text annotation. */
export function textRunsOf(annotation: AnnotationRecord): TextRun[] {
  const base = annotation.fontSize || DEFAULT_FONT_SIZE
  const bold = annotation.fontWeight === 'bold'
  const italic = annotation.fontStyle === 'italic'
  const rich = annotation.richContent
  if (rich && rich.length > 0) {
    return rich.map((entry) => ({
      text: entry.text,
      color: entry.color ?? annotation.color,
      size: entry.fontSize ?? base,
      choice: {
        generic: genericFamilyOf(entry.fontFamily ?? annotation.fontFamily ?? 'Helvetica'),
        bold: entry.bold ?? bold,
        italic: entry.italic ?? italic,
      },
      underline: entry.underline ?? false,
    }))
  }
  return [
    {
      text: annotation.content ?? '',
      color: annotation.color,
      size: base,
      choice: { generic: genericFamilyOf(annotation.fontFamily || 'Helvetica'), bold, italic },
      underline: false,
    },
  ]
}

const isBlank = (text: string) => text.trim() === ''

/** Size at which a font's own advances are read: large, so that whole-pixel advances do not count. */
const TRUE_MEASURE_SIZE = 200
let measureContext: CanvasRenderingContext2D | null | undefined

/**
 * A measure of texts in a CSS font at `size` (page units or pixels). By
 * default the font's own advances, as a PDF writer sets them; with `drawnAt`,
 * the width the browser draws the text at that pixel size, whose advances
 * it rounds to whole pixels (at 12 to 15 pixels a line comes out several
 * percent longer or shorter). Without a 2D context, half an em a character.
 */
export function fontMeasure(
  family: string,
  size: number,
  bold: boolean,
  italic: boolean,
  drawnAt?: number,
): (text: string) => number {
  if (measureContext === undefined)
    measureContext =
      typeof document === 'undefined' ? null : document.createElement('canvas').getContext('2d')
  const ctx = measureContext
  if (!ctx) return (text) => text.length * size * 0.5
  const px = drawnAt ?? TRUE_MEASURE_SIZE
  const font = `${italic ? 'italic ' : ''}${bold ? 'bold ' : ''}${px}px ${family}`
  const factor = drawnAt ? 1 : size / TRUE_MEASURE_SIZE
  return (text) => {
    ctx.font = font
    return ctx.measureText(text).width * factor
  }
}

/** The one style shared by every run with visible text, or nothing when they differ. */
export function uniformRun(runs: readonly TextRun[]): TextRun | undefined {
  const visible = runs.filter((r) => !isBlank(r.text))
  if (visible.length === 0) return runs[0]
  const first = visible[0]
  const same = (r: TextRun) =>
    r.color.toLowerCase() === first.color.toLowerCase() &&
    r.size === first.size &&
    r.underline === first.underline &&
    (r.choice.generic ?? 'sans-serif') === (first.choice.generic ?? 'sans-serif') &&
    (r.choice.bold ?? false) === (first.choice.bold ?? false) &&
    (r.choice.italic ?? false) === (first.choice.italic ?? false)
  return visible.every(same) ? first : undefined
}

/** The runs of every text annotation of the list, for the font decision. */
export function textRunsOfAnnotations(
  annotations: readonly AnnotationRecord[],
): Array<{ text: string; choice: FontChoice }> {
  return annotations
    .filter((a) => a.type === 'text')
    .flatMap((a) => textRunsOf(a).map((r) => ({ text: r.text, choice: r.choice })))
}

/** Greedy word wrap; a word wider than the line stands alone. Never empty. */
export function wrapWords(
  text: string,
  maxWidth: number,
  widthOf: (s: string) => number,
): string[] {
  const lines: string[] = []
  for (const paragraph of text.split('\n')) {
    const words = paragraph.split(/\s+/).filter(Boolean)
    if (words.length === 0) {
      lines.push('')
      continue
    }
    let line = ''
    for (const word of words) {
      const candidate = line ? `${line} ${word}` : word
      if (line && widthOf(candidate) > maxWidth) {
        lines.push(line)
        line = word
      } else line = candidate
    }
    lines.push(line)
  }
  return lines.length ? lines : ['']
}

export interface TextFit {
  lines: string[]
  fits: boolean
  neededHeight: number
  linesOver: number
  linesAvailable: number
}

/** Whether a text wrapped to `maxWidth` fits `maxHeight` at the given leading. */
export function measureTextFit(
  input: { text: string; maxWidth: number; leading: number; maxHeight: number },
  widthOf: (s: string) => number,
): TextFit {
  const lines = wrapWords(input.text, Math.max(input.maxWidth, 1), widthOf)
  const leading = input.leading > 0 ? input.leading : 1
  const neededHeight = (lines.length - 1) * leading
  const q = Math.round((input.maxHeight / leading) * 100) / 100
  const linesAvailable = Math.max(1, Math.floor(q + 1))
  const linesOver = Math.max(0, lines.length - linesAvailable)
  return { lines, fits: linesOver === 0, neededHeight, linesOver, linesAvailable }
}

/**
 * Lays styled runs out into lines of placed runs. With `maxWidth`, a token
 * that would overflow a line that already holds text starts the next line.
 * `widthOf` measures a text in a font at a size (0 when it cannot).
 */
export function layoutRuns(
  runs: readonly TextRun[],
  fontFor: (choice: FontChoice) => PDFFont,
  maxWidth?: number,
  widthOf: (font: PDFFont, text: string, size: number) => number = (font, text, size) => {
    try {
      return font.widthOfTextAtSize(text, size)
    } catch {
      return 0
    }
  },
): LaidOutLine[] {
  const lines: LaidOutLine[] = []
  let placed: PlacedRun[] = []
  let advance = 0

  const close = (size: number) => {
    while (placed.length && isBlank(placed[placed.length - 1].text)) placed.pop()
    const lineSize = placed.length ? Math.max(...placed.map((r) => r.size)) : size
    lines.push({ runs: placed, size: lineSize })
    placed = []
    advance = 0
  }

  let lastSize = DEFAULT_FONT_SIZE
  for (const run of runs) {
    lastSize = run.size
    const font = fontFor(run.choice)
    for (const token of run.text.match(/\n|[^\S\n]+|\S+/g) ?? []) {
      if (token === '\n') {
        close(run.size)
        continue
      }
      const blank = isBlank(token)
      if (blank && placed.length === 0) continue
      const width = widthOf(font, token, run.size)
      if (maxWidth !== undefined && !blank && placed.length > 0 && advance + width > maxWidth)
        close(run.size)
      const last = placed[placed.length - 1]
      if (
        last &&
        last.font === font &&
        last.size === run.size &&
        last.color === run.color &&
        last.underline === run.underline
      ) {
        last.text += token
        last.width += width
      } else
        placed.push({
          text: token,
          font,
          size: run.size,
          color: run.color,
          underline: run.underline,
          x: advance,
          width,
        })
      advance += width
    }
  }
  close(lastSize)
  return lines
}

/** Baselines below the top of the text area, one per line, `spacing` sizes apart. */
export function lineBaselines(lines: readonly LaidOutLine[], spacing = LINE_ADVANCE): number[] {
  const baselines: number[] = []
  let y = 0
  lines.forEach((line, i) => {
    y = i === 0 ? line.size : y + spacing * line.size
    baselines.push(y)
  })
  return baselines
}

export interface UnderlineStroke {
  /** From the start of the line. */
  x: number
  width: number
  /** Below the top of the text area. */
  y: number
  thickness: number
  color: string
}

/** The underline strokes of laid-out lines. */
export function underlineStrokes(
  lines: readonly LaidOutLine[],
  spacing = LINE_ADVANCE,
): UnderlineStroke[] {
  const baselines = lineBaselines(lines, spacing)
  const strokes: UnderlineStroke[] = []
  lines.forEach((line, i) => {
    for (const run of line.runs)
      if (run.underline && run.width > 0)
        strokes.push({
          x: run.x,
          width: run.width,
          y: baselines[i] + 0.12 * run.size,
          thickness: Math.max(0.5, 0.06 * run.size),
          color: run.color,
        })
  })
  return strokes
}
