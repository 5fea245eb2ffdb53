/** The program's marks after another program (qpdf, object by object) changed them. */
import { afterAll, describe, expect, it } from 'vitest'
import { loadPDFDocument, savePDF } from './index'
import type { AnnotationRecord, DocumentRecord } from './records'
import { annotation } from '../testing/records'
import {
  pageAnnotations,
  pagesPdf,
  qpdfCheck,
  qpdfJson,
  qpdfObject,
  qpdfText,
  qpdfUpdate,
  removeTempFolders,
  type QpdfJson,
} from '../testing/pdfTools'

afterAll(removeTempFolders)

function byPage(doc: DocumentRecord): Map<number, AnnotationRecord[]> {
  return new Map(
    doc.pages.filter((p) => p.annotations.length).map((p) => [p.pageNumber, p.annotations]),
  )
}

const save = (doc: DocumentRecord) => savePDF(doc.data, doc.pages, byPage(doc))

type Annot = Record<string, unknown> & { $ref: string }
const own = (json: QpdfJson, page = 0) =>
  pageAnnotations(json, page).filter((a) => qpdfText(a['/NM'])?.startsWith('vellumo-')) as Annot[]
const named = (json: QpdfJson, id: string) =>
  own(json).find((a) => qpdfText(a['/NM']) === `vellumo-${id}`)

const marks = () => [
  annotation('rectangle', { id: 'r', x: 72, y: 100, width: 100, height: 50 }),
  annotation('freehand', {
    id: 'f',
    points: [
      { x: 100, y: 300 },
      { x: 150, y: 320 },
      { x: 200, y: 300 },
    ],
  }),
  annotation('comment', { id: 'n', x: 300, y: 100, comment: 'Check this', author: 'Ann' }),
  annotation('measure', {
    id: 'm',
    points: [
      { x: 72, y: 500 },
      { x: 272, y: 500 },
    ],
    content: '2 in',
    measure: {
      kind: 'distance',
      scale: { paper: 1, paperUnit: 'in', real: 1, realUnit: 'in' },
    },
  }),
  annotation('highlight', { id: 'h', x: 72, y: 600, width: 200, height: 14 }),
]

/** What a reviewer's program does to the file: move and recolour, delete, reply, change a measurement. */
function reviewElsewhere(bytes: Uint8Array): Uint8Array {
  const json = qpdfJson(bytes)
  const r = named(json, 'r')!
  const f = named(json, 'f')!
  const n = named(json, 'n')!
  const m = named(json, 'm')!
  const page = json.pages[0].object
  const pageDict = qpdfObject(json, page)
  const next = (json.qpdf[0] as unknown as { maxobjectid: number }).maxobjectid + 1
  const reply = `${next} 0 R`
  const popup = `${next + 1} 0 R`
  const annots = pageAnnotations(json, 0)
    .map((a) => a.$ref as string)
    .filter((ref) => ref !== f.$ref)
  const rect = r['/Rect'] as number[]
  const strip = ({ $ref: _r, ...rest }: Annot) => rest
  return qpdfUpdate(bytes, () => ({
    [`obj:${r.$ref}`]: {
      value: {
        ...strip(r),
        '/Rect': [rect[0] + 100, rect[1], rect[2] + 100, rect[3]],
        '/C': [0, 0, 1],
        '/Contents': 'u:Moved here',
      },
    },
    [`obj:${m.$ref}`]: { value: { ...strip(m), '/Contents': 'u:3 in' } },
    [`obj:${reply}`]: {
      value: {
        '/Type': '/Annot',
        '/Subtype': '/Text',
        '/Rect': [320, 600, 344, 624],
        '/IRT': n.$ref,
        '/RT': '/R',
        '/Contents': 'u:Done',
        '/T': 'u:Bea',
        '/Popup': popup,
        '/P': page,
      },
    },
    [`obj:${popup}`]: {
      value: {
        '/Type': '/Annot',
        '/Subtype': '/Popup',
        '/Rect': [350, 500, 500, 600],
        '/Parent': reply,
      },
    },
    [`obj:${page}`]: { value: { ...pageDict, '/Annots': [...annots, reply, popup] } },
  }))
}

describe('marks another program changed', () => {
  it('are read back, dropped or kept as the file has them, and the reply thread survives the next save', async () => {
    const doc = await loadPDFDocument(pagesPdf(1), 'r.pdf')
    doc.pages[0].annotations.push(...marks())
    const first = await save(doc)
    const before = qpdfJson(first)
    const reviewed = reviewElsewhere(first)
    qpdfCheck(reviewed)

    const reopened = await loadPDFDocument(reviewed, 'r.pdf')
    expect(reopened.changedElsewhere).toBe(3)
    const records = reopened.pages[0].annotations
    expect(records.map((a) => a.id)).toEqual(['r', 'n', 'h'])
    const r = records[0]
    expect(r).toMatchObject({ x: 172, y: 100, width: 100, height: 50, color: '#0000ff' })
    expect(r.comment).toBe('Moved here')
    expect(records[1]).toMatchObject({ comment: 'Check this', author: 'Ann', x: 300, y: 100 })

    // A turn of the page, and the save.
    reopened.pages[0].rotation = 90
    const second = await save(reopened)
    qpdfCheck(second)
    const json = qpdfJson(second)
    const all = pageAnnotations(json, 0)
    const ids = own(json).map((a) => qpdfText(a['/NM']))
    expect(ids.sort()).toEqual(['vellumo-h', 'vellumo-m', 'vellumo-n', 'vellumo-r'])
    const square = named(json, 'r')!
    expect(square['/C']).toEqual([0, 0, 1])
    expect((square['/Rect'] as number[]).map(Math.round)).toEqual(
      (named(before, 'r')!['/Rect'] as number[]).map((v, i) => Math.round(i % 2 ? v : v + 100)),
    )
    expect(qpdfText(square['/Contents'])).toBe('Moved here')
    // The measurement stays as the other program left it.
    expect(qpdfText(named(json, 'm')!['/Contents'])).toBe('3 in')
    // The note kept its object: the reply and its popup still point at what the page holds.
    const note = named(json, 'n')!
    expect(note.$ref).toBe(named(qpdfJson(reviewed), 'n')!.$ref)
    const reply = all.find((a) => qpdfText(a['/Contents']) === 'Done')!
    expect(reply['/IRT']).toBe(note.$ref)
    const popup = all.find((a) => a['/Subtype'] === '/Popup')!
    expect(popup['/Parent']).toBe(reply.$ref)
    expect(all.map((a) => a.$ref)).toContain(reply.$ref)

    // Opened again: nothing counts as changed elsewhere any more.
    const third = await loadPDFDocument(second, 'r.pdf')
    expect(third.changedElsewhere).toBeUndefined()
    expect(third.pages[0].annotations.map((a) => a.id)).toEqual(['r', 'n', 'h'])
  })

  it('are not counted when nothing changed them, and files written before the seals open with every mark', async () => {
    const doc = await loadPDFDocument(pagesPdf(1), 'r.pdf')
    doc.pages[0].annotations.push(...marks())
    const saved = await save(doc)
    const again = await loadPDFDocument(saved, 'r.pdf')
    expect(again.changedElsewhere).toBeUndefined()
    expect(again.pages[0].annotations.map((a) => a.id)).toEqual(['r', 'f', 'n', 'm', 'h'])
    // Without the seals and the drawn flags (as files were written before), a moved mark is ours as recorded.
    const json = qpdfJson(saved)
    const r = named(json, 'r')!
    const { $ref: _ref, ...rest } = r
    delete (rest as Record<string, unknown>)['/VellumoSeal']
    const old = qpdfUpdate(saved, () => ({
      [`obj:${r.$ref}`]: { value: { ...rest, '/C': [0, 1, 0] } },
    }))
    const opened = await loadPDFDocument(old, 'o.pdf')
    expect(opened.changedElsewhere).toBeUndefined()
    expect(opened.pages[0].annotations.find((a) => a.id === 'r')!.color).toBe('#cc0000')
  })
})

describe('a signature', () => {
  it('keeps its picture in its appearance only, and a save of a record without it draws it again', async () => {
    const png =
      'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR42mNkYPj/n4GBgYGJgYGBAQAQBAEB1DgQ3QAAAABJRU5ErkJggg=='
    const doc = await loadPDFDocument(pagesPdf(1), 's.pdf')
    doc.pages[0].annotations.push(annotation('signature', { id: 'sig', imageData: png }))
    const first = await save(doc)
    expect(Object.keys(qpdfJson(first).attachments)).toEqual([])
    const reopened = await loadPDFDocument(first, 's.pdf')
    expect(reopened.pages[0].annotations[0].imageData).toMatch(/^data:image\/png;base64,/)
    // A record that came without its picture (a file read in parts) is still drawn.
    reopened.pages[0].annotations[0] = { ...reopened.pages[0].annotations[0], imageData: undefined }
    const second = await save(reopened)
    const sig = named(qpdfJson(second), 'sig')!
    expect(sig['/Subtype']).toBe('/Stamp')
    expect(sig['/AP']).toBeDefined()
  })
})
