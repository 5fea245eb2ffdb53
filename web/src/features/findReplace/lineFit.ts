/**
 * A replaced line kept to its place: a longer text first takes a slightly
 * smaller size (down to LEAST_SCALE of the line's) so that it ends where the
 * old line ended; when that is not enough it keeps its size and wraps within
 * its column (the room up to the next words on its right, or the right edge
 * of the text block it stands in), never past the page or over another
 * column's words, and says how many lines it grew.
 */
import { TEXT_BOX_PADDING, textBoxHeight, wrapWords } from '../../document/textLayout'
import type { AnnotationRecord } from '../../document/records'
import type { PageRuns, ViewRect } from '../text/pageText'

/** The smallest share of its size a replaced line is set at to keep within its width. */
export const LEAST_SCALE = 0.88
/** The room a measured line is given beyond its width (the viewer's own). */
const WIDTH_SLACK = 1.02

export type Measure = (
  family: string,
  size: number,
  bold: boolean,
  italic: boolean,
) => (text: string) => number

/**
 * The right edge (page view x) of the column a line stands in: the left of
 * the nearest words to its right on its band (it and the three lines below),
 * less half an em, or else the right edge of the text it stands over (the
 * runs it shares some width with), and never less than the line's own right
 * edge. The runs in `members` make up the line.
 */
export function columnRight(
  page: PageRuns,
  members: ReadonlySet<number>,
  line: ViewRect,
  size: number,
): number {
  const end = line.x + line.width
  let next = page.view[2] - page.view[0]
  let widest = end
  page.runs.forEach((run, i) => {
    const r = run.rect
    if (members.has(i) || !r || (run.turn ?? 0) !== 0 || !run.str.trim()) return
    const band = r.y < line.y + 4 * line.height && r.y + r.height > line.y
    if (r.x >= end - 0.5 * size) {
      if (band) next = Math.min(next, r.x - 0.5 * size)
    } else if (r.x + r.width > line.x) widest = Math.max(widest, r.x + r.width)
  })
  return Math.max(end, Math.min(next, widest))
}

export interface LineToFit {
  /** The old line's rectangle, page view space. */
  rect: ViewRect
  original: string
  replaced: string
  /** The right edge of its column (`columnRight`); the page's when not known. */
  columnRight?: number
}

/**
 * The text box set over a replaced line, kept within the line's width by a
 * smaller size or wrapped within its column, and the lines it grew by. A box
 * set along the page's side (`turn`) comes back as it is.
 */
export function fitReplacedLine(
  box: AnnotationRecord,
  line: LineToFit,
  pageWidth: number,
  measure: Measure,
): { box: AnnotationRecord; grew: number } {
  if ((box.turn ?? 0) % 360 || box.type !== 'text') return { box, grew: 0 }
  const text = box.content ?? ''
  const size = box.fontSize
  const m = measure(
    box.fontFamily || 'Helvetica',
    size,
    box.fontWeight === 'bold',
    box.fontStyle === 'italic',
  )
  const old = m(line.original)
  const drawn = m(text)
  if (!(old > 0) || !(drawn > 0) || text.includes('\n')) return { box, grew: 0 }
  // Drawn in the page's own font the new line is as much longer as the text
  // is; in another font, as long as that font measures it.
  const need = box.pageFont ? (line.rect.width * drawn) / old : drawn
  const room = line.rect.width
  const left = Math.min(box.x, box.x + box.width)
  const right = Math.min(line.columnRight ?? pageWidth, pageWidth)
  const scale = room / need
  if (scale >= 1) {
    // It fits; only a box grown past its column comes back to it.
    const width = Math.max(room + 2 * TEXT_BOX_PADDING, Math.min(Math.abs(box.width), right - left))
    return { box: width < Math.abs(box.width) ? { ...box, width } : box, grew: 0 }
  }
  if (scale * WIDTH_SLACK >= LEAST_SCALE) {
    const smaller = Math.max(
      Math.floor((size * scale * 10) / WIDTH_SLACK) / 10,
      Math.ceil(size * LEAST_SCALE * 10) / 10,
    )
    const top = Math.min(box.y, box.y + box.height)
    return {
      box: {
        ...box,
        fontSize: smaller,
        // The baseline stays where it was.
        y: top + (size - smaller),
        width: room + 2 * TEXT_BOX_PADDING,
        height: textBoxHeight(1, smaller),
      },
      grew: 0,
    }
  }
  const width = Math.max(room, Math.min(need * WIDTH_SLACK, right - left - 2 * TEXT_BOX_PADDING))
  const widthOf = (t: string) => ((m(t) * need) / drawn) * WIDTH_SLACK
  const lines = wrapWords(text, width, widthOf).length
  return {
    box: {
      ...box,
      width: width + 2 * TEXT_BOX_PADDING,
      height: Math.max(Math.abs(box.height), textBoxHeight(lines, size)),
    },
    grew: lines - 1,
  }
}
