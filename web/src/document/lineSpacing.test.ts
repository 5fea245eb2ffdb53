/**
 * A text box's own line spacing: the saved file sets its lines that far
 * apart (poppler's word boxes read back), a box without one keeps the usual
 * advance, and a stored record keeps a sound spacing and drops a wrong one
 * (an older record, which has none, reads as before).
 */
import { afterAll, describe, expect, it } from 'vitest'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { loadPDFDocument, savePDF } from './index'
import { LINE_ADVANCE, lineSpacingOf, textBoxHeight } from './textLayout'
import { validateStoredAnnotation } from './storedAnnotations'
import { annotation } from '../testing/records'
import { pagesPdf, removeTempFolders, run, tempFolder } from '../testing/pdfTools'

afterAll(removeTempFolders)

/** The tops of the words poppler finds on the saved page, one per line, top first. */
async function lineTops(lineSpacing: number | undefined): Promise<number[]> {
  const doc = await loadPDFDocument(pagesPdf(1), 'm.pdf')
  const size = 12
  doc.pages[0].annotations.push(
    annotation('text', {
      id: 't',
      x: 72,
      y: 100,
      width: 300,
      height: textBoxHeight(3, size, lineSpacingOf({ lineSpacing })),
      color: '#000000',
      fontSize: size,
      fontFamily: 'Helvetica',
      content: 'Alpha\nBravo\nCharlie',
      ...(lineSpacing === undefined ? {} : { lineSpacing }),
    }),
  )
  const bytes = await savePDF(doc.data, doc.pages, new Map([[1, doc.pages[0].annotations]]))
  const file = join(tempFolder(), 's.pdf')
  writeFileSync(file, bytes)
  const html = run('pdftotext', ['-bbox', file, '-'])
  return [...html.matchAll(/yMin="([\d.]+)"[^>]*>(Alpha|Bravo|Charlie)</g)].map((m) => Number(m[1]))
}

describe("a text box's line spacing", () => {
  it.each([
    ['its own, wider', 2],
    ['its own, tighter', 1.05],
    ['none (an older box)', undefined],
  ])('is what the saved file sets: %s', async (_, spacing) => {
    const tops = await lineTops(spacing)
    expect(tops).toHaveLength(3)
    const want = (spacing ?? LINE_ADVANCE) * 12
    expect(Math.abs(tops[1] - tops[0] - want)).toBeLessThan(0.05)
    expect(Math.abs(tops[2] - tops[1] - want)).toBeLessThan(0.05)
  })

  it('is kept by a stored record when sound, and dropped when not', () => {
    const stored = (extra: Record<string, unknown>) =>
      validateStoredAnnotation(
        { id: 'a', type: 'text', x: 1, y: 1, width: 10, height: 10, ...extra },
        1,
      )
    expect(stored({ lineSpacing: 1.6 })?.lineSpacing).toBe(1.6)
    for (const wrong of [0, -1, 40, 'wide', null])
      expect(stored({ lineSpacing: wrong })).not.toHaveProperty('lineSpacing')
    const old = stored({})!
    expect(old).not.toHaveProperty('lineSpacing')
    expect(lineSpacingOf(old)).toBe(LINE_ADVANCE)
  })
})
