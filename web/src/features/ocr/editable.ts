/**
 * Recognised pages as editable text: paragraphs standing close together are
 * grouped, and each group becomes a white cover rectangle over the scanned
 * text and a text box holding it. The boxes are found in the frame of the
 * page as shown and put into the frame the records are kept in (the page
 * unturned), so that a page shown turned gets its boxes where its text is.
 */
import type { AnnotationRecord } from '../../document/records'
import type { OcrBox, OcrPageResult, OcrParagraph } from './ocrService'

export interface OcrPageSize {
  pageNumber: number
  /** Size in points as shown (the page's rotation applied). */
  width: number
  height: number
  /** The page's rotation, clockwise (0 when missing). */
  rotation?: number
}

/**
 * The pages a typed selection names ("1-3, 5, 7-10"): ranges and single
 * numbers within 1..pageCount, ascending, without repeats.
 */
export function parseOcrPageSelection(text: string, pageCount: number): number[] {
  const taken = new Set<number>()
  const whole = (s: string) => {
    const m = /^\d+/.exec(s.trim())
    return m ? Number(m[0]) : NaN
  }
  for (const raw of text.split(',')) {
    const part = raw.trim()
    if (!part) continue
    if (part.includes('-')) {
      const [a, b] = part.split('-').map(whole)
      if (Number.isFinite(a) && Number.isFinite(b) && a <= b)
        for (let n = Math.max(1, a); n <= Math.min(b, pageCount); n++) taken.add(n)
      continue
    }
    const n = whole(part)
    if (n >= 1 && n <= pageCount) taken.add(n)
  }
  return [...taken].sort((a, b) => a - b)
}

export interface OcrGroup {
  text: string
  bbox: OcrBox
  lineCount: number
}

/** Groups paragraphs whose gap is below `threshold` and that overlap horizontally (50 px of tolerance). */
export function mergeOcrParagraphs(paragraphs: OcrParagraph[], threshold: number): OcrGroup[] {
  const items = paragraphs
    .map((p) => ({
      text: p.lines.length ? p.lines.map((l) => l.text).join('\n') : p.text,
      bbox: p.bbox,
      lineCount: Math.max(1, p.lines.length),
    }))
    .filter((p) => p.text.trim() !== '')
    .map((p, i) => ({ ...p, i }))
    .sort((a, b) => a.bbox.y0 - b.bbox.y0 || a.i - b.i)
  const groups: OcrGroup[] = []
  let group: OcrGroup | null = null
  for (const p of items) {
    if (group) {
      const gap = p.bbox.y0 - group.bbox.y1
      const overlaps = p.bbox.x0 < group.bbox.x1 + 50 && p.bbox.x1 > group.bbox.x0 - 50
      if (gap < threshold && overlaps) {
        group.text += '\n' + p.text
        group.bbox.x0 = Math.min(group.bbox.x0, p.bbox.x0)
        group.bbox.x1 = Math.max(group.bbox.x1, p.bbox.x1)
        group.bbox.y1 = Math.max(group.bbox.y1, p.bbox.y1)
        group.lineCount += p.lineCount
        continue
      }
      groups.push(group)
    }
    group = { text: p.text, bbox: { ...p.bbox }, lineCount: p.lineCount }
  }
  if (group) groups.push(group)
  return groups
}

export function newOcrAnnotationId(): string {
  return `ocr-${Date.now()}-${Math.random().toString(36).slice(2, 9)}`
}

/**
 * A box of the page as shown (x, y, w, h from its top-left corner) in the
 * frame of the unturned page; `width` and `height` are the shown size.
 */
export function shownBoxToRecord(
  box: { x: number; y: number; width: number; height: number },
  size: OcrPageSize,
): { x: number; y: number; width: number; height: number } {
  const r = (((size.rotation ?? 0) % 360) + 360) % 360
  const turned = r === 90 || r === 270
  const W0 = turned ? size.height : size.width
  const H0 = turned ? size.width : size.height
  const { x, y, width: w, height: h } = box
  switch (r) {
    case 90:
      return { x: y, y: H0 - x - w, width: h, height: w }
    case 180:
      return { x: W0 - x - w, y: H0 - y - h, width: w, height: h }
    case 270:
      return { x: W0 - y - h, y: x, width: h, height: w }
    default:
      return { ...box }
  }
}

/** The cover rectangles and text boxes of one recognised page. */
export function ocrPageToAnnotations(result: OcrPageResult, size: OcrPageSize): AnnotationRecord[] {
  const sx = size.width / result.canvasWidth
  const sy = size.height / result.canvasHeight
  const lines = result.paragraphs.flatMap((p) => p.lines)
  const average = lines.length
    ? lines.reduce((s, l) => s + (l.bbox.y1 - l.bbox.y0), 0) / lines.length
    : 30
  const now = new Date().toISOString()
  const rotation = (((size.rotation ?? 0) % 360) + 360) % 360
  const out: AnnotationRecord[] = []
  for (const g of mergeOcrParagraphs(result.paragraphs, 1.5 * average)) {
    const d = g.bbox.x0 * sx
    const f = g.bbox.y0 * sy
    const w = (g.bbox.x1 - g.bbox.x0) * sx
    const h = (g.bbox.y1 - g.bbox.y0) * sy
    const cx = Math.max(0, d - 10)
    const cy = Math.max(0, f - 6)
    const cover = shownBoxToRecord(
      {
        x: cx,
        y: cy,
        width: Math.min(size.width - cx, w + 20),
        height: Math.min(size.height - cy, h + 12),
      },
      size,
    )
    const text = shownBoxToRecord({ x: d, y: f, width: w, height: h }, size)
    const base = { pageNumber: result.pageNumber, opacity: 1, createdAt: now, updatedAt: now }
    out.push({
      ...base,
      ...cover,
      id: newOcrAnnotationId(),
      type: 'rectangle',
      color: '#FFFFFF',
      fillStyle: 'solid',
      locked: true,
    } as AnnotationRecord)
    out.push({
      ...base,
      ...text,
      id: newOcrAnnotationId(),
      type: 'text',
      color: '#000000',
      content: g.text,
      fontSize: Math.max(8, Math.min(24, (0.75 * h) / g.lineCount)),
      fontFamily: 'Helvetica',
      ...(rotation ? { turn: rotation } : {}),
    } as AnnotationRecord)
  }
  return out
}

/** The annotations of all results, in result order; pages without a size are passed over. */
export function ocrResultsToAnnotations(
  results: OcrPageResult[],
  sizes: Map<number, OcrPageSize>,
): AnnotationRecord[] {
  const out: AnnotationRecord[] = []
  for (const r of results) {
    const size = sizes.get(r.pageNumber)
    if (!size) {
      console.warn(`No page dimensions found for page ${r.pageNumber}`)
      continue
    }
    out.push(...ocrPageToAnnotations(r, size))
  }
  return out
}
