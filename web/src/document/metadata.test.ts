// @vitest-environment node
import { afterAll, afterEach, describe, expect, it, vi } from 'vitest'
import {
  extractPDFMetadata,
  loadPDFDocument,
  parsePdfDate,
  savePDF,
  updatePDFMetadata,
} from './index'
import { libreOfficeForm } from '../testing/forms'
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
  run,
  tempFolder,
} from '../testing/pdfTools'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'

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

/** Every tag ExifTool reads, the XMP's among them, by group ("XMP-dc:Title"). */
function allTags(bytes: Uint8Array): Record<string, unknown> {
  const path = join(tempFolder(), 'x.pdf')
  writeFileSync(path, bytes)
  return JSON.parse(run('exiftool', ['-j', '-a', '-G1', '-charset', 'utf8', path]))[0]
}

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
      custom: [],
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

  it('clearing every property clears it in the XMP too, producer and custom entries included', async () => {
    const source = pagesPdf(
      1,
      [612, 792],
      '[ /Title (Report Omega) /Author (Ann Omega) /Subject (Figures Omega) /Creator (Writer Omega)' +
        ' /Keywords (alpha, omega) /Client (Omega Holdings) /DOCINFO pdfmark\n',
    )
    // Ghostscript repeats the entries in the XMP.
    expect(allTags(source)).toMatchObject({
      'XMP-dc:Title': 'Report Omega',
      'PDF:Client': 'Omega Holdings',
    })
    const m = await extractPDFMetadata(source)
    expect(m.custom).toEqual([{ key: 'Client', value: 'Omega Holdings' }])
    const cleared = { title: '', author: '', subject: '', creator: '', producer: '', keywords: '' }
    const saved = await updatePDFMetadata(source, {
      ...m,
      ...cleared,
      custom: [{ key: 'Client', value: '' }],
    })
    qpdfCheck(saved)
    expect(JSON.stringify(allTags(saved))).not.toMatch(/Omega|Ghostscript|GPL/)
    expect(Object.keys(infoOf(qpdfJson(saved))).sort()).toEqual(['/CreationDate', '/ModDate'])
    // The XMP is still there, following the entries: a new title is in both.
    const retitled = await updatePDFMetadata(saved, {
      ...(await extractPDFMetadata(saved)),
      title: 'Ζ',
    })
    expect(allTags(retitled)).toMatchObject({ 'XMP-dc:Title': 'Ζ', 'PDF:Title': 'Ζ' })
    expect(pdfinfo(retitled).Title).toBe('Ζ')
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
    expect(exiftool(withRecords)).toMatchObject({ Keywords: ['alpha', 'beta'] })
    const edited = await updatePDFMetadata(withRecords, {
      ...(await extractPDFMetadata(withRecords)),
      keywords: 'gamma',
    })
    expect(pdfinfo(edited).Keywords).toBe('gamma')
    expect((await extractPDFMetadata(edited)).keywords).toBe('gamma')
    expect((await loadPDFDocument(edited, 'e.pdf')).pages[0].annotations.map((a) => a.id)).toEqual([
      'rectangle-1',
    ])
  })
})

describe('dates as writers put them', () => {
  it.each([
    ['LibreOffice, Z and an apostrophe', "D:20261218024143Z'", '2026-12-18T02:41:43.000Z'],
    ['Z alone', 'D:20261218024143Z', '2026-12-18T02:41:43.000Z'],
    ['Z with a zero offset', "D:20261218024143Z00'00'", '2026-12-18T02:41:43.000Z'],
    ['offset with apostrophes', "D:20261218024143+01'00'", '2026-12-18T01:41:43.000Z'],
    ['offset without the last apostrophe', "D:20261218024143+01'00", '2026-12-18T01:41:43.000Z'],
    ['offset without apostrophes', 'D:20261218024143-0500', '2026-12-18T07:41:43.000Z'],
    ['offset without minutes', "D:20261218024143+05'", '2026-12-17T21:41:43.000Z'],
    ['offset hours alone', 'D:20261218024143-03', '2026-12-18T05:41:43.000Z'],
    ['half-hour offset', "D:20261218024143+05'30'", '2026-12-17T21:11:43.000Z'],
    ['no offset', 'D:20261218024143', '2026-12-18T02:41:43.000Z'],
    ['no D:', "20261218024143+00'00'", '2026-12-18T02:41:43.000Z'],
    ['minutes only', 'D:202612180241', '2026-12-18T02:41:00.000Z'],
    ['day only', 'D:20261218', '2026-12-18T00:00:00.000Z'],
    ['year only', 'D:2026', '2026-01-01T00:00:00.000Z'],
    ['trailing space', 'D:20261218024143Z ', '2026-12-18T02:41:43.000Z'],
  ])('reads %s (%s)', (_, text, iso) => {
    expect(parsePdfDate(text)?.toISOString()).toBe(iso)
  })

  it.each([
    ['a word', 'yesterday'],
    ['month 13', 'D:20261318'],
    ['hour 24', 'D:2026121824'],
    ['an offset of 25 hours', "D:20261218024143+25'00'"],
    ['text after the offset', "D:20261218024143+01'00'x"],
    ['nothing', ''],
  ])('refuses %s', (_, text) => {
    expect(parsePdfDate(text)).toBeUndefined()
  })

  it('shows the creation date of a file LibreOffice wrote', async () => {
    const m = await extractPDFMetadata(libreOfficeForm())
    expect(m.producer).toMatch(/^LibreOffice/)
    expect(Date.now() - Date.parse(m.creationDate)).toBeLessThan(10 * 60_000)
  })
})
