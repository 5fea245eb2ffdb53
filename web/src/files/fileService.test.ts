import { beforeEach, describe, expect, it, vi } from 'vitest'

const replies = new Map<string, (args: Record<string, unknown>) => unknown>()
const sent: Array<[string, Record<string, unknown>]> = []
vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    sent.push([name, args])
    const r = replies.get(name)
    if (!r) throw `Command ${name} not found`
    return r(args)
  }),
}))

const fs = await import('./fileService')

it('tells PDF bytes by their first KiB', () => {
  const late = new Uint8Array(1100)
  late.set([37, 80, 68, 70], 1019)
  expect(fs.looksLikePdf(late)).toBe(true)
  late.fill(0).set([37, 80, 68, 70], 1021)
  expect(fs.looksLikePdf(late)).toBe(false)
})

beforeEach(() => {
  localStorage.clear()
  replies.clear()
  sent.length = 0
})

describe('Base64', () => {
  it('round-trips bytes across many 32 KiB slices', () => {
    const bytes = new Uint8Array(100_003).map((_, i) => (i * 7) % 256)
    const text = fs.uint8ArrayToBase64(bytes)
    expect(text).toBe(Buffer.from(bytes).toString('base64'))
    expect(fs.base64ToUint8Array(text)).toEqual(bytes)
  })
})

describe('pickers', () => {
  it('start in the last folder and remember the chosen one', async () => {
    replies.set('open_pdf_dialog', () => ({ path: '/docs/sub/a.pdf', name: 'a.pdf', data: [1, 2] }))
    const first = await fs.openPDFFile()
    expect(first).toEqual({ path: '/docs/sub/a.pdf', name: 'a.pdf', data: new Uint8Array([1, 2]) })
    expect(sent[0][1]).toEqual({ currentFolder: null })
    await fs.openPDFFile()
    expect(sent[1][1]).toEqual({ currentFolder: '/docs/sub' })
  })

  it('a cancelled picker gives null or an empty list', async () => {
    replies.set('open_pdf_dialog', () => null)
    replies.set('open_pdfs_dialog', () => [])
    expect(await fs.openPDFFile()).toBeNull()
    expect(await fs.openMultiplePDFFiles()).toEqual([])
  })

  it('the merge picker keeps pdf and image, anything else is a document', async () => {
    replies.set('open_files_dialog', () => [
      { path: 'C:\\in\\a.pdf', data: new Uint8Array([1]), file_type: 'pdf' },
      { path: '/in/b.png', data: [2], file_type: 'image' },
      { path: '/in/c.docx', data: [3], file_type: 'word' },
    ])
    const files = await fs.openFilesForMerge()
    expect(files.map((f) => [f.name, f.fileType])).toEqual([
      ['a.pdf', 'pdf'],
      ['b.png', 'image'],
      ['c.docx', 'document'],
    ])
    expect(localStorage.getItem(fs.LAST_DIR_KEY)).toBe('C:\\in')
  })

  it.each([
    ['/docs/report.pdf', '/docs'],
    ['C:\\work\\report.pdf', 'C:\\work'],
    [null, '/last'],
    ['report.pdf', '/last'],
  ])('a copy of %s is saved from, and a folder chosen from, %s', async (near, folder) => {
    localStorage.setItem(fs.LAST_DIR_KEY, '/last')
    replies.set('save_pdf_dialog', () => null)
    replies.set('choose_folder_dialog', () => null)
    await fs.savePDFFile(new Uint8Array([1]), 'copy.pdf', near)
    await fs.chooseFolder('Where', near)
    expect(sent.map(([, args]) => args.currentFolder)).toEqual([folder, folder])
  })

  it('save dialogs get the name, the bytes themselves and the folder', async () => {
    localStorage.setItem(fs.LAST_DIR_KEY, '/out')
    replies.set('save_pdf_dialog', () => '/elsewhere/x.pdf')
    replies.set('save_file_dialog', () => null)
    const doc = new Uint8Array([1, 2, 3])
    expect(await fs.savePDFFile(doc, '/old/place/report.pdf')).toBe('/elsewhere/x.pdf')
    expect(sent[0][1]).toEqual({ defaultName: 'report.pdf', data: doc, currentFolder: '/out' })
    expect((sent[0][1] as { data: unknown }).data).toBe(doc)
    expect(localStorage.getItem(fs.LAST_DIR_KEY)).toBe('/elsewhere')
    expect(await fs.saveFileAs(new Uint8Array([1]), 'a.txt', [])).toBeNull()
    expect(sent[1][1]).toMatchObject({ filterName: 'File', extensions: [] })
    await fs.saveFileAs(new Uint8Array([1]), 'a.docx', ['docx', 'odt'])
    expect(sent[2][1]).toMatchObject({ filterName: 'DOCX' })
  })

  it.each([
    ['bytes', new Uint8Array([37, 80, 68, 70])],
    ['Base64 text', 'JVBERg=='],
  ])('convertDocumentToPdf sends bytes and takes the PDF back as %s', async (_form, answer) => {
    replies.set('convert_document_to_pdf', () => answer)
    const doc = new Uint8Array([1, 2])
    expect(Array.from(await fs.convertDocumentToPdf(doc, 'a.docx'))).toEqual([37, 80, 68, 70])
    expect(sent[0]).toEqual(['convert_document_to_pdf', { data: doc, filename: 'a.docx' }])
  })

  it('chooseFolder remembers the folder itself', async () => {
    replies.set('choose_folder_dialog', () => '/batch/in')
    expect(await fs.chooseFolder()).toBe('/batch/in')
    expect(sent[0][1]).toEqual({ currentFolder: null, title: null })
    expect(localStorage.getItem(fs.LAST_DIR_KEY)).toBe('/batch/in')
  })

  it('saveToPath sends the bytes and fails with the cause', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    replies.set('write_pdf_file', () => {
      throw 'Failed to write file: Read-only file system'
    })
    const doc = new Uint8Array([255])
    await expect(fs.saveToPath(doc, '/ro/a.pdf')).rejects.toThrow(
      'Failed to write file: Read-only file system',
    )
    expect(sent[0]).toEqual(['write_pdf_file', { path: '/ro/a.pdf', data: doc }])
  })
})

describe('a file marked read-only', () => {
  it.each([
    [true, ['write_pdf_file', 'plugin:dialog|ask', 'write_pdf_file'], null],
    [
      false,
      ['write_pdf_file', 'plugin:dialog|ask'],
      'Failed to write file: The file is read-only',
    ],
  ])('is replaced only when the user says so (%s)', async (yes, asked, failure) => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    replies.set('write_pdf_file', (args) => {
      if (!args.replaceReadOnly) throw 'Failed to write file: The file is read-only'
      return null
    })
    replies.set('plugin:dialog|ask', () => yes)
    const doc = new Uint8Array([37])
    const saving = fs.saveToPath(doc, '/home/u/signed.pdf')
    if (failure) await expect(saving).rejects.toThrow(failure)
    else await saving
    expect(sent.map(([name]) => name)).toEqual(asked)
    expect(sent[1][1]).toMatchObject({
      message: '“signed.pdf” is marked read-only. Replace it with this save anyway?',
      title: 'Read-Only File',
      yesLabel: 'Replace',
      noLabel: 'Keep the File',
      kind: 'warning',
    })
    if (yes)
      expect(sent[2][1]).toEqual({ path: '/home/u/signed.pdf', data: doc, replaceReadOnly: true })
  })
})

describe('picture shrinking', () => {
  it.each([
    [2400, 1200, 1200, 600],
    [1200, 2400, 600, 1200],
    [800, 600, 800, 600],
    [1201, 1201, 1200, 1200],
  ])('%ix%i becomes %ix%i', (w, h, ew, eh) => {
    expect(fs.shrunkSize(w, h, 1200)).toEqual({ width: ew, height: eh })
  })

  it('finds transparency by sampling about a thousand pixels', () => {
    const opaque = new Uint8ClampedArray(4 * 10_000).fill(255)
    expect(fs.hasTransparency(opaque)).toBe(false)
    opaque[4 * 5000 + 3] = 0
    expect(fs.hasTransparency(opaque)).toBe(true)
  })
})
