/**
 * What a save leaves of shapes no producer makes on purpose: references to
 * objects the file lacks, and names with lower-case hex escapes. Files are
 * written object by object, with their own cross-reference table.
 */
import { afterAll, describe, expect, it } from 'vitest'
import { loadPDFDocument, savePDF } from './index'
import { loadPdfDocument } from './pdfLoader'
import { PDFArray, PDFDict, PDFName, PDFRef } from './pdfLib'
import { annotation } from '../testing/records'
import { qpdfCheck, qpdfJson, qpdfObject, removeTempFolders } from '../testing/pdfTools'

afterAll(removeTempFolders)

/** A classic PDF of the objects (numbered from 1), its table and trailer written out. */
function objectsPdf(objects: string[], trailer = '/Root 1 0 R'): Uint8Array {
  let body = '%PDF-1.7\n'
  const offsets: number[] = []
  objects.forEach((o, i) => {
    offsets.push(body.length)
    body += `${i + 1} 0 obj\n${o}\nendobj\n`
  })
  const xref = body.length
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`
  for (const at of offsets) body += `${String(at).padStart(10, '0')} 00000 n \n`
  body += `trailer\n<< /Size ${objects.length + 1} ${trailer} >>\nstartxref\n${xref}\n%%EOF\n`
  return new Uint8Array(Buffer.from(body, 'latin1'))
}

const stream = (dict: string, data: string) =>
  `<< ${dict} /Length ${data.length} >>\nstream\n${data}\nendstream`

describe('a save', () => {
  it('numbers new objects past every number the file names, so that dangling references stay dangling', async () => {
    // Three popups whose parents (59, 60, 61) the file lacks.
    const popup = (n: number) =>
      `<< /Type /Annot /Subtype /Popup /Rect [300 ${600 - n} 400 ${650 - n}] /Parent ${n} 0 R >>`
    const source = objectsPdf([
      '<< /Type /Catalog /Pages 2 0 R >>',
      '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
      '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>',
      popup(59),
      popup(60),
      popup(61),
    ])
    const doc = await loadPDFDocument(source, 'd.pdf')
    doc.pages[0].annotations.push(annotation('rectangle', { id: 'r' }))
    const saved = await savePDF(doc.data, doc.pages, new Map([[1, doc.pages[0].annotations]]))
    qpdfCheck(saved)
    // Read as written (qpdf would show a dangling reference as nothing).
    const written = await loadPdfDocument(saved)
    const annots = written.getPage(0).node.lookup(PDFName.of('Annots'), PDFArray)
    const dicts = annots
      .asArray()
      .map((ref) => [ref as PDFRef, written.context.lookup(ref) as PDFDict] as const)
    const parents = dicts
      .filter(([, d]) => d.get(PDFName.of('Subtype'))?.toString() === '/Popup')
      .map(([, d]) => d.get(PDFName.of('Parent')) as PDFRef)
    expect(parents.map((p) => p.objectNumber)).toEqual([59, 60, 61])
    for (const p of parents) expect(written.context.lookup(p)).toBeUndefined()
    // The rectangle and everything it brought are written past them.
    const [ref] = dicts.find(([, d]) => d.get(PDFName.of('NM')) !== undefined)!
    expect(ref.objectNumber).toBeGreaterThan(61)
  })

  it('writes a name with a lower-case hex escape as it was read', async () => {
    const source = objectsPdf([
      '<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(notes.txt) 4 0 R] >> >> >>',
      '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
      '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>',
      '<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 5 0 R >> >>',
      stream('/Type /EmbeddedFile /Subtype /text#2fplain', 'plain words'),
    ])
    const doc = await loadPDFDocument(source, 'n.pdf')
    doc.pages[0].annotations.push(annotation('rectangle', { id: 'r' }))
    const saved = await savePDF(doc.data, doc.pages, new Map([[1, doc.pages[0].annotations]]))
    qpdfCheck(saved)
    const json = qpdfJson(saved)
    const file = Object.values(json.attachments).find((a) => a.preferredname === 'notes.txt')!
    const spec = qpdfObject(json, file.filespec) as Record<string, Record<string, string>>
    expect(qpdfObject(json, spec['/EF']['/F'])['/Subtype']).toBe('/text/plain')
    expect(Buffer.from(saved).toString('latin1')).not.toContain('#232f')
  })
})
