/**
 * Comparing two documents page by page: which regions of two page pictures
 * differ, and which text lines were removed or added. Plain TypeScript.
 *
 * Every pixel is compared (a one-pixel line anywhere is found); a cell of
 * 8 × 8 pixels is changed as soon as one of its pixels differs.
 */

export const CELL = 8
export const TOLERANCE = 24
export const MAX_LINES = 600

export interface Picture {
  width: number
  height: number
  data: Uint8ClampedArray | Uint8Array
}

export interface Region {
  x: number
  y: number
  w: number
  h: number
}

export interface VisualResult {
  identical: boolean
  diffRatio: number
  rects: Region[]
}

export interface CellBox {
  x0: number
  y0: number
  x1: number
  y1: number
}

function differs(a: Picture, b: Picture, x: number, y: number): boolean | null {
  const inA = x < a.width && y < a.height
  const inB = x < b.width && y < b.height
  if (!inA && !inB) return null
  if (inA !== inB) return true
  const i = (y * a.width + x) * 4
  const j = (y * b.width + x) * 4
  return (
    Math.abs(a.data[i] - b.data[j]) > TOLERANCE ||
    Math.abs(a.data[i + 1] - b.data[j + 1]) > TOLERANCE ||
    Math.abs(a.data[i + 2] - b.data[j + 2]) > TOLERANCE
  )
}

/** The regions where two pictures differ, as fractions of the larger size. */
export function diffPageImages(a: Picture, b: Picture): VisualResult {
  const width = Math.max(a.width, b.width)
  const height = Math.max(a.height, b.height)
  const cols = Math.ceil(width / CELL)
  const rows = Math.ceil(height / CELL)
  const changed = new Uint8Array(cols * rows)
  let count = 0
  for (let r = 0; r < rows; r++)
    for (let c = 0; c < cols; c++) {
      let hit = false
      for (let y = r * CELL; y < Math.min(height, r * CELL + CELL) && !hit; y++)
        for (let x = c * CELL; x < Math.min(width, c * CELL + CELL); x++)
          if (differs(a, b, x, y)) {
            hit = true
            break
          }
      if (hit) {
        changed[r * cols + c] = 1
        count++
      }
    }
  const rects = groupChangedCells(changed, cols, rows).map((box) => ({
    x: (box.x0 * CELL) / width,
    y: (box.y0 * CELL) / height,
    w: ((box.x1 - box.x0 + 1) * CELL) / width,
    h: ((box.y1 - box.y0 + 1) * CELL) / height,
  }))
  return { identical: count === 0, diffRatio: cols * rows ? count / (cols * rows) : 0, rects }
}

/** Changed cells joined through their eight neighbours into bounding boxes, in order of their first cell. */
export function groupChangedCells(
  changed: ArrayLike<number>,
  cols: number,
  rows: number,
): CellBox[] {
  const taken = new Uint8Array(cols * rows)
  const boxes: CellBox[] = []
  for (let start = 0; start < cols * rows; start++) {
    if (!changed[start] || taken[start]) continue
    const box = {
      x0: start % cols,
      y0: Math.floor(start / cols),
      x1: start % cols,
      y1: Math.floor(start / cols),
    }
    const stack = [start]
    taken[start] = 1
    while (stack.length) {
      const cell = stack.pop()!
      const cx = cell % cols
      const cy = Math.floor(cell / cols)
      box.x0 = Math.min(box.x0, cx)
      box.x1 = Math.max(box.x1, cx)
      box.y0 = Math.min(box.y0, cy)
      box.y1 = Math.max(box.y1, cy)
      for (let dy = -1; dy <= 1; dy++)
        for (let dx = -1; dx <= 1; dx++) {
          const nx = cx + dx
          const ny = cy + dy
          if (nx < 0 || ny < 0 || nx >= cols || ny >= rows) continue
          const n = ny * cols + nx
          if (changed[n] && !taken[n]) {
            taken[n] = 1
            stack.push(n)
          }
        }
    }
    boxes.push(box)
  }
  return boxes
}

export interface LineChange {
  type: 'same' | 'removed' | 'added'
  text: string
}

/** A line diff (longest common subsequence) over the first 600 lines of each side. */
export function diffTextLines(left: string[], right: string[]): LineChange[] {
  const a = left.slice(0, MAX_LINES)
  const b = right.slice(0, MAX_LINES)
  const m = a.length
  const n = b.length
  const table = new Uint32Array((m + 1) * (n + 1))
  const at = (i: number, j: number) => i * (n + 1) + j
  for (let i = m - 1; i >= 0; i--)
    for (let j = n - 1; j >= 0; j--)
      table[at(i, j)] =
        a[i] === b[j]
          ? table[at(i + 1, j + 1)] + 1
          : Math.max(table[at(i + 1, j)], table[at(i, j + 1)])
  const out: LineChange[] = []
  let i = 0
  let j = 0
  while (i < m && j < n) {
    if (a[i] === b[j]) {
      out.push({ type: 'same', text: a[i] })
      i++
      j++
    } else if (table[at(i + 1, j)] >= table[at(i, j + 1)])
      out.push({ type: 'removed', text: a[i++] })
    else out.push({ type: 'added', text: b[j++] })
  }
  while (i < m) out.push({ type: 'removed', text: a[i++] })
  while (j < n) out.push({ type: 'added', text: b[j++] })
  return out
}

export interface TextItemLike {
  str?: string
  transform?: number[]
}

/** Text items joined into lines by baseline (within 2 units), top to bottom, left to right. */
export function linesOf(items: TextItemLike[]): string[] {
  const lines: Array<{ base: number; items: Array<{ x: number; text: string }> }> = []
  for (const item of items) {
    if (!item.str || !item.str.trim() || !item.transform) continue
    const base = item.transform[5]
    const x = item.transform[4]
    let line = lines.find((l) => Math.abs(l.base - base) <= 2)
    if (!line) {
      line = { base, items: [] }
      lines.push(line)
    }
    line.items.push({ x, text: item.str })
  }
  return lines
    .sort((p, q) => q.base - p.base)
    .map((l) =>
      l.items
        .sort((p, q) => p.x - q.x)
        .map((i) => i.text)
        .join(' ')
        .trim(),
    )
}
