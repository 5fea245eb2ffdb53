// Redaction in the window's flows, on real files: the toolbar's apply command
// with its question, the offer before saving and flattening, removing all
// marks, and undo bringing marks and text back.
import { afterAll, afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest'

type Question = { message: string; title: string; yesLabel: string; noLabel: string }
const questions: Question[] = []
const messages: string[] = []
let answer: boolean | null = true
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    if (name === 'plugin:dialog|ask') {
      questions.push(args as unknown as Question)
      return answer
    }
    if (name.startsWith('plugin:dialog|')) messages.push(String(args.message))
    return null
  }),
  listen: vi.fn(async () => () => {}),
}))

const { darkShare, pdftoppm, pdftotext, removeTempFolders } = await import('../../testing/pdfTools')
const { overSecret, popplerPageBurner, wordsPdf } = await import('../../testing/redaction')
const { annotation } = await import('../../testing/records')
const { mountTools, until } = await import('../testHarness')
const { hubExtensions } = await import('../../app/extensions')
const { createPageWork } = await import('../pages/pageWork')
const { createInterfaceI18n } = await import('../../i18n')
const { setPageBurner } = await import('./applyRedactions')

afterAll(removeTempFolders)
beforeEach(() => setPageBurner(popplerPageBurner()))
afterEach(() => {
  questions.length = 0
  messages.length = 0
  answer = true
  setPageBurner(null)
})

const words = (bytes: Uint8Array, page: number) =>
  pdftotext(bytes, page).split(/\s+/).filter(Boolean)

/** Three pages open in the tools, a highlight on page 1 and a redaction mark over "Secret 2". */
async function marked() {
  const tools = await mountTools(wordsPdf(3))
  const id = tools.doc().id
  tools.store.addAnnotation(id, annotation('highlight', { id: 'h', pageNumber: 1 }))
  tools.store.addAnnotation(
    id,
    annotation('redaction', { id: 'r', pageNumber: 2, ...overSecret, color: '#000000' }),
  )
  return { ...tools, id, ids: () => tools.doc().pages.map((p) => p.annotations.map((a) => a.id)) }
}

describe('applying from the toolbar', () => {
  it('asks, burns the mark in as one undo step, and undo brings back mark and text', async () => {
    const { store, dispatch, doc, ids } = await marked()
    const before = doc().data
    expect(await dispatch('apply-redactions')).toBe(true)
    await until(() => doc().data !== before)
    expect(questions).toEqual([
      expect.objectContaining({
        title: 'Apply Redactions',
        yesLabel: 'Apply',
        noLabel: 'Cancel',
        message: expect.stringMatching(
          /^Permanently apply 1 redaction mark on 1 page\?\n\nThe content beneath/,
        ),
      }),
    ])
    expect(words(doc().data, 2)).toEqual([])
    expect(words(doc().data, 1)).toEqual(['Secret', '1', 'Public', '1'])
    expect(words(doc().data, 3)).toEqual(['Secret', '3', 'Public', '3'])
    expect(ids()).toEqual([['h'], [], []])
    expect(doc().isModified).toBe(true)
    expect(store.getDocumentHistory(doc().id).undoStack.at(-1)!.label?.key).toBe(
      'history.redactionsApplied',
    )

    expect(store.undo()).toBe(true)
    expect(doc().data).toBe(before)
    expect(words(doc().data, 2)).toEqual(['Secret', '2', 'Public', '2'])
    expect(ids()).toEqual([['h'], ['r'], []])
  })

  it('changes nothing when the question is answered Cancel, and says when there is no mark', async () => {
    const { dispatch, doc, ids, store, id } = await marked()
    const before = doc().data
    answer = false
    await dispatch('apply-redactions')
    await until(() => questions.length === 1)
    expect(doc().data).toBe(before)
    expect(ids()).toEqual([['h'], ['r'], []])
    store.deleteAnnotation(id, 'r')
    await dispatch('apply-redactions')
    await until(() => messages.length === 1)
    expect(messages).toEqual([
      'There are no redaction marks to apply. Use the redaction tool to mark areas first.',
    ])
    expect(questions).toHaveLength(1)
  })
})

describe('before saving', () => {
  it.each([
    ['saved without applying', 'save', false, true, true],
    ['applied first', 'save', true, true, false],
    ['printed without applying', 'print', false, true, true],
    // Cancel (Escape): nothing is written, the mark stays.
    ['saving cancelled', 'save', null, false, true],
    ['printing cancelled', 'print', null, false, true],
  ] as const)('with a mark, %s', async (_, purpose, apply, goesOn, textKept) => {
    const { doc, ids } = await marked()
    answer = apply
    expect(await hubExtensions.checkRedactionsBeforeSave!(doc(), purpose)).toBe(goesOn)
    const [ending, without] =
      purpose === 'print'
        ? ['before printing?', 'Print without applying']
        : ['before saving?', 'Save without applying']
    expect(questions).toEqual([
      {
        title: 'Apply Redactions',
        kind: 'warning',
        yesLabel: 'Apply',
        noLabel: without,
        // Enter applies; the other answer writes the words under the mark.
        defaultButton: 'yes',
        cancelLabel: 'Cancel',
        message: `This document has 1 unapplied redaction mark. Until applied, it only covers content visually — the data underneath remains in the file and can be extracted.\n\nApply it permanently now ${ending}`,
      },
    ])
    expect(words(doc().data, 2).includes('Secret')).toBe(textKept)
    expect(ids()[1].includes('r')).toBe(apply !== true)
  })

  it('applying rewrites the crash-recovery copy at once: its bytes and state no longer hold the words', async () => {
    const { doc, store } = await marked()
    const { RecoverySync } = await import('../recovery/recoverySync')
    const copy: { data: Uint8Array; state: string } = { data: new Uint8Array(), state: '' }
    const sync = new RecoverySync(
      {
        writeData: async (_id, data) => void (copy.data = data),
        writeState: async (_id, state) => void (copy.state = state),
        remove: async () => {},
      },
      () => store.documents,
    )
    hubExtensions.syncRecoveryNow = () => sync.syncNow()
    onTestFinished(() => void delete hubExtensions.syncRecoveryNow)
    await sync.sync()
    expect(words(copy.data, 2)).toContain('Secret')
    expect(copy.state).toContain('"redaction"')
    answer = true
    expect(await hubExtensions.checkRedactionsBeforeSave!(doc(), 'save')).toBe(true)
    // No regular run in between: the apply itself brought the copy in line.
    expect(copy.data).toBe(doc().data)
    expect(words(copy.data, 2)).toEqual([])
    expect(copy.state).not.toContain('"redaction"')
  })

  it('stops the save when applying fails, leaving the document as it was; asks nothing without marks', async () => {
    const { doc, ids, store, id } = await marked()
    const before = doc().data
    setPageBurner(async () => {
      throw new Error('no canvas today')
    })
    expect(await hubExtensions.checkRedactionsBeforeSave!(doc())).toBe(false)
    expect(messages).toEqual(['Error applying redactions: no canvas today'])
    expect(doc().data).toBe(before)
    expect(ids()).toEqual([['h'], ['r'], []])
    expect(store.getDocumentHistory(id).undoStack.map((s) => s.label?.key)).not.toContain(
      'history.redactionsApplied',
    )
    store.deleteAnnotation(id, 'r')
    questions.length = 0
    expect(await hubExtensions.checkRedactionsBeforeSave!(doc())).toBe(true)
    expect(questions).toEqual([])
  })

  it('finds the hidden words in bookmarks not unfolded yet, and takes them out', async () => {
    const { store, dispatch, doc, id } = await marked()
    const { completeOutline, readOutlineByLevels } = await import('../../document/outlineReading')
    const entry = (node: string, title: string, children: boolean) => ({
      node,
      title,
      page: 1,
      count: -1,
      children,
    })
    const ipc = {
      openOutline: async () => ({ reader: 'r', items: [entry('1 0', 'Chapter', true)] }),
      readOutlineChildren: async (_: string, nodes: (string | null)[]) =>
        nodes.map(() => [entry('2 0', 'About Secret 2', false)]),
      closeOutline: async () => {},
    }
    const data = doc().data
    store.updateDocument(id, { outline: (await readOutlineByLevels(data, async () => data, ipc))! })
    expect(doc().outline[0].unread).toBeTruthy()
    expect(await dispatch('apply-redactions')).toBe(true)
    await until(() => doc().data !== data)
    expect(questions.map((q) => q.message).join('\n')).toContain('About Secret 2')
    const outline = await completeOutline(doc().outline)
    expect(outline[0].children.map((o) => o.title)).toHaveLength(1)
    expect(outline[0].children[0].title).not.toContain('Secret')
  })

  it('Save & Flatten after applying: the words are gone, a black box in their place, the edited outline kept', async () => {
    const { store, doc, id } = await marked()
    store.updateDocument(id, {
      outline: [{ id: 'o1', title: 'Edited chapter', pageNumber: 3, expanded: true, children: [] }],
    })
    const written: Uint8Array[] = []
    const { t } = createInterfaceI18n('en').global
    const work = createPageWork({
      store,
      t: (k, p) => (p ? t(k, p) : t(k)),
      savePDFFile: async (bytes, name) => (written.push(bytes), name),
    })
    expect(await work.saveFlattened()).toBe(true)
    expect(questions).toHaveLength(1)
    const [flat] = written
    expect(words(flat, 2)).toEqual([])
    expect(words(flat, 1)).toEqual(['Secret', '1', 'Public', '1'])
    expect(darkShare(pdftoppm(flat, 2), { x: 72, y: 70, width: 120, height: 26 })).toBeGreaterThan(
      0.95,
    )
    const { run, tempFolder } = await import('../../testing/pdfTools')
    const path = `${tempFolder()}/flat.pdf`
    ;(await import('node:fs')).writeFileSync(path, flat)
    expect(run('qpdf', ['--json', '--json-key=outlines', path])).toContain('Edited chapter')
    // The open document holds the applied pages; the outline stays as edited.
    expect(words(doc().data, 2)).toEqual([])
    expect(doc().outline.map((o) => o.title)).toEqual(['Edited chapter'])
  })
})

describe('Save & Flatten without applying', () => {
  it.each([
    ['vector', false],
    ['pictures', true],
  ])(
    'the %s copy draws no box over words it keeps: the marks stay marks, and the notice says so',
    async (_route, asImage) => {
      answer = false
      const { store, doc } = await marked()
      const written: Uint8Array[] = []
      const { t } = createInterfaceI18n('en').global
      const work = createPageWork({
        store,
        t: (k, p, n) => (n !== undefined ? t(k, p ?? {}, n) : p ? t(k, p) : t(k)),
        savePDFFile: async (bytes, name) => (written.push(bytes), name),
      })
      const { saveFlattenedPDF, setPageRenderer } = await import('../pages/flatten')
      const { popplerPicture } = await import('../../testing/pdfTools')
      setPageRenderer(async (source, index, dpi) => popplerPicture(source, index, dpi))
      onTestFinished(() => setPageRenderer(null))
      const flat = asImage
        ? await saveFlattenedPDF(
            doc().data,
            doc().pages,
            new Map(doc().pages.map((p) => [p.pageNumber, p.annotations])),
            {
              asImage: true,
              keepRedactionMarks: true,
            },
          )
        : (expect(await work.saveFlattened()).toBe(true), written[0])
      if (!asImage) {
        expect(questions).toHaveLength(1)
        const { passingNotice } = await import('../../shell/messages')
        expect(passingNotice.text).toBe(
          'Flattened copy saved. Its 1 redaction mark was not applied: it stays a mark, and what it covers is still in the file.',
        )
        expect(words(flat, 2)).toEqual(['Secret', '2', 'Public', '2'])
      }
      // No black box where the words are: the copy does not look redacted.
      expect(darkShare(pdftoppm(flat, 2), { x: 72, y: 70, width: 120, height: 26 })).toBeLessThan(
        0.5,
      )
      // The mark is kept as the program's record, to be applied when the copy is opened again.
      const reopened = await (await import('../../document')).loadPDFDocument(flat, 'flat.pdf')
      const kept = reopened.pages.flatMap((p) => p.annotations)
      expect(kept.map((a) => [a.type, a.pageNumber])).toEqual([['redaction', 2]])
      // The open document still holds its mark.
      expect(doc().pages[1].annotations.map((a) => a.type)).toEqual(['redaction'])
    },
  )
})

describe('printing without applying', () => {
  it.each([
    ['vector', false],
    ['pictures', true],
  ])(
    'the %s copy shows each mark as its outline, never as a box over words it keeps',
    async (_route, asImage) => {
      const { doc } = await marked()
      const { flattenedCopy } = await import('../print/printService')
      const { setPageRenderer } = await import('../pages/flatten')
      const { popplerPicture } = await import('../../testing/pdfTools')
      setPageRenderer(async (source, index, dpi) => popplerPicture(source, index, dpi))
      onTestFinished(() => setPageRenderer(null))
      const printed = await flattenedCopy(doc(), doc().pages, asImage)
      if (!asImage) expect(words(printed, 2)).toEqual(['Secret', '2', 'Public', '2'])
      const page = pdftoppm(printed, 2)
      // Inside the mark: the words, no filled box that would look redacted.
      expect(darkShare(page, { x: 72, y: 70, width: 120, height: 26 })).toBeLessThan(0.5)
      // Its edge (top side of the box at 60, 66, 200 × 34) is drawn.
      expect(darkShare(page, { x: 64, y: 65, width: 190, height: 2 })).toBeGreaterThan(0.3)
    },
  )
})

describe('removing all marks', () => {
  it('deletes every mark in one undo step and says how many', async () => {
    const { store, dispatch, ids, id } = await marked()
    store.addAnnotation(id, annotation('redaction', { id: 'r3', pageNumber: 3 }))
    await dispatch('remove-redaction-marks')
    expect(ids()).toEqual([['h'], [], []])
    await until(() => messages.length === 1)
    expect(messages).toEqual(['2 redaction marks removed. Edit → Undo puts them back.'])
    const step = store.getDocumentHistory(id).undoStack.at(-1)!
    expect(step.label).toMatchObject({ key: 'history.removeRedactionMarks', params: { count: 2 } })
    store.undo()
    expect(ids()).toEqual([['h'], ['r'], ['r3']])
  })
})
