// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { deflateSync } from 'node:zlib'
import UPNG from '@pdf-lib/upng'
import { loadPDFDocument, pageTurnsOnly, savePDF } from './index'
import { keepOutlineAsRead } from './outlineAsRead'
import { renameItem, toggleItem } from '../features/sidebar/outline'
import { available as backEndBuilt, invokeForJson } from '../features/backEnd'
import type { AnnotationRecord, DocumentRecord, FormFieldRecord } from './records'
import { annotation, formField } from '../testing/records'
import { libreOfficeForm, taxForm } from '../testing/forms'
import {
  catalogOf,
  ghostscriptPdf,
  infoOf,
  pdfinfo,
  inkShare,
  magickPicture,
  mutoolDraw,
  objectGraph,
  pageAnnotations,
  pagesPdf,
  pdftoppm,
  pdfinfoPages,
  qpdfCheck,
  qpdfEmpty,
  qpdfJson,
  qpdfObject,
  qpdfRotate,
  qpdfText,
  qpdfUpdate,
  removeTempFolders,
  run,
  tempFolder,
  type Raster,
} from '../testing/pdfTools'

afterAll(removeTempFolders)

const dataUrl = (bytes: Uint8Array, type: string) =>
  `data:${type};base64,${Buffer.from(bytes).toString('base64')}`

/** One record of every kind the program writes, each in its own band of the page. */
function everyType(): AnnotationRecord[] {
  const png = magickPicture('xc:#2040a0', 40, 20, 'png')
  const jpeg = magickPicture('xc:#802020', 40, 20, 'jpg')
  const measure = {
    kind: 'distance' as const,
    scale: { paper: 1, paperUnit: 'mm' as const, real: 0.1, realUnit: 'm' as const },
  }
  const row = (i: number) => 30 + i * 46
  return [
    annotation('text', {
      id: 't',
      y: row(0),
      width: 220,
      height: 36,
      content: 'Text box words',
      color: '#000000',
      turn: 0,
    }),
    annotation('highlight', { id: 'h', y: row(1), height: 16, color: '#0000cc', opacity: 0.8 }),
    annotation('underline', { id: 'u', y: row(2), height: 16, color: '#000000' }),
    annotation('strikethrough', { id: 's', y: row(3), height: 16, color: '#000000' }),
    annotation('rectangle', { id: 'r', y: row(4), color: '#000000' }),
    annotation('circle', { id: 'c', y: row(5), color: '#000000', fillStyle: 'solid' }),
    annotation('arrow', {
      id: 'a',
      x: 192,
      y: row(6) + 30,
      width: -120,
      height: -30,
      color: '#000000',
    }),
    annotation('freehand', {
      id: 'f',
      y: row(7),
      width: 0,
      height: 0,
      color: '#000000',
      points: [
        { x: 72, y: row(7) },
        { x: 132, y: row(7) + 25 },
        { x: 192, y: row(7) },
      ],
    }),
    annotation('image', { id: 'i', y: row(8), imageData: dataUrl(png, 'image/png') }),
    annotation('signature', { id: 'g', y: row(9), imageData: dataUrl(png, 'image/png') }),
    annotation('stamp', {
      id: 'p',
      y: row(10),
      imageData: dataUrl(jpeg, 'image/jpeg'),
      content: 'APPROVED',
    }),
    annotation('comment', {
      id: 'n',
      y: row(11),
      width: 24,
      height: 24,
      comment: 'A pinned note',
      author: 'Ann',
    }),
    annotation('comment', {
      id: 'm',
      y: row(12),
      height: 16,
      content: 'marked words',
      comment: 'About these words',
      color: '#0000cc',
    }),
    annotation('redaction', { id: 'x', x: 400, y: row(0), color: '#000000' }),
    annotation('link', {
      id: 'l',
      y: row(13),
      height: 16,
      linkUrl: 'https://example.org/',
      color: '#000000',
    }),
    annotation('measure', {
      id: 'd',
      y: row(14),
      width: 0,
      height: 0,
      color: '#000000',
      measure,
      content: '2.54 m',
      points: [
        { x: 72, y: row(14) + 8 },
        { x: 144, y: row(14) + 8 },
      ],
    }),
    annotation('formfield', {
      id: 'ff',
      x: 300,
      y: row(1),
      fieldType: 'text',
      fieldName: 'Name',
      fieldValue: 'Ann',
    }),
  ]
}

/** The RGBA pixels of a PNG data URL. */
function pixels(url: string): number[] {
  const bytes = new Uint8Array(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'))
  const png = UPNG.decode(bytes.buffer)
  return [...new Uint8Array(UPNG.toRGBA8(png)[0])]
}

async function openWith(bytes: Uint8Array, records: AnnotationRecord[]): Promise<DocumentRecord> {
  const doc = await loadPDFDocument(bytes, 'test.pdf')
  for (const r of records) doc.pages[r.pageNumber - 1].annotations.push(r)
  return doc
}

function byPage(doc: DocumentRecord): Map<number, AnnotationRecord[]> {
  return new Map(
    doc.pages.filter((p) => p.annotations.length).map((p) => [p.pageNumber, p.annotations]),
  )
}

const save = (doc: DocumentRecord) => savePDF(doc.data, doc.pages, byPage(doc), doc.outline)

/**
 * What Ctrl+S writes of a document changed only by page turns: the back end
 * turns the pages of the bytes as read (`write_turned_pdf_file`); null when it
 * leaves the save to `savePDF`, having written nothing.
 */
function turnedByBackEnd(doc: DocumentRecord): Uint8Array | null {
  const turns = pageTurnsOnly(doc)
  if (!turns) throw new Error('the records hold more than page turns')
  const path = join(tempFolder(), 'saved.pdf')
  const written = invokeForJson('write_turned_pdf_file', { path, data: doc.data, ...turns })
  if (written !== true) {
    expect(existsSync(path)).toBe(false)
    return null
  }
  return new Uint8Array(readFileSync(path))
}

/** The two writers of a document changed only by page turns (the back end's once it is built). */
const turnWriters: Array<[string, (doc: DocumentRecord) => Promise<Uint8Array>]> = [
  ['savePDF', save],
  ...(backEndBuilt
    ? [
        ['the back end', async (doc: DocumentRecord) => turnedByBackEnd(doc)!] as [
          string,
          (doc: DocumentRecord) => Promise<Uint8Array>,
        ],
      ]
    : []),
]

/** What comparing records after a round trip ignores: the picture payload is compared apart. */
const comparable = (r: AnnotationRecord) => ({
  ...r,
  imageData: r.imageData ? 'picture' : undefined,
})

describe('saving every record type', () => {
  let records: AnnotationRecord[]
  let saved: Uint8Array
  let reopened: DocumentRecord

  let untouched: boolean

  beforeAll(async () => {
    records = everyType()
    const doc = await openWith(pagesPdf(1), records)
    const before = structuredClone({ data: doc.data, pages: doc.pages })
    saved = await save(doc)
    untouched = JSON.stringify(before) === JSON.stringify({ data: doc.data, pages: doc.pages })
    reopened = await loadPDFDocument(saved, 'saved.pdf')
  })

  it('changes neither the bytes nor the records it was given', () => {
    expect(untouched).toBe(true)
  })

  it('reads back the same records, pictures included, and qpdf finds the file clean', () => {
    qpdfCheck(saved)
    const stored = records.filter((r) => r.type !== 'formfield')
    expect(reopened.pages[0].annotations.map(comparable)).toEqual(stored.map(comparable))
    for (const r of stored.filter((r) => r.imageData)) {
      const back = reopened.pages[0].annotations.find((a) => a.id === r.id)!.imageData!
      // A signature's picture comes back from its appearance: the same pixels.
      if (r.type === 'signature') expect(pixels(back)).toEqual(pixels(r.imageData!))
      else expect(back).toBe(r.imageData)
    }
  })

  it('stores the marker, the picture files, the named annotations and the form as qpdf shows them', () => {
    const json = qpdfJson(saved)
    const keywords = qpdfText(infoOf(json)['/VellumoAnnotations'])!
    expect(keywords.startsWith('Vellumo_Annotations:{"1":[')).toBe(true)
    // A signature's picture is not a file of its own.
    expect(Object.keys(json.attachments).sort()).toEqual(['vellumo_img_i', 'vellumo_img_p'])
    const annots = pageAnnotations(json, 0)
    const named = annots.filter((a) => qpdfText(a['/NM'])?.startsWith('vellumo-'))
    expect(named.map((a) => [qpdfText(a['/NM']), a['/Subtype']])).toEqual([
      ['vellumo-t', '/FreeText'],
      ['vellumo-h', '/Highlight'],
      ['vellumo-u', '/Underline'],
      ['vellumo-s', '/StrikeOut'],
      ['vellumo-r', '/Square'],
      ['vellumo-c', '/Circle'],
      ['vellumo-a', '/Line'],
      ['vellumo-f', '/Ink'],
      ['vellumo-i', '/Stamp'],
      ['vellumo-g', '/Stamp'],
      ['vellumo-p', '/Stamp'],
      ['vellumo-n', '/Text'],
      ['vellumo-m', '/Highlight'],
      ['vellumo-l', '/Link'],
      ['vellumo-d', '/Line'],
    ])
    // A picture says what it is; a stamp says its text.
    const said = (id: string) =>
      qpdfText(named.find((a) => qpdfText(a['/NM']) === id)!['/Contents'])
    expect(['vellumo-i', 'vellumo-g', 'vellumo-p'].map(said)).toEqual([
      'Image',
      'Signature',
      'APPROVED',
    ])
    expect(json.acroform.fields.map((f) => f.fullname)).toEqual(['Name'])
    expect(catalogOf(json)['/AF']).toBeDefined()
  })

  it('adds no duplicate when a saved file is opened and saved again', async () => {
    const again = await save(reopened)
    const json = qpdfJson(again)
    const names = pageAnnotations(json, 0)
      .map((a) => qpdfText(a['/NM']))
      .filter((n) => n?.startsWith('vellumo-'))
    expect(names).toHaveLength(new Set(names).size)
    expect(names).toHaveLength(15)
    expect(Object.keys(json.attachments)).toHaveLength(2)
    qpdfCheck(again)
  })

  it.each([
    ['pdftoppm', pdftoppm],
    ['mutool draw', mutoolDraw],
  ] as Array<[string, (b: Uint8Array, page?: number, dpi?: number) => Raster]>)(
    '%s draws every written annotation where its record is',
    (name, render) => {
      const raster = render(saved, 1, 72)
      const blank = render(pagesPdf(1), 1, 72)
      for (const r of records) {
        if (r.type === 'redaction' || r.type === 'formfield') continue
        // MuPDF does not draw link appearances, by design.
        if (r.type === 'link' && name === 'mutool draw') continue
        const box =
          r.type === 'arrow'
            ? { x: r.x + r.width, y: r.y + r.height, width: -r.width, height: -r.height }
            : r.points
              ? { x: 60, y: Math.min(...r.points.map((p) => p.y)) - 6, width: 150, height: 40 }
              : { x: r.x, y: r.y, width: Math.max(r.width, 24), height: Math.max(r.height, 24) }
        const drawn = inkShare(raster, box) - inkShare(blank, box)
        expect(drawn, `${r.type} ${r.id}`).toBeGreaterThan(0.01)
      }
    },
  )

  it('leaves nothing of the program behind once every record is deleted', async () => {
    for (const page of reopened.pages) page.annotations = []
    const cleared = await save(reopened)
    const json = qpdfJson(cleared)
    expect(
      pageAnnotations(json, 0).filter((a) => qpdfText(a['/NM'])?.startsWith('vellumo-')),
    ).toEqual([])
    expect(json.attachments).toEqual({})
    expect(infoOf(json)['/Keywords']).toBeUndefined()
    expect((await loadPDFDocument(cleared, 'c.pdf')).pages[0].annotations).toEqual([])
  })
})

describe('annotations of other programs', () => {
  it("stay before the program's own, which are written once however often the file is saved", async () => {
    const source = pagesPdf(
      1,
      [612, 792],
      '[ /Subtype /Text /Rect [300 300 324 324] /Contents (Theirs) /ANN pdfmark\n',
    )
    let doc = await openWith(source, [annotation('rectangle', { id: 'mine' })])
    for (let i = 0; i < 3; i++) doc = await loadPDFDocument(await save(doc), `round-${i}.pdf`)
    const annots = pageAnnotations(qpdfJson(await save(doc)), 0)
    expect(annots.map((a) => qpdfText(a['/NM']) ?? qpdfText(a['/Contents']))).toEqual([
      'Theirs',
      'vellumo-mine',
    ])
  })
})

describe('rebuilding the page list', () => {
  it('writes a moved, duplicated and rotated page list in order and keeps the document information', async () => {
    const source = pagesPdf(
      3,
      [612, 792],
      '[ /Title (The title) /Author (Ann) /Subject (Things) /Creator (Writer) /DOCINFO pdfmark\n' +
        '[ {Catalog} << /Lang (de-DE) /ViewerPreferences << /DisplayDocTitle true >> >> /PUT pdfmark\n',
    )
    const doc = await loadPDFDocument(source, 'three.pdf')
    const [p1, p2, p3] = doc.pages
    doc.pages = [p3, p2, { ...p2, annotations: [] }, p1].map((p, i) => ({
      ...p,
      pageNumber: i + 1,
    }))
    doc.pages[0].rotation = 90
    doc.pages[1].annotations = [annotation('rectangle', { id: 'on-2', pageNumber: 2 })]
    const saved = await save(doc)
    qpdfCheck(saved)
    const json = qpdfJson(saved)
    expect(json.pages).toHaveLength(4)
    const info = infoOf(json)
    expect(['/Title', '/Author', '/Subject', '/Creator'].map((k) => qpdfText(info[k]))).toEqual([
      'The title',
      'Ann',
      'Things',
      'Writer',
    ])
    expect(info['/CreationDate']).toBeDefined()
    const catalog = catalogOf(json)
    expect(qpdfText(catalog['/Lang'])).toBe('de-DE')
    expect(catalog['/ViewerPreferences']).toBeDefined()
    expect(qpdfObject(json, json.pages[0].object)['/Rotate']).toBe(90)
    // Page 2 is shown twice; only the first copy carries the annotation.
    expect(pageAnnotations(json, 1).map((a) => qpdfText(a['/NM']))).toEqual(['vellumo-on-2'])
    expect(pageAnnotations(json, 2)).toEqual([])
    const back = await loadPDFDocument(saved, 'back.pdf')
    expect(back.pages.map((p) => [p.rotation, p.annotations.map((a) => a.id)])).toEqual([
      [90, []],
      [0, ['on-2']],
      [0, []],
      [0, []],
    ])
  })

  it('rebuilds a document whose creation date does not read, keeping it and the other entries', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const source = qpdfUpdate(
      pagesPdf(2, [612, 792], '[ /Title (Kept) /DOCINFO pdfmark\n'),
      (json) => {
        const trailer = (json.qpdf[1] as Record<string, { value: Record<string, string> }>).trailer
          .value
        return {
          [`obj:${trailer['/Info']}`]: {
            value: { ...infoOf(json), '/CreationDate': 'u:not a date' },
          },
        }
      },
    )
    const doc = await loadPDFDocument(source, 'bad-date.pdf')
    doc.pages.reverse().forEach((p, i) => (p.pageNumber = i + 1))
    const info = infoOf(qpdfJson(await save(doc)))
    expect(qpdfText(info['/Title'])).toBe('Kept')
    expect(qpdfText(info['/CreationDate'])).toBe('not a date')
    warn.mockRestore()
  })

  it('fails with a clear error when a page record names a page the bytes lack', async () => {
    const doc = await loadPDFDocument(pagesPdf(2), 'two.pdf')
    doc.pages[1].originalPageIndex = 7
    await expect(save(doc)).rejects.toThrow('The document has no page 8')
  })
})

describe('outline', () => {
  it.each([
    ['an empty list removes the outline', [], []],
    [
      'entries past the last page point to the last page; collapsed entries are written open',
      [
        {
          id: 'a',
          title: 'Ελληνικά',
          pageNumber: 12,
          expanded: false,
          children: [{ id: 'b', title: 'Child', pageNumber: 1, expanded: true, children: [] }],
        },
      ],
      [{ title: 'Ελληνικά', page: 2, kids: [{ title: 'Child', page: 1 }] }],
    ],
  ])('%s', async (_name, outline, expected) => {
    const doc = await loadPDFDocument(
      pagesPdf(2, [612, 792], '[ /Title (Old) /Page 1 /OUT pdfmark\n'),
      'o.pdf',
    )
    expect(doc.outline.map((o) => o.title)).toEqual(['Old'])
    const saved = await savePDF(doc.data, doc.pages, new Map(), outline)
    const json = qpdfJson(saved)
    const shape = (items: QpdfOutline[]): unknown[] =>
      items.map((o) => ({
        title: o.title,
        page: o.destpageposfrom1,
        ...(o.kids.length ? { kids: shape(o.kids) } : {}),
      }))
    expect(shape(json.outlines as unknown as QpdfOutline[])).toEqual(expected)
    if (expected.length) {
      const root = qpdfObject(json, catalogOf(json)['/Outlines'] as string)
      expect(root['/Count']).toBe(2)
    }
    const back = await loadPDFDocument(saved, 'o2.pdf')
    expect(back.outline.map((o) => [o.title, o.pageNumber, o.expanded])).toEqual(
      expected.map((e) => [e.title, e.page, true]),
    )
  })

  it('leaves the outline alone when none is given', async () => {
    const doc = await loadPDFDocument(
      pagesPdf(2, [612, 792], '[ /Title (Kept) /Page 2 /OUT pdfmark\n'),
      'o.pdf',
    )
    const saved = await savePDF(doc.data, doc.pages, new Map())
    expect(
      (await loadPDFDocument(saved, 'k.pdf')).outline.map((o) => [o.title, o.pageNumber]),
    ).toEqual([['Kept', 2]])
  })
})

describe("the file's own outline", () => {
  // Entries the records cannot hold: a link to a web page, a colour, a
  // style, and a branch the file keeps closed.
  const outlined = () =>
    pagesPdf(
      3,
      [612, 792],
      '[ /Title (Web) /Action << /Subtype /URI /URI (https://example.org/) >> /C [1 0 0] /F 2 /OUT pdfmark\n' +
        '[ /Title (Closed) /Count -1 /Page 3 /View [/Fit] /OUT pdfmark\n' +
        '[ /Title (Inside) /Page 2 /View [/XYZ 0 400 null] /OUT pdfmark\n',
    )
  /** Every entry's dictionary, from the root along /First and /Next. */
  const entries = (bytes: Uint8Array) => {
    const json = qpdfJson(bytes)
    const out: Record<string, unknown>[] = []
    const walk = (ref: unknown) => {
      for (let at = ref; at;) {
        const dict = qpdfObject(json, at)
        out.push(dict)
        walk(dict['/First'])
        at = dict['/Next']
      }
    }
    const root = qpdfObject(json, catalogOf(json)['/Outlines'])
    out.push(root)
    walk(root['/First'])
    return out
  }

  it('is kept as it is when no bookmark was edited, a fold included', async () => {
    const bytes = outlined()
    const doc = await loadPDFDocument(bytes, 'o.pdf')
    expect(doc.outline.map((o) => [o.title, o.expanded])).toEqual([
      ['Web', true],
      ['Closed', false],
    ])
    // An annotation, so that the save writes the file anew.
    doc.pages[0].annotations.push(annotation('rectangle', { id: 'r' }))
    const saved = await save(doc)
    expect(entries(saved)).toEqual(entries(bytes))
    // Unfolding a branch is no edit either.
    const store = { outline: doc.outline }
    const unfolded = toggleItem(doc.outline, doc.outline[1].id)
    keepOutlineAsRead(store.outline, unfolded)
    const again = await savePDF(doc.data, doc.pages, byPage(doc), unfolded)
    expect(entries(again)).toEqual(entries(bytes))
  })

  it('is written from the records once a bookmark was edited', async () => {
    const bytes = outlined()
    const doc = await loadPDFDocument(bytes, 'o.pdf')
    const renamed = renameItem(doc.outline, doc.outline[0].id, 'Renamed')
    const saved = await savePDF(doc.data, doc.pages, new Map(), renamed)
    const json = qpdfJson(saved)
    const shape = (items: QpdfOutline[]): unknown[] =>
      items.map((o) => [o.title, o.destpageposfrom1, shape(o.kids)])
    expect(shape(json.outlines as unknown as QpdfOutline[])).toEqual([
      ['Renamed', 1, []],
      ['Closed', 3, [['Inside', 2, []]]],
    ])
    // The other bytes' outline is not theirs: written too.
    const other = await savePDF(pagesPdf(3), doc.pages, new Map(), doc.outline)
    expect((qpdfJson(other).outlines as unknown as QpdfOutline[]).map((o) => o.title)).toEqual([
      'Web',
      'Closed',
    ])
  })
})

interface QpdfOutline {
  title: string
  destpageposfrom1: number
  kids: QpdfOutline[]
}

describe('what the user did not change', () => {
  // A Ghostscript file of version 1.4 (its compatibility level), with a
  // Producer of its own and no Keywords.
  const original = () =>
    ghostscriptPdf(
      '%!PS\n<< /PageSize [300 300] >> setpagedevice\n' +
        '[ /Title (Plan) /DOCINFO pdfmark\n' +
        '/Helvetica findfont 20 scalefont setfont 1 1 2 { 40 200 moveto 3 string cvs show showpage } for\n',
      ['-dCompatibilityLevel=1.4'],
    )

  it.each([
    ...turnWriters.map(([by, write]) => [
      `one rotation, written by ${by}`,
      (d: DocumentRecord) => (d.pages[0].rotation = 90),
      write,
    ]),
    ['a page removed (the document is rebuilt)', (d: DocumentRecord) => d.pages.splice(1, 1), save],
    [
      'a record added and removed again',
      (d: DocumentRecord) => (d.pages[0].annotations = []),
      save,
    ],
  ] as Array<[string, (d: DocumentRecord) => void, typeof save]>)(
    'after %s, Producer, Keywords and the version stay as they were',
    async (_, change, write) => {
      const source = original()
      const before = pdfinfo(source)
      expect(before['PDF version']).toBe('1.4')
      const doc = await loadPDFDocument(source, 'plan.pdf')
      change(doc)
      const saved = await write(doc)
      const after = pdfinfo(saved)
      expect(after.Producer).toBe(before.Producer)
      expect(after.Producer).not.toMatch(/pdf-lib/)
      expect(after.Creator).toBe(before.Creator)
      expect(after.Title).toBe('Plan')
      expect(after['PDF version']).toBe('1.4')
      expect(infoOf(qpdfJson(saved))['/Keywords']).toBeUndefined()
      expect(new TextDecoder().decode(saved.subarray(0, 8))).toBe('%PDF-1.4')
      qpdfCheck(saved)
    },
  )
})

describe('keywords', () => {
  const withKeywords = () => pagesPdf(1, [612, 792], '[ /Keywords (alpha, beta) /DOCINFO pdfmark\n')

  it('keeps the user keywords in Keywords and the records in an entry of their own', async () => {
    const doc = await openWith(withKeywords(), [annotation('rectangle')])
    const saved = await save(doc)
    const info = infoOf(qpdfJson(saved))
    expect(qpdfText(info['/Keywords'])).toBe('alpha, beta')
    expect(qpdfText(info['/VellumoAnnotations'])!.startsWith('Vellumo_Annotations:')).toBe(true)
    expect(info['/VellumoKeywords']).toBeUndefined()
    const reopened = await loadPDFDocument(saved, 'k.pdf')
    expect(reopened.pages[0].annotations.map((a) => a.type)).toEqual(['rectangle'])
    reopened.pages[0].annotations = []
    const cleared = await save(reopened)
    const after = infoOf(qpdfJson(cleared))
    expect(qpdfText(after['/Keywords'])).toBe('alpha, beta')
    expect(after['/VellumoAnnotations']).toBeUndefined()
  })

  it('opens a file written with the records in Keywords, and its next save puts each back in its place', async () => {
    const record = { ...annotation('rectangle'), createdAt: new Date(0), updatedAt: new Date(0) }
    const json = `Vellumo_Annotations:{"1":[${JSON.stringify(record)}]}`
    const hex = (text: string) =>
      '<FEFF' + [...text].map((c) => c.charCodeAt(0).toString(16).padStart(4, '0')).join('') + '>'
    const old = pagesPdf(
      1,
      [612, 792],
      `[ /Keywords ${hex(json)} /VellumoKeywords (alpha, beta) /DOCINFO pdfmark\n`,
    )
    expect(qpdfText(infoOf(qpdfJson(old))['/Keywords'])!.startsWith('Vellumo_Annotations:')).toBe(
      true,
    )
    const doc = await loadPDFDocument(old, 'old.pdf')
    expect(doc.pages[0].annotations.map((a) => a.id)).toEqual(['rectangle-1'])
    const saved = await save(doc)
    const info = infoOf(qpdfJson(saved))
    expect(qpdfText(info['/Keywords'])).toBe('alpha, beta')
    expect(info['/VellumoKeywords']).toBeUndefined()
    expect((await loadPDFDocument(saved, 's.pdf')).pages[0].annotations.map((a) => a.id)).toEqual([
      'rectangle-1',
    ])
  })
})

describe('work per mark', () => {
  // WebKit's engine keeps a string built a piece at a time (pdf-lib's parser
  // and `PDFHexString.fromText` build them so) as a chain of pieces and walks
  // the whole chain for every substring cut out of it. Reading the stored
  // records two hex digits at a time that way made a save take time growing
  // with the square of the number of marks in the window (seconds for a
  // hundred), while V8 flattens such strings and hid it. What the save walks
  // through substrings, per mark, must not grow with the number of marks.
  async function substringWalk(marks: number): Promise<number> {
    const records = Array.from({ length: marks }, (_, i) =>
      annotation(i % 2 ? 'rectangle' : 'highlight', {
        id: `m${i}`,
        x: 20 + (i % 20) * 28,
        y: 20 + Math.floor(i / 20) * 30,
        width: 24,
        height: 20,
        content: `note ${i}`,
      }),
    )
    const doc = await openWith(pagesPdf(1), records)
    let walked = 0
    const substring = String.prototype.substring
    const spy = vi.spyOn(String.prototype, 'substring').mockImplementation(function (
      this: string,
      ...range: [number, number?]
    ) {
      walked += this.length
      return substring.apply(this, range)
    })
    try {
      const saved = await save(doc)
      // Saved again from the file: the stored records come from the parser.
      const reopened = await loadPDFDocument(saved, 'again.pdf')
      expect(reopened.pages[0].annotations).toHaveLength(marks)
      await save(reopened)
    } finally {
      spy.mockRestore()
    }
    return walked / marks
  }

  it('stays level from 30 to 120 marks', async () => {
    const few = await substringWalk(30)
    const many = await substringWalk(120)
    expect(many).toBeLessThan(few * 1.5 + 1000)
  })
})

describe('failures', () => {
  it('rejects bytes that are not a PDF and a rotation that is not a multiple of 90', async () => {
    await expect(savePDF(new TextEncoder().encode('not a pdf'), [], new Map())).rejects.toThrow()
    const doc = await loadPDFDocument(pagesPdf(1), 'r.pdf')
    doc.pages[0].rotation = 45
    await expect(save(doc)).rejects.toThrow(/multiple of 90/)
  })

  it('saves without a picture whose data URL lacks its comma, and says so', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const doc = await openWith(pagesPdf(1), [
      annotation('image', { id: 'bad', imageData: 'data:image/png;base64' }),
    ])
    const saved = await save(doc)
    expect(warn).toHaveBeenCalledWith('Invalid image data URL for annotation:', 'bad')
    warn.mockRestore()
    expect(qpdfJson(saved).attachments).toEqual({})
    expect((await loadPDFDocument(saved, 'b.pdf')).pages[0].annotations[0].id).toBe('bad')
  })
})

describe('a page turned and nothing else', () => {
  /** The object graph with the one page's /Rotate and the Info's /ModDate taken out. */
  const withoutTurn = (bytes: Uint8Array) => {
    const graph = objectGraph(bytes)
    const pages = graph.objects.filter(
      (o): o is Record<string, unknown> =>
        !!o && typeof o === 'object' && (o as Record<string, unknown>)['/Type'] === '/Page',
    )
    expect(pages).toHaveLength(1)
    const rotate = pages[0]['/Rotate'] ?? 0
    delete pages[0]['/Rotate']
    const info = graph.objects[Number(String(graph.info).slice(1))] as Record<string, unknown>
    const modified = info['/ModDate']
    delete info['/ModDate']
    return { graph, rotate, modified }
  }

  const annotated = async () => {
    const png = magickPicture('gradient:#2040a0-#a0c0ff', 60, 30, 'png')
    const first = await openWith(pagesPdf(1), [
      annotation('text', {
        id: 't',
        y: 100,
        width: 200,
        height: 24,
        content: 'Seen as typed',
        turn: 0,
      }),
      annotation('stamp', {
        id: 'p',
        y: 200,
        width: 150,
        height: 40,
        imageData: dataUrl(png, 'image/png'),
      }),
      annotation('image', {
        id: 'i',
        y: 300,
        width: 90,
        height: 45,
        imageData: dataUrl(png, 'image/png'),
      }),
    ])
    return save(first)
  }

  it.each(
    (
      [
        ['a LibreOffice form', async () => libreOfficeForm(), []],
        [
          'a filled tax-style form whose fields show their own values',
          async () => taxForm(),
          [
            formField({ id: 'n', type: 'text', name: 'name', value: 'Ann Example' }),
            formField({ id: 'i', type: 'text', name: 'income', value: '1200' }),
            formField({ id: 'r', type: 'text', name: 'refund', value: '' }),
            formField({
              id: 's1',
              type: 'radio',
              name: 'status',
              radioGroup: 'status',
              exportValues: ['single'],
              value: true,
            }),
            formField({
              id: 's2',
              type: 'radio',
              name: 'status',
              radioGroup: 'status',
              exportValues: ['married'],
              value: false,
            }),
            formField({
              id: 'd',
              type: 'checkbox',
              name: 'dependents',
              exportValues: ['Yes'],
              value: false,
            }),
          ],
        ],
        ['a text box, a stamp and a picture saved before', annotated, []],
      ] as Array<[string, () => Promise<Uint8Array>, FormFieldRecord[]]>
    ).flatMap(([what, make, fields]) =>
      turnWriters
        // The back end writes only what holds no records: the form's values as the file has them.
        .filter(
          ([by]) => by === 'savePDF' || what !== 'a text box, a stamp and a picture saved before',
        )
        .map(
          ([by, write]) =>
            [`${what}, written by ${by}`, make, by === 'savePDF' ? fields : [], write] as const,
        ),
    ),
  )(
    'changes only the rotation and the modification date of %s',
    async (_, make, fields, write) => {
      const source = await make()
      const doc = await loadPDFDocument(source, 'turned.pdf')
      doc.pages[0].formFields = fields
      doc.pages[0].rotation = 90
      const saved = await write(doc)
      qpdfCheck(saved)
      const before = withoutTurn(source)
      const after = withoutTurn(saved)
      expect(after.rotate).toBe(90)
      expect(after.modified).toMatch(/^u:D:\d{14}/)
      expect(after.graph).toEqual(before.graph)
    },
    30000,
  )

  /** The raw (still encoded) data of every stream but cross-reference and object streams, by qpdf. */
  const rawStreams = (bytes: Uint8Array) => {
    const path = join(tempFolder(), 'in.pdf')
    writeFileSync(path, bytes)
    const args = ['--json=2', '--json-key=qpdf', '--json-stream-data=inline', '--decode-level=none']
    const json = JSON.parse(run('qpdf', [...args, path])) as {
      qpdf: [unknown, Record<string, { stream?: { dict: Record<string, unknown>; data: string } }>]
    }
    return Object.values(json.qpdf[1])
      .filter((o) => o.stream && !['/XRef', '/ObjStm'].includes(o.stream.dict['/Type'] as string))
      .map((o) => o.stream!.data)
  }

  /**
   * Three pages by Ghostscript (stream lengths written as objects of their
   * own, no end of line before "endstream"); the second page's content
   * replaced by content whose compressed data ends in a CR, and the whole
   * written again by qpdf in its QDF form (lengths as objects, the data
   * followed by LF and "endstream").
   */
  const crEndedContent = () => {
    // The last byte of compressed data is the low byte of the Adler-32 sum of
    // what it holds, whoever compresses it: the comment's letter moves it.
    let data: Buffer | undefined
    for (let y = 100; !data; y++)
      for (let c = 0x41; c <= 0x7a && !data; c++) {
        const deflated = deflateSync(
          `0.2 0.4 0.8 rg 72 ${y} 300 200 re f\n%${String.fromCharCode(c)}\n`,
        )
        if (deflated[deflated.length - 1] === 0x0d) data = deflated
      }
    const source = pagesPdf(3)
    const patched = qpdfUpdate(source, (json) => {
      const page = json.pages[1].object
      const contents = qpdfObject(json, page)['/Contents'] as string
      return {
        [`obj:${contents}`]: {
          stream: { dict: { '/Filter': '/FlateDecode' }, data: data.toString('base64') },
        },
      }
    })
    const dir = tempFolder()
    writeFileSync(join(dir, 'in.pdf'), patched)
    const qdf = ['--qdf', '--compress-streams=y', '--normalize-content=n']
    run('qpdf', [...qdf, join(dir, 'in.pdf'), join(dir, 'out.pdf')])
    return new Uint8Array(readFileSync(join(dir, 'out.pdf')))
  }

  it.each(turnWriters)(
    'copies every stream it did not touch byte for byte, one whose data ends in a CR too (%s)',
    async (_, write) => {
      const qdf = crEndedContent()
      const crEnded = rawStreams(qdf).filter((d) => Buffer.from(d, 'base64').at(-1) === 0x0d)
      expect(crEnded).toHaveLength(1)
      for (const source of [qdf, pagesPdf(3), libreOfficeForm()]) {
        const doc = await loadPDFDocument(source, 'turned.pdf')
        doc.pages[0].rotation = 90
        const saved = await write(doc)
        qpdfCheck(saved)
        const kept = new Set(rawStreams(saved))
        const before = rawStreams(source)
        expect(before.length).toBeGreaterThan(2)
        for (const stream of before) expect(kept.has(stream)).toBe(true)
      }
    },
    30000,
  )

  it.each([
    ['an annotated file saved again and again', annotated, 3, save],
    ...turnWriters.map(([by, write]) => [
      `a Ghostscript file (stream lengths as objects) saved by ${by}`,
      async () => pagesPdf(3),
      by === 'savePDF' ? 1 : 3,
      write,
    ]),
  ] as Array<[string, () => Promise<Uint8Array>, number, typeof save]>)(
    'writes what the file holds once: %s holds no object nothing uses',
    async (_, source, saves, write) => {
      let bytes = await source()
      // Saved again, a file keeps the size of its first save.
      let first = 0
      for (let turn = 1; turn <= saves; turn++) {
        const doc = await loadPDFDocument(bytes, 'again.pdf')
        doc.pages[0].rotation = (turn * 90) % 360
        bytes = await write(doc)
        first ||= bytes.length
      }
      const stored = Object.entries(qpdfJson(bytes).qpdf[1]).filter(([key, entry]) => {
        const type = (entry.stream?.dict as Record<string, unknown> | undefined)?.['/Type']
        return key.startsWith('obj:') && type !== '/XRef' && type !== '/ObjStm'
      })
      expect(stored).toHaveLength(objectGraph(bytes).objects.length)
      if (saves > 1) expect(Math.abs(bytes.length - first)).toBeLessThan(first / 100)
    },
  )

  describe.runIf(backEndBuilt)('written by the back end', () => {
    /** The object graph without the Info's ModDate (the two writers write it seconds apart). */
    const graphOf = (bytes: Uint8Array) => {
      const graph = objectGraph(bytes)
      const info = graph.objects[Number(String(graph.info).slice(1))] as Record<string, unknown>
      expect(info['/ModDate']).toMatch(/^u:D:\d{14}Z$/)
      delete info['/ModDate']
      return graph
    }
    // 70 pages: all but page 1 open provisional, their rotation not read yet.
    const long = () => qpdfRotate(qpdfRotate(pagesPdf(70), '+90:3'), '-90:5')

    it.each([
      ['a Ghostscript file', () => pagesPdf(3), [0, 90, 270]],
      ['a file without an Info dictionary', () => qpdfEmpty(pagesPdf(2)), [180, 0]],
      ['a LibreOffice form', () => libreOfficeForm(), [90]],
      ['a long file whose pages turned by the file are turned again', long, [90, 0, 90, 0, 180]],
    ] as Array<[string, () => Uint8Array, number[]]>)(
      'writes what savePDF writes of %s',
      async (_, make, turns) => {
        const source = make()
        const doc = await loadPDFDocument(source, 'turned.pdf')
        turns.forEach((turn, i) => (doc.pages[i].rotation = (doc.pages[i].rotation + turn) % 360))
        const ours = turnedByBackEnd(doc)!
        qpdfCheck(ours)
        const theirs = await save(doc)
        expect(graphOf(ours)).toEqual(graphOf(theirs))
        expect(pdfinfoPages(ours)).toEqual(pdfinfoPages(theirs))
        expect(new TextDecoder().decode(ours.subarray(0, 8))).toBe(
          new TextDecoder().decode(source.subarray(0, 8)),
        )
      },
      30000,
    )

    it.each([
      [
        "a file holding the program's own records, all taken off",
        async () => {
          const doc = await loadPDFDocument(await annotated(), 'own.pdf')
          for (const page of doc.pages) page.annotations = []
          return doc
        },
      ],
      [
        'a document whose last page was taken off',
        async () => {
          const doc = await loadPDFDocument(pagesPdf(3), 'short.pdf')
          doc.pages.pop()
          return doc
        },
      ],
    ])('leaves %s to savePDF, writing nothing', async (_, open) => {
      const doc = await open()
      doc.pages[0].rotation = 90
      expect(turnedByBackEnd(doc)).toBeNull()
    })
  })

  it('keeps a text box written before text boxes kept their turn as its file shows it', async () => {
    // Written on the page turned by 90 by a version that drew text boxes for the page's turn.
    const legacy = annotation('text', { id: 't', width: 200, height: 24, content: 'Older words' })
    const first = await openWith(pagesPdf(1), [legacy])
    first.pages[0].rotation = 90
    const older = await save(first)
    const doc = await loadPDFDocument(older, 'older.pdf')
    expect(doc.pages[0].annotations[0].turn).toBe(90)
    doc.pages[0].rotation = 180
    const saved = await save(doc)
    const freeText = (bytes: Uint8Array) => {
      const json = qpdfJson(bytes)
      const own = pageAnnotations(json, 0).find((a) => a['/Subtype'] === '/FreeText')!
      const ap = qpdfObject(json, (own['/AP'] as Record<string, unknown>)['/N'])
      return { bbox: ap['/BBox'], matrix: ap['/Matrix'] }
    }
    expect(freeText(saved)).toEqual(freeText(older))
    expect(freeText(saved)).toEqual({ bbox: [0, 0, 24, 200], matrix: [0, 1, -1, 0, 0, 0] })
  })
})
