// @vitest-environment node
import { afterAll, describe, expect, it, vi } from 'vitest'
import { parsedIfRead, parsedOnce } from './parsedRecords'
import { annotation } from '../testing/records'
import { pagesPdf, qpdfJson, removeTempFolders } from '../testing/pdfTools'

// Counts the two parses the records cost: the Info dictionary's records and
// the pdf-lib read of the file's own annotations (and the per-annotation
// judgement a save would otherwise make again).
const counted = vi.hoisted(() => ({ stored: 0, own: 0, judged: 0 }))
vi.mock('./storedAnnotations', async (original) => {
  const real = await original<typeof import('./storedAnnotations')>()
  return {
    ...real,
    parseStoredAnnotations: (text: string) => {
      counted.stored++
      return real.parseStoredAnnotations(text)
    },
  }
})
vi.mock('./ownAnnotations', async (original) => {
  const real = await original<typeof import('./ownAnnotations')>()
  return {
    ...real,
    readOwnAnnotationsAside: (bytes: Uint8Array) => {
      counted.own++
      return real.readOwnAnnotations(bytes)
    },
  }
})
vi.mock('./sharedAnnotations', async (original) => {
  const real = await original<typeof import('./sharedAnnotations')>()
  return {
    ...real,
    keptAsChangedElsewhere: (...args: Parameters<typeof real.keptAsChangedElsewhere>) => {
      counted.judged++
      return real.keptAsChangedElsewhere(...args)
    },
  }
})

const { loadPDFDocument, savePDF } = await import('./index')

afterAll(removeTempFolders)

describe('a read kept per document bytes', () => {
  it('reads once per bytes, again after the bytes changed, and again after a failure', async () => {
    const bytes = new Uint8Array(200_000).fill(7)
    let reads = 0
    const read = () => Promise.resolve(++reads)
    expect(parsedIfRead(bytes, 'x')).toBeUndefined()
    expect(await parsedOnce(bytes, 'x', read)).toBe(1)
    expect(await parsedOnce(bytes, 'x', read)).toBe(1)
    expect(await parsedIfRead(bytes, 'x')).toBe(1)
    // Another kind is its own read; a copy of the bytes is other bytes.
    expect(await parsedOnce(bytes, 'y', read)).toBe(2)
    expect(await parsedOnce(bytes.slice(), 'x', read)).toBe(3)
    // A change at either end of the same array (a header, an appended update).
    for (const at of [10, bytes.length - 10]) {
      bytes[at] = 8
      expect(parsedIfRead(bytes, 'x')).toBeUndefined()
      const again = await parsedOnce(bytes, 'x', read)
      expect(await parsedOnce(bytes, 'x', read)).toBe(again)
    }
    expect(reads).toBe(5)
    // A read that failed is made again by the next reader.
    const failing = new Uint8Array(10)
    await expect(parsedOnce(failing, 'x', () => Promise.reject(new Error('no')))).rejects.toThrow()
    expect(await parsedOnce(failing, 'x', read)).toBe(6)
  })
})

describe('the records of a file', () => {
  it('are parsed once per document bytes: each opening gets its own copy, and a save reads nothing again', async () => {
    const first = await loadPDFDocument(pagesPdf(2), 'plain.pdf')
    const records = [
      annotation('rectangle', { id: 'box-1', x: 100, y: 100 }),
      annotation('text', { id: 'words-1', x: 100, y: 300, content: 'Kept words' }),
    ]
    const saved = await savePDF(first.data, first.pages, new Map([[1, records]]))
    counted.stored = counted.own = counted.judged = 0

    const opened = await loadPDFDocument(saved, 'marked.pdf')
    const again = await loadPDFDocument(saved, 'marked.pdf')
    expect(counted).toEqual({ stored: 1, own: 1, judged: 0 })
    expect(again.pages[0].annotations).toEqual(opened.pages[0].annotations)
    expect(opened.pages[0].annotations.map((r) => r.id).sort()).toEqual(['box-1', 'words-1'])
    // Each opening changes its own records only.
    opened.pages[0].annotations[0].content = 'changed'
    expect(again.pages[0].annotations[0].content).not.toBe('changed')

    // A save of those bytes takes the own annotations as the opening read
    // them, and writes the same file as when it judges each one itself.
    const resaved = await savePDF(
      opened.data,
      opened.pages,
      new Map([[1, again.pages[0].annotations]]),
    )
    expect(counted).toEqual({ stored: 1, own: 1, judged: 0 })
    const judgedHere = await savePDF(
      saved.slice(),
      opened.pages,
      new Map([[1, again.pages[0].annotations]]),
    )
    expect(counted.judged).toBe(2)
    const annots = (bytes: Uint8Array) => {
      const json = qpdfJson(bytes)
      const page = json.qpdf[1][`obj:${json.pages[0].object}`].value as Record<string, unknown>
      return (page['/Annots'] as string[]).length
    }
    expect(annots(resaved)).toBe(2)
    expect(annots(judgedHere)).toBe(2)

    // Bytes changed in place (the end of the file) are read again.
    const changed = saved
    changed[changed.length - 1] = changed[changed.length - 1] === 0x0a ? 0x20 : 0x0a
    await loadPDFDocument(changed, 'marked.pdf')
    expect(counted).toMatchObject({ stored: 2, own: 2 })
  })
})
