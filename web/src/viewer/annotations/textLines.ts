/**
 * The lines of a plain text box as the viewer draws them: broken where the
 * saved file breaks them (the same word wrap over the font's own advances)
 * and each stretched to its width in the file, because the browser rounds a
 * font's advances to whole pixels and a line drawn at one zoom comes out
 * several percent longer or shorter than at another (so it would wrap or
 * be cut where the file does neither).
 */
import type { AnnotationRecord } from '../../document/records'
import {
  DEFAULT_FONT_SIZE,
  TEXT_BOX_PADDING,
  fontMeasure,
  wrapWords,
} from '../../document/textLayout'
import { normaliseDrawnText } from '../../document/fonts'
import { roundToQuarterTurn } from '../pageFrame'
import type { PageFontText } from './pageFontFaces'

export interface ShownLine {
  /** What is drawn: the line, or the page font's characters for it. */
  text: string
  /** The line's own text, when `text` is in a page font's characters. */
  plain?: string
  /** The horizontal stretch that brings the line as drawn to its width in the file. */
  scale: number
}

type Measure = typeof fontMeasure

/** Whether each styled run of a text box is in the box's own style (what the editor writes back). */
function inBoxStyle(a: AnnotationRecord): boolean {
  const bold = a.fontWeight === 'bold'
  const italic = a.fontStyle === 'italic'
  return (a.richContent ?? []).every(
    (r) =>
      (r.color === undefined || r.color.toLowerCase() === (a.color ?? '').toLowerCase()) &&
      (r.fontSize === undefined || r.fontSize === a.fontSize) &&
      (r.fontFamily === undefined || r.fontFamily === a.fontFamily) &&
      (r.bold === undefined || r.bold === bold) &&
      (r.italic === undefined || r.italic === italic) &&
      !r.underline,
  )
}

/**
 * The lines of a text box in one style (its styled runs, if any, all in the
 * box's own), at `zoom` pixels a page unit; null for one of several styles.
 * With `pageFont` (the page's own font, which holds every character) the
 * lines break by its advances and are given as its font characters.
 */
export function shownTextLines(
  a: AnnotationRecord,
  zoom: number,
  measure: Measure = fontMeasure,
  pageFont?: PageFontText | null,
): ShownLine[] | null {
  if (a.type !== 'text' || !inBoxStyle(a)) return null
  if (pageFont) return pageFontLines(a, zoom, measure, pageFont)
  const size = a.fontSize || DEFAULT_FONT_SIZE
  const family = a.fontFamily || 'Arial'
  const bold = a.fontWeight === 'bold'
  const italic = a.fontStyle === 'italic'
  const across = roundToQuarterTurn(a.turn ?? 0) % 180 ? Math.abs(a.height) : Math.abs(a.width)
  const own = measure(family, size, bold, italic)
  const z = zoom > 0 ? zoom : 1
  const drawn = measure(family, size * z, bold, italic, size * z)
  const text = normaliseDrawnText(
    a.richContent?.length ? a.richContent.map((r) => r.text).join('') : (a.content ?? ''),
  )
  return wrapWords(text, Math.max(across - 2 * TEXT_BOX_PADDING, 10), own).map((line) => {
    const width = drawn(line)
    const scale = width > 0 ? (own(line) * z) / width : 1
    return { text: line, scale: Math.min(1.25, Math.max(0.8, scale)) }
  })
}

function pageFontLines(
  a: AnnotationRecord,
  zoom: number,
  measure: Measure,
  pageFont: PageFontText,
): ShownLine[] {
  const size = a.fontSize || DEFAULT_FONT_SIZE
  const across = roundToQuarterTurn(a.turn ?? 0) % 180 ? Math.abs(a.height) : Math.abs(a.width)
  const own = (t: string) => pageFont.widthOf(t, size)
  const z = zoom > 0 ? zoom : 1
  const drawn = measure(pageFont.family, size * z, false, false, size * z)
  const text = normaliseDrawnText(
    a.richContent?.length ? a.richContent.map((r) => r.text).join('') : (a.content ?? ''),
  )
  return wrapWords(text, Math.max(across - 2 * TEXT_BOX_PADDING, 10), own).map((line) => {
    const shown = pageFont.map(line)
    const width = drawn(shown)
    const scale = width > 0 ? (own(line) * z) / width : 1
    return { text: shown, plain: line, scale: Math.min(1.25, Math.max(0.8, scale)) }
  })
}
