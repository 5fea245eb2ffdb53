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

export interface ShownLine {
  text: string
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
 */
export function shownTextLines(
  a: AnnotationRecord,
  zoom: number,
  measure: Measure = fontMeasure,
): ShownLine[] | null {
  if (a.type !== 'text' || !inBoxStyle(a)) return null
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
