// Saving a document whose replaced words lie under the editors' covers: the
// command writing the file takes them out, so the document crosses to the
// back end once (no separate removal); when they cannot be taken out,
// nothing is written and the person is asked, the answer "keep" leaving the
// document unsaved with the catalogue's words, "save anyway" writing it
// without the removal. Save As does the same through its dialog; bytes for
// encryption have the words taken out before they are encrypted.
import { beforeEach, describe, expect, it, vi } from 'vitest'

const sent: Array<[string, Record<string, unknown>]> = []
let failRemoval = false
let answer = false
vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  isIpcAvailable: () => true,
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    sent.push([name, args])
    if (name === 'plugin:dialog|ask') return answer
    if (args.covers && failRemoval)
      throw 'Could not take the replaced words out: Could not read page content: bad stream'
    if (name === 'save_pdf_dialog') return '/home/u/copy.pdf'
    if (name === 'remove_covered_text') return new Uint8Array(args.data as Uint8Array)
    return null
  }),
}))

const { savePDF } = await import('../document')
const { pagesPdf } = await import('../testing/pdfTools')
const { annotation } = await import('../testing/records')
const fs = await import('./fileService')
type PageRecord = import('../document/records').PageRecord

const pages = [0, 1].map(
  (i) =>
    ({
      pageNumber: i + 1,
      originalPageIndex: i,
      rotation: 0,
      annotations: [],
    }) as unknown as PageRecord,
)
const records = {
  2: [annotation('rectangle', { pageNumber: 2, x: 50, y: 60, locked: true, fillStyle: 'solid' })],
}
const covers = [{ pageIndex: 1, rects: [[50, 60, 120, 30]] }]
const withData = () => sent.filter(([, args]) => args.data !== undefined)

beforeEach(() => {
  sent.length = 0
  failRemoval = false
})

const writes: Array<[string, (bytes: Uint8Array) => Promise<unknown>]> = [
  ['write_pdf_file', (bytes) => fs.saveToPath(bytes, '/home/u/doc.pdf')],
  ['save_pdf_dialog', (bytes) => fs.savePDFFile(bytes, 'doc.pdf')],
]

describe.each(writes)('saving through %s', (command, write) => {
  it('sends the document once, with the covers for the writer to take out', async () => {
    const bytes = await savePDF(pagesPdf(2), pages, records, undefined, { coversToWriter: true })
    await write(bytes)
    expect(withData().map(([name]) => name)).toEqual([command])
    expect(withData()[0][1].covers).toEqual(covers)
    expect(withData()[0][1].data).toBe(bytes)
  })

  it.each([
    [false, [command, 'plugin:dialog|ask']],
    [true, [command, 'plugin:dialog|ask', command]],
  ])('when the words cannot be taken out asks first (save anyway: %s)', async (yes, asked) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    vi.spyOn(console, 'error').mockImplementation(() => {})
    failRemoval = true
    answer = yes
    const bytes = await savePDF(pagesPdf(2), pages, records, undefined, { coversToWriter: true })
    const saving = write(bytes)
    if (yes) await saving
    else
      await expect(saving).rejects.toThrow(
        'The words you replaced could not be taken out of the file, so nothing was written.',
      )
    expect(sent.map(([name]) => name)).toEqual(asked)
    expect(sent[1][1]).toMatchObject({
      title: 'Replaced Words Still in the File',
      yesLabel: 'Save Anyway',
      noLabel: 'Don’t Save',
    })
    if (yes) expect(sent[2][1].covers).toBeUndefined()
  })
})

it('bytes written for others than a file writer have the words taken out before they leave', async () => {
  const bytes = await savePDF(pagesPdf(2), pages, records)
  expect(sent.map(([name, args]) => [name, args.covers])).toEqual([
    ['remove_covered_text', [{ pageIndex: 1, rects: [[50, 60, 120, 30]] }]],
  ])
  await fs.saveToPath(bytes, '/home/u/doc.pdf')
  expect(sent[1][1].covers).toBeUndefined()
})

it('bytes for a writer that cannot take the words out (encryption) have them taken out first, once', async () => {
  const { coversTakenOut } = await import('./coveredWrite')
  const bytes = await savePDF(pagesPdf(2), pages, records, undefined, { coversToWriter: true })
  const out = await coversTakenOut(bytes)
  expect(sent.map(([name, args]) => [name, args.covers])).toEqual([['remove_covered_text', covers]])
  expect(out).toEqual(bytes)
  // Bytes without covers left go through untouched.
  expect(await coversTakenOut(out)).toBe(out)
  expect(sent).toHaveLength(1)
})
