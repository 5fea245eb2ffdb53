import { describe, expect, it, vi } from 'vitest'
import { PDFDocument, StandardFonts } from 'pdf-lib'

const convert = vi.hoisted(() => ({ answer: (): Promise<Uint8Array> => Promise.reject('unset') }))
vi.mock('../../ipc/commands', () => ({ convertPdfToDocument: () => convert.answer() }))

const { exportPdfToWord, exportPdfToOpenDocumentText } = await import('./pdfToOffice')

async function twoPages(): Promise<Uint8Array> {
  const doc = await PDFDocument.create()
  const font = await doc.embedFont(StandardFonts.Helvetica)
  for (const words of ['First page words', 'Second page words'])
    doc.addPage([300, 300]).drawText(words, { x: 20, y: 250, size: 12, font })
  return doc.save()
}

describe('the Word route', () => {
  it('rebuilds the document itself only when no converter is installed', async () => {
    convert.answer = () => Promise.reject('No PDF converter available. Install Microsoft Word or LibreOffice.')
    const answer = await exportPdfToWord(await twoPages())
    expect(answer.engine).toBe('builtin')
    expect(answer.bytes.slice(0, 2)).toEqual(new Uint8Array([0x50, 0x4b]))
  })

  it.each([
    'The conversion failed: LibreOffice did not finish within 300 seconds',
    'The conversion failed: LibreOffice ended with status 1: Error: source file could not be loaded',
  ])('a converter that is there and fails says what failed: %s', async (failure) => {
    convert.answer = () => Promise.reject(failure)
    const pdf = await twoPages()
    await expect(exportPdfToWord(pdf)).rejects.toBe(failure)
    await expect(exportPdfToOpenDocumentText(pdf)).rejects.toBe(failure)
  })

  it("answers the converter's document, and says while the converter works", async () => {
    const heard: boolean[] = []
    convert.answer = () => {
      heard.push(true)
      return Promise.resolve(new Uint8Array([0x50, 0x4b, 3, 4]))
    }
    const answer = await exportPdfToWord(await twoPages(), {
      onConverter: (running) => heard.push(running),
    })
    expect(answer.engine).toBe('converter')
    // Told before the converter is asked (then the stand-in's own mark), and after.
    expect(heard).toEqual([true, true, false])
  })
})
