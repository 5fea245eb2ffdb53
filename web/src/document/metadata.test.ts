// @vitest-environment node
import { afterAll, afterEach, describe, expect, it, vi } from 'vitest'
import { extractPDFMetadata, loadPDFDocument, savePDF, updatePDFMetadata } from './index'
import { annotation } from '../testing/records'
import {
  exiftool,
  infoOf,
  pagesPdf,
  pdfinfo,
  qpdfCheck,
  qpdfEmpty,
  qpdfJson,
  qpdfUpdate,
  removeTempFolders,
} from '../testing/pdfTools'

afterAll(removeTempFolders)
afterEach(() => vi.restoreAllMocks())

const described = () =>
  pagesPdf(
    1,
    [612, 792],
    '[ /Title (Report) /Author (Ann) /Subject (Figures) /Creator (Writer) /Keywords (alpha, beta) /DOCINFO pdfmark\n',
  )

/** The file with one Info entry replaced by a text (qpdf's JSON form "u:…"). */
const withInfoEntry = (bytes: Uint8Array, key: string, value: string) =>
  qpdfUpdate(bytes, (json) => {
    const trailer = (json.qpdf[1] as Record<string, { value: Record<string, string> }>).trailer
      .value
    return { [`obj:${trailer['/Info']}`]: { value: { ...infoOf(json), [key]: value } } }
  })

describe('reading the properties', () => {
  it('reads every entry as the document has it', async () => {
    const source = described()
    const info = pdfinfo(source)
    const m = await extractPDFMetadata(source)
    expect(m).toMatchObject({
      title: 'Report',
      author: 'Ann',
      subject: 'Figures',
      creator: 'Writer',
      keywords: 'alpha, beta',
    })
    expect(m.producer).toBe(info.Producer)
    expect(new Date(m.creationDate).getTime()).toBe(new Date(info.CreationDate).getTime())
    expect(m.creationDate).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.000Z$/)
  })

  it('shows empty values for a document without Info entries', async () => {
    const m = await extractPDFMetadata(qpdfEmpty(described()))
    expect(m).toEqual({
      title: '',
      author: '',
      subject: '',
      creator: '',
      producer: '',
      creationDate: '',
      modificationDate: '',
      keywords: '',
    })
  })

  it('leaves one unreadable entry empty and reads the others', async () => {
    const bad = withInfoEntry(described(), '/CreationDate', 'u:yesterday')
    const m = await extractPDFMetadata(bad)
    expect(m).toMatchObject({ title: 'Report', author: 'Ann', creationDate: '' })
    expect(m.modificationDate).not.toBe('')
  })

  it('gives empty texts for bytes it cannot load, and says why', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(await extractPDFMetadata(new TextEncoder().encode('nope'))).toMatchObject({
      title: '',
      producer: '',
    })
    expect(warn).toHaveBeenCalledWith('Failed to extract PDF metadata:', expect.anything())
  })
})

describe('writing the properties', () => {
  it('writes only what changed, and the modification time, as pdfinfo and ExifTool see them', async () => {
    const source = described()
    const before = pdfinfo(source)
    const m = await extractPDFMetadata(source)
    const now = new Date('2027-05-06T07:08:09Z')
    const saved = await updatePDFMetadata(source, { ...m, title: 'Αναφορά', subject: '' }, now)
    qpdfCheck(saved)
    const after = pdfinfo(saved)
    expect(after.Title).toBe('Αναφορά')
    expect(after.Subject ?? '').toBe('')
    for (const key of ['Author', 'Creator', 'Producer', 'CreationDate', 'Keywords', 'PDF version'])
      expect(after[key], key).toBe(before[key])
    expect(new Date(after.ModDate).getTime()).toBe(now.getTime())
    const exif = exiftool(saved)
    expect(exif).toMatchObject({
      Title: 'Αναφορά',
      Author: 'Ann',
      Creator: 'Writer',
      Keywords: ['alpha', 'beta'],
    })
    expect(await extractPDFMetadata(saved)).toMatchObject({ title: 'Αναφορά', subject: '' })
  })

  it('writes the values of a document whose creation date did not read, and keeps that date as it was', async () => {
    const bad = withInfoEntry(described(), '/CreationDate', 'u:yesterday')
    const saved = await updatePDFMetadata(bad, {
      ...(await extractPDFMetadata(bad)),
      author: 'Bea',
    })
    expect(pdfinfo(saved).Author).toBe('Bea')
    expect(infoOf(qpdfJson(saved))['/CreationDate']).toBe('u:yesterday')
  })

  it('keeps the user keywords apart from the stored annotations, in both directions', async () => {
    const doc = await loadPDFDocument(described(), 'k.pdf')
    const records = [annotation('rectangle')]
    const withRecords = await savePDF(doc.data, doc.pages, new Map([[1, records]]))
    expect((await extractPDFMetadata(withRecords)).keywords).toBe('alpha, beta')
    expect(exiftool(withRecords)).toMatchObject({ VellumoKeywords: 'alpha, beta' })
    const edited = await updatePDFMetadata(withRecords, {
      ...(await extractPDFMetadata(withRecords)),
      keywords: 'gamma',
    })
    expect(pdfinfo(edited).Keywords.startsWith('Vellumo_Annotations:')).toBe(true)
    expect((await extractPDFMetadata(edited)).keywords).toBe('gamma')
    expect((await loadPDFDocument(edited, 'e.pdf')).pages[0].annotations.map((a) => a.id)).toEqual([
      'rectangle-1',
    ])
  })
})
