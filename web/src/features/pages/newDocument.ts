/**
 * Blank documents: the page sizes offered, the page-count entry, and the
 * document itself.
 */
import { createPdf } from '../../document/pdfLib'

export const PAGE_SIZES = [
  { key: 'letter', width: 612, height: 792 },
  { key: 'legal', width: 612, height: 1008 },
  { key: 'a4', width: 595.28, height: 841.89 },
  { key: 'a5', width: 419.53, height: 595.28 },
  { key: 'tabloid', width: 792, height: 1224 },
] as const

export type PageSizeKey = (typeof PAGE_SIZES)[number]['key']
export type Orientation = 'portrait' | 'landscape'

/** The size of a page in points, landscape swapping the sides. */
export function pageSize(key: PageSizeKey, orientation: Orientation): [number, number] {
  const size = PAGE_SIZES.find((s) => s.key === key) ?? PAGE_SIZES[0]
  return orientation === 'landscape' ? [size.height, size.width] : [size.width, size.height]
}

/** The number of pages of the entry: its whole part, at least 1 (empty or 0 count as 1), at most 100. */
export function pagesFromEntry(entry: unknown): number {
  const n = Math.trunc(Number(entry))
  if (!Number.isFinite(n) || n < 1) return 1
  return Math.min(n, 100)
}

export async function createBlankDocument(
  size: [number, number],
  pages: number,
): Promise<Uint8Array> {
  const doc = await createPdf()
  for (let i = 0; i < pages; i++) doc.addPage(size)
  return doc.save()
}
