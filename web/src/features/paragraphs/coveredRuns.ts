/**
 * The page's text runs as a paragraph is read again over earlier edits:
 * the characters under a cover (a word set again with Edit) are left out of
 * their run, which is cut there into the pieces before and after them, so
 * that the new words, read from their text box, fall between those pieces
 * and not after the whole run.
 */
import type { Box, PageFrame } from '../../viewer/pageFrame'
import type { TextItem } from '../../viewer/viewCache'
import { glyphEdges, runBox, type Measure } from '../../viewer/text/textGeometry'

/** Runs set along the page, not turned or mirrored. */
const upright = (t: readonly number[]) => t[0] > 0 && t[3] > 0 && !t[1] && !t[2]

const holds = (box: Box, x: number, y: number) =>
  x >= Math.min(box.x, box.x + box.width) &&
  x <= Math.max(box.x, box.x + box.width) &&
  y >= Math.min(box.y, box.y + box.height) &&
  y <= Math.max(box.y, box.y + box.height)

/**
 * `items` with the characters (not blanks) whose middle lies under one of `covers`
 * (boxes of the unrotated frame `frame`) taken out: a run partly covered
 * becomes the pieces of it that show, each placed where its characters are
 * (by `measure`, the page fonts' widths); a run covered whole or not at all
 * comes back as it was.
 */
export function cutUnderCovers<T extends TextItem>(
  items: readonly T[],
  frame: PageFrame,
  covers: readonly Box[],
  measure?: Measure,
): T[] {
  if (!covers.length) return [...items]
  const out: T[] = []
  for (const item of items) {
    const box = runBox(item, frame)
    const y = box.y + box.height / 2
    const touching = covers.filter(
      (c) =>
        y >= Math.min(c.y, c.y + c.height) &&
        y <= Math.max(c.y, c.y + c.height) &&
        Math.max(c.x, c.x + c.width) > box.x &&
        Math.min(c.x, c.x + c.width) < box.x + box.width,
    )
    if (!touching.length || !upright(item.transform) || item.str.length < 2) {
      out.push(item)
      continue
    }
    const edges = glyphEdges(item, frame, measure)
    const shows = [...item.str].length === item.str.length
    if (!shows) {
      out.push(item)
      continue
    }
    // A blank hides nothing: one beside a covered word stays and keeps the
    // new word apart from its neighbours.
    const hidden = Array.from(
      { length: item.str.length },
      (_, k) =>
        item.str[k].trim() !== '' &&
        touching.some((c) => holds(c, (edges[k] + edges[k + 1]) / 2, y)),
    )
    if (hidden.every(Boolean) || !hidden.some(Boolean)) {
      out.push(item)
      continue
    }
    for (let k = 0; k < item.str.length;) {
      if (hidden[k]) {
        k++
        continue
      }
      let end = k
      while (end < item.str.length && !hidden[end]) end++
      const transform = [...item.transform]
      transform[4] = edges[k] + frame.offsetX
      out.push({ ...item, str: item.str.slice(k, end), transform, width: edges[end] - edges[k] })
      k = end
    }
  }
  return out
}
