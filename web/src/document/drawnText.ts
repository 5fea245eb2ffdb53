/**
 * One line of text drawn into a page's content in the fonts that hold it:
 * the font chosen for the text, and the fallback font for what that one
 * lacks (Chinese, Japanese, Korean), piece after piece along one baseline.
 * Drawn in the chosen font alone, those characters would show as empty boxes.
 */
import { degrees } from './pdfLib'
import type { Color, PDFFont, PDFPage } from 'pdf-lib'
import { missingCharacters, normaliseDrawnText, textSegments } from './fonts'

export interface DrawnLine {
  /** Start of the baseline, in the page's user space. */
  x: number
  y: number
  size: number
  /** A font from `embedFontsForRuns` or `embedFieldFont` for this text. */
  font: PDFFont
  color?: Color
  /** Degrees, counter-clockwise, by which the baseline is turned. */
  rotate?: number
}

/** Draws `text` as one line; characters no font holds are drawn as U+FFFD and counted on the console. */
export function drawTextInFonts(page: PDFPage, text: string, line: DrawnLine): void {
  const drawn = normaliseDrawnText(text)
  const missing = missingCharacters(line.font, drawn)
  if (missing.length)
    console.warn(`${missing.length} character(s) no embedded font holds are drawn as \uFFFD`)
  const angle = ((line.rotate ?? 0) * Math.PI) / 180
  const [dx, dy] = [Math.cos(angle), Math.sin(angle)]
  let run = 0
  for (const seg of textSegments(line.font, drawn)) {
    page.drawText(seg.text, {
      x: line.x + dx * run,
      y: line.y + dy * run,
      size: line.size,
      font: seg.font,
      color: line.color,
      rotate: degrees(line.rotate ?? 0),
    })
    run += seg.font.widthOfTextAtSize(seg.text, line.size)
  }
}
