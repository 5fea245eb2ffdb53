// Applying redactions takes the hidden words out of what the program keeps
// besides the page: records over a mark go, other records, the outline and
// the document information lose the words (after asking), attached files stay
// behind and are named in the question; the saved file holds the words
// nowhere. On real files, burnt by poppler.
import type { PDFDict as PdfDict } from 'pdf-lib'
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from 'vitest'

type Question = { message: string; title: string; yesLabel: string; noLabel: string }
const questions: Question[] = []
let answers: boolean[] = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    if (name === 'plugin:dialog|ask') {
      questions.push(args as unknown as Question)
      return answers.shift() ?? true
    }
    return null
  }),
  listen: vi.fn(async () => () => {}),
}))

const { PDFDict, PDFDocument, PDFHexString, PDFName } = await import('pdf-lib')
const { pdftotext, qpdfJson, infoOf, qpdfText, removeTempFolders, run, tempFolder } =
  await import('../../testing/pdfTools')
const { overSecret, popplerPageBurner, wordsPdf } = await import('../../testing/redaction')
const { annotation } = await import('../../testing/records')
const { mountTools, until } = await import('../testHarness')
const { setPageBurner } = await import('./applyRedactions')
const { savePDF } = await import('../../document')
const { withoutWords } = await import('./scrub')
const { writeFileSync } = await import('node:fs')
const { join } = await import('node:path')

afterAll(removeTempFolders)
beforeEach(() => setPageBurner(popplerPageBurner()))
afterEach(() => {
  questions.length = 0
  answers = []
  setPageBurner(null)
})

/** Three pages of words; the title names "Secret 2", a file is attached. */
async function source(): Promise<Uint8Array> {
  const doc = await PDFDocument.load(wordsPdf(3))
  doc.setTitle('Notes on Secret 2 and Public 2')
  doc.setSubject('Quarterly')
  await doc.attach(new TextEncoder().encode('Secret 2 in full'), 'notes.txt', {
    mimeType: 'text/plain',
  })
  return doc.save()
}

async function marked() {
  const tools = await mountTools(await source())
  const id = tools.doc().id
  tools.store.updateDocument(id, {
    outline: [
      { id: 'o1', title: 'About Secret 2', pageNumber: 2, children: [], expanded: false },
      { id: 'o2', title: 'Page one', pageNumber: 1, children: [], expanded: false },
    ],
  })
  tools.store.addAnnotations(id, [
    // Over the mark: goes.
    annotation('text', { id: 'over', pageNumber: 2, x: 80, y: 70, content: 'Secret 2 note' }),
    // Elsewhere: keeps what is not hidden.
    annotation('text', {
      id: 'note',
      pageNumber: 3,
      x: 80,
      y: 300,
      content: 'Ask about Secret 2 in 2024',
      comment: 'secret 2',
    }),
    annotation('redaction', { id: 'r', pageNumber: 2, ...overSecret, color: '#000000' }),
  ])
  return { ...tools, id }
}

const strings = (bytes: Uint8Array) => {
  const path = join(tempFolder(), 's.pdf')
  writeFileSync(path, bytes)
  return run('qpdf', ['--qdf', '--object-streams=disable', path, '-']).toString()
}

describe('applying redactions removes the hidden words everywhere the program keeps them', () => {
  it('names the attached file, asks about title and bookmark, and scrubs them', async () => {
    const { dispatch, doc } = await marked()
    const before = doc().data
    await dispatch('apply-redactions')
    await until(() => doc().data !== before)
    expect(questions).toHaveLength(2)
    expect(questions[0].message).toMatch(/notes\.txt/)
    expect(questions[1]).toMatchObject({ yesLabel: 'Remove There Too', noLabel: 'Keep Them' })
    expect(questions[1].message).toContain('Title: “Notes on Secret 2 and Public 2”')
    expect(questions[1].message).toContain('Bookmark: “About Secret 2”')
    expect(questions[1].message).not.toContain('Page one')

    expect(doc().outline.map((o) => o.title)).toEqual(['About', 'Page one'])
    const records = doc().pages.flatMap((p) => p.annotations)
    expect(records.map((a) => a.id)).toEqual(['note'])
    expect(records[0]).toMatchObject({ content: 'Ask about in 2024', comment: '' })

    const saved = await savePDF(
      doc().data,
      doc().pages,
      new Map(doc().pages.map((p) => [p.pageNumber, p.annotations])),
      doc().outline,
    )
    const info = infoOf(qpdfJson(saved))
    expect(qpdfText(info['/Title'])).toBe('Notes on and Public')
    expect(qpdfText(info['/Subject'])).toBe('Quarterly')
    expect(pdftotext(saved, 2).trim()).toBe('')
    // Nowhere in the file: no stored record, outline title, information entry or attachment.
    const raw = strings(saved)
    expect(raw).not.toMatch(/Secret 2/)
    expect(raw).not.toMatch(/notes\.txt/)
    expect(raw).toMatch(/Secret 3/)
    // Text strings decoded by qpdf: records, outline, information.
    const decoded = JSON.stringify(qpdfJson(saved))
    expect(decoded).toMatch(/Ask about in 2024/)
    expect(decoded).not.toMatch(/Secret 2/)
  })

  it('scrubs every information entry with a text, and the XMP, naming each in the question', async () => {
    const doc = await PDFDocument.load(wordsPdf(3), { updateMetadata: false })
    doc.setAuthor('Secret 2 Office')
    doc.setCreator('Writer at Secret 2')
    doc.setProducer('Secret 2 printing')
    doc.setSubject('Quarterly')
    const info = doc.context.lookupMaybe(doc.context.trailerInfo.Info, PDFDict)!
    info.set(PDFName.of('Client'), PDFHexString.fromText('Secret 2 Holdings'))
    info.set(PDFName.of('Trapped'), PDFName.of('False'))
    const xmp = doc.context.stream(
      '<x:xmpmeta xmlns:x="adobe:ns:meta/"><dc:creator>Secret 2</dc:creator></x:xmpmeta>',
      { Type: 'Metadata', Subtype: 'XML' },
    )
    doc.catalog.set(PDFName.of('Metadata'), doc.context.register(xmp))
    const tools = await mountTools(await doc.save())
    const id = tools.doc().id
    tools.store.addAnnotations(id, [
      annotation('redaction', { id: 'r', pageNumber: 2, ...overSecret, color: '#000000' }),
    ])
    const before = tools.doc().data
    await tools.dispatch('apply-redactions')
    await until(() => tools.doc().data !== before)
    expect(questions).toHaveLength(2)
    for (const line of [
      'Author: “Secret 2 Office”',
      'Creator: “Writer at Secret 2”',
      'Producer: “Secret 2 printing”',
      'Document property Client: “Secret 2 Holdings”',
      'Document metadata (XMP)',
    ])
      expect(questions[1].message).toContain(line)
    expect(questions[1].message).not.toContain('Quarterly')

    const saved = tools.doc().data
    const entries = infoOf(qpdfJson(saved))
    expect(qpdfText(entries['/Author'])).toBe('Office')
    expect(qpdfText(entries['/Creator'])).toBe('Writer at')
    expect(qpdfText(entries['/Subject'])).toBe('Quarterly')
    expect(strings(saved)).not.toMatch(/Secret 2/)
    expect(JSON.stringify(qpdfJson(saved))).not.toMatch(/Secret 2/)
  })

  it('page labels, link addresses on pages without marks, named destinations and page thumbnails', async () => {
    const { PDFString } = await import('pdf-lib')
    const doc = await PDFDocument.load(wordsPdf(3), { updateMetadata: false })
    const ctx = doc.context
    const link = (page: number, action: PdfDict) => {
      const annot = ctx.obj({
        Type: 'Annot',
        Subtype: 'Link',
        Rect: [72, 400, 300, 420],
        A: action,
      })
      doc.getPage(page).node.set(PDFName.of('Annots'), ctx.obj([ctx.register(annot)]))
    }
    // Page 3 has no mark: its link to a web address with the word (%-escaped), page 1's opens another file.
    link(2, ctx.obj({ S: 'URI', URI: PDFString.of('https://example.com/%53ecret/report') }))
    link(0, ctx.obj({ S: 'GoToR', F: PDFString.of('Secret plans.pdf'), D: [0, PDFName.of('Fit')] }))
    doc.catalog.set(
      PDFName.of('PageLabels'),
      ctx.obj({
        Nums: [0, { S: 'D' }, 1, { S: 'D', P: PDFHexString.fromText('Annex Secret ') }],
      }),
    )
    const dests = ctx.obj([
      PDFHexString.fromText('Secret part'),
      [doc.getPage(1).ref, PDFName.of('Fit')],
    ])
    doc.catalog.set(PDFName.of('Names'), ctx.obj({ Dests: { Names: dests } }))
    for (const i of [0, 2])
      doc
        .getPage(i)
        .node.set(PDFName.of('Thumb'), ctx.register(ctx.stream('picture', { Width: 1, Height: 1 })))
    const tools = await mountTools(await doc.save())
    const id = tools.doc().id
    tools.store.addAnnotations(id, [
      annotation('redaction', { id: 'r', pageNumber: 2, ...overSecret, color: '#000000' }),
      annotation('link', { id: 'own', pageNumber: 1, linkUrl: 'https://example.com/?q=Secret' }),
    ])
    const before = tools.doc().data
    await tools.dispatch('apply-redactions')
    await until(() => tools.doc().data !== before)
    const asked = questions.at(-1)!.message
    for (const line of [
      'Page label: “Annex Secret ”',
      'Link address: “https://example.com/%53ecret/report”',
      'Link address: “Secret plans.pdf”',
      'Named destination: “Secret part”',
    ])
      expect(asked).toContain(line)

    const applied = tools.doc().data
    const json = JSON.stringify(qpdfJson(applied))
    expect(json).not.toMatch(/Secret|%53ecret/)
    expect(json).not.toMatch(/"\/Thumb"/)
    // The label keeps what is not hidden; the links stay on their pages, opening nothing.
    expect(json).toMatch(/Annex/)
    expect(json.match(/"\/Subtype":"\/Link"/g)?.length).toBe(2)
    expect(tools.doc().pages[0].annotations.find((a) => a.id === 'own')?.linkUrl).toBeUndefined()
    expect(pdftotext(applied, 3)).toMatch(/Secret 3/)
  })

  it('keeps title and bookmark when the user says so', async () => {
    answers = [true, false]
    const { dispatch, doc } = await marked()
    const before = doc().data
    await dispatch('apply-redactions')
    await until(() => doc().data !== before)
    expect(doc().outline[0].title).toBe('About Secret 2')
    expect(qpdfText(infoOf(qpdfJson(doc().data))['/Title'])).toBe('Notes on Secret 2 and Public 2')
    // The records are scrubbed all the same.
    expect(doc().pages[2].annotations[0].content).toBe('Ask about in 2024')
  })

  it.each([
    ['Secret 2 note', ['Secret', '2'], 'note'],
    ['version 2024 and 2', ['2'], 'version 2024 and'],
    ['jane@example.com wrote', ['jane@example.com'], 'wrote'],
    ['SECRET stays? no', ['Secret'], 'stays? no'],
  ])('"%s" without %j is "%s"', (text, words, expected) =>
    expect(withoutWords(text, words)).toBe(expected),
  )
})
