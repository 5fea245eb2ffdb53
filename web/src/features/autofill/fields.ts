/**
 * The fillable text fields of a document with the text printed beside them,
 * read with pdf.js. Pages without such fields are not searched for text.
 */
import { closePdfJs, openPdfJs } from '../../pdfjs'
import type { AutofillField } from './autofill'

interface Item {
  text: string
  x: number
  y: number
  right: number
}

/** The label of a field box (PDF units, y upward): the text on its left, else just above it. */
export function findLabel(
  items: Item[],
  left: number,
  bottom: number,
  top: number,
): string | undefined {
  const leftSide = items.filter(
    (i) => i.y >= bottom - 3 && i.y <= top + 3 && i.right <= left + 3 && left - i.right < 220,
  )
  if (leftSide.length) {
    leftSide.sort((a, b) => b.right - a.right)
    const nearest = leftSide[0]
    const run = [nearest]
    for (const item of leftSide.slice(1)) {
      const last = run[run.length - 1]
      if (last.x - item.right < 15 && Math.abs(item.y - nearest.y) < 3) run.push(item)
    }
    return run
      .sort((a, b) => a.x - b.x)
      .map((i) => i.text)
      .join(' ')
      .trim()
  }
  const above = items.filter((i) => i.y > top - 2 && i.y < top + 18 && Math.abs(i.x - left) < 30)
  if (!above.length) return undefined
  const base = Math.min(...above.map((i) => i.y))
  return above
    .filter((i) => Math.abs(i.y - base) <= 3)
    .sort((a, b) => a.x - b.x)
    .map((i) => i.text)
    .join(' ')
}

export async function listFillableTextFields(bytes: Uint8Array): Promise<AutofillField[]> {
  const doc = await openPdfJs(bytes)
  try {
    const out: AutofillField[] = []
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n)
      const widgets = (await page.getAnnotations()).filter(
        (a: Record<string, unknown>) => a.fieldType === 'Tx' && !a.readOnly && a.fieldName,
      )
      if (!widgets.length) continue
      const content = await page.getTextContent()
      const items: Item[] = []
      for (const it of content.items as Array<{
        str?: string
        transform?: number[]
        width?: number
      }>) {
        if (!it.str?.trim() || !it.transform) continue
        const x = it.transform[4]
        items.push({ text: it.str.trim(), x, y: it.transform[5], right: x + (it.width ?? 0) })
      }
      for (const w of widgets) {
        const [x1, y1, x2, y2] = w.rect as number[]
        const tooltip =
          typeof w.alternativeText === 'string' && w.alternativeText.trim()
            ? w.alternativeText
            : undefined
        const maxLength = typeof w.maxLen === 'number' && w.maxLen > 0 ? w.maxLen : undefined
        out.push({
          name: String(w.fieldName),
          ...(tooltip ? { tooltip } : {}),
          label: findLabel(items, Math.min(x1, x2), Math.min(y1, y2), Math.max(y1, y2)),
          pageIndex: n - 1,
          ...(maxLength ? { maxLength } : {}),
          value: typeof w.fieldValue === 'string' ? w.fieldValue : '',
        })
      }
    }
    return out
  } finally {
    await closePdfJs(doc)
  }
}
