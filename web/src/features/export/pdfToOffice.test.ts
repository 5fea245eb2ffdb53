import { describe, expect, it, vi } from 'vitest'
import { PDFDocument, StandardFonts } from 'pdf-lib'

const convert = vi.hoisted(() => ({
  answer: (_work?: string): Promise<Uint8Array> => Promise.reject('unset'),
  progress: new Map<
    string,
    (p: { workId: string; stage: string; done: number; total: number }) => void
  >(),
  cancelled: [] as string[],
}))
vi.mock('../../ipc/commands', async (original) => ({
  ...(await original<typeof import('../../ipc/commands')>()),
  convertPdfToDocument: (_bytes: Uint8Array, _target: string, work?: string) =>
    convert.answer(work),
  newWorkId: () => `work-${convert.progress.size + convert.cancelled.length + 1}`,
  WORK_CANCELLED: 'The operation was cancelled',
  listenWorkProgress: async (
    work: string,
    handler: (p: { workId: string; stage: string; done: number; total: number }) => void,
  ) => {
    convert.progress.set(work, handler)
    return () => convert.progress.delete(work)
  },
  cancelExternalWork: async (work: string) => {
    convert.cancelled.push(work)
    return true
  },
}))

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
    convert.answer = () =>
      Promise.reject('No PDF converter available. Install Microsoft Word or LibreOffice.')
    const answer = await exportPdfToWord(await twoPages())
    expect(answer.engine).toBe('builtin')
    expect(answer.converterFailed).toBeUndefined()
    expect(answer.bytes.slice(0, 2)).toEqual(new Uint8Array([0x50, 0x4b]))
  })

  it.each([
    'The conversion failed: LibreOffice did not finish within 300 seconds',
    'The conversion failed: LibreOffice ended with status 1: Error: source file could not be loaded',
  ])(
    'a converter that is there and fails leaves the file to the built-in route: %s',
    async (failure) => {
      convert.answer = () => Promise.reject(failure)
      const pdf = await twoPages()
      for (const answer of [await exportPdfToWord(pdf), await exportPdfToOpenDocumentText(pdf)]) {
        expect(answer).toMatchObject({ engine: 'builtin', converterFailed: true })
        expect(answer.bytes.slice(0, 2)).toEqual(new Uint8Array([0x50, 0x4b]))
      }
    },
  )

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

  it("tells the converter's stages as the back end sends them for its work", async () => {
    const steps: Array<{ stage: string; done: number; total: number }> = []
    convert.answer = async (work) => {
      const tell = convert.progress.get(work!)!
      tell({ workId: work!, stage: 'import', done: 0, total: 0 })
      tell({ workId: work!, stage: 'pages', done: 1, total: 2 })
      tell({ workId: work!, stage: 'pages', done: 2, total: 2 })
      tell({ workId: work!, stage: 'export', done: 0, total: 0 })
      return new Uint8Array([0x50, 0x4b, 3, 4])
    }
    const answer = await exportPdfToWord(await twoPages(), {
      onConverterStep: (s) => steps.push(s),
    })
    expect(answer.engine).toBe('converter')
    expect(steps.map((s) => `${s.stage} ${s.done}/${s.total}`)).toEqual([
      'import 0/0',
      'pages 1/2',
      'pages 2/2',
      'export 0/0',
    ])
    expect(convert.progress.size).toBe(0) // no longer listening
  })

  it('Cancel stops the converter of its work at once and rebuilds nothing', async () => {
    const stopper = new AbortController()
    let running = ''
    convert.answer = (work) =>
      new Promise((_, fail) => {
        running = work!
        // The back end answers a cancelled work so once it has killed the converter.
        const timer = setInterval(() => {
          if (convert.cancelled.includes(work!)) {
            clearInterval(timer)
            fail('The operation was cancelled')
          }
        }, 5)
      })
    const pending = exportPdfToWord(await twoPages(), { signal: stopper.signal })
    await vi.waitFor(() => expect(running).not.toBe(''))
    stopper.abort()
    await expect(pending).rejects.toMatchObject({ name: 'ExportStopped' })
    expect(convert.cancelled).toContain(running)
  })
})
