// Batch Compress with the back end's compressor stood in for: a result larger
// than the source is not kept (the original's bytes are written, and the row
// says so), and the back end's reader's own words never reach the list.
import { afterAll, describe, expect, it, vi } from 'vitest'
import { readFileSync } from 'node:fs'
import { ghostscriptPdf, removeTempFolders, tempFolder } from '../../testing/pdfTools'

const compressed = vi.hoisted(() => ({
  answer: (b: Uint8Array): Promise<Uint8Array> => Promise.resolve(b),
}))
vi.mock('../../ipc/commands', async (original) => ({
  ...(await original<typeof import('../../ipc/commands')>()),
  compressPdf: async (bytes: Uint8Array) => ({ data: await compressed.answer(bytes) }),
}))
const { runBatch } = await import('./batchService')

afterAll(removeTempFolders)

const source = ghostscriptPdf(
  '%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (Small) show showpage',
)
const files = [{ name: 'Small.pdf', path: '/in/Small.pdf' }]
const read = async () => source
const write = async (folder: string, name: string, bytes: Uint8Array) => {
  const { writeFileSync } = await import('node:fs')
  writeFileSync(`${folder}/${name}`, bytes)
  return `${folder}/${name}`
}

describe('batch Compress', () => {
  it('keeps the original when the compressed file is larger, and says so', async () => {
    // A compressor that makes the file larger (as Ghostscript does to one already small).
    compressed.answer = async (b) => new Uint8Array([...b, ...new Uint8Array(4096).fill(0x20)])
    const out = tempFolder()
    const [result] = await runBatch(files, 'compress', out, { read, write })
    expect(result).toMatchObject({
      name: 'Small.pdf',
      bytesIn: source.length,
      bytesOut: source.length,
      detail: { kind: 'compress', keptOriginal: true },
    })
    expect(new Uint8Array(readFileSync(`${out}/Small.pdf`))).toEqual(source)
  })

  it('writes a smaller result as it is', async () => {
    const smaller = ghostscriptPdf('%!PS\nshowpage')
    compressed.answer = async () => smaller
    const [result] = await runBatch(files, 'compress', tempFolder(), { read, write })
    expect(result).toMatchObject({ bytesOut: smaller.length })
    expect(result).not.toHaveProperty('detail')
  })

  it.each([
    [
      'a text',
      new Error(
        'Could not read the PDF: document: unable to find trailer dictionary while recovering damaged file',
      ),
    ],
    [
      "the back end's keyed record",
      {
        key: 'batch.notReadable',
        message:
          'Could not read the PDF: document: unable to find trailer dictionary while recovering damaged file',
        params: {},
      },
    ],
  ])(
    "lists a file the back end cannot read in the catalogue's words, once (%s)",
    async (_, failure) => {
      compressed.answer = () => Promise.reject(failure)
      const [result] = await runBatch(files, 'compress', tempFolder(), { read, write })
      expect(result).toEqual({
        name: 'Small.pdf',
        error: 'not a readable PDF: it is damaged, or not a PDF at all',
        stopped: false,
      })
    },
  )
})
