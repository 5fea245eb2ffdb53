import { describe, expect, it, vi } from 'vitest'
import type { PDFDocumentProxy } from '../../pdfjs'
import { ThumbnailMaker } from './thumbnails'

function maker(bytes: { current: Uint8Array }) {
  const drawn: string[] = []
  const seen: number[] = []
  const fake = {} as PDFDocumentProxy
  const open = vi.fn(async () => fake)
  const m = new ThumbnailMaker(
    () => bytes.current,
    (made) => seen.push(made.size),
    async (_pdf, index, rotation, width) => {
      drawn.push(width ? `${index}@${rotation}/${width}` : `${index}@${rotation}`)
      return `data:image/jpeg;base64,${index}`
    },
    open,
  )
  return { m, drawn, seen, open }
}

const settle = () => new Promise((r) => setTimeout(r, 0))

describe('ThumbnailMaker', () => {
  it('makes each page once per rotation and byte array, not per byte length', async () => {
    const bytes = { current: new Uint8Array([1, 2, 3]) }
    const { m, drawn, open } = maker(bytes)
    m.request(0, 0)
    m.request(1, 0)
    m.request(0, 0)
    await settle()
    expect(drawn).toEqual(['0@0', '1@0'])
    m.request(0, 0)
    await settle()
    expect(drawn).toHaveLength(2)
    // The same length, other bytes (an edit): all made anew from a new document.
    bytes.current = new Uint8Array([1, 2, 4])
    m.request(0, 0)
    await settle()
    expect(drawn).toEqual(['0@0', '1@0', '0@0'])
    expect(m.made.has(1)).toBe(false)
    expect(open).toHaveBeenCalledTimes(2)
  })

  it('drops only the turned or removed pages', async () => {
    const bytes = { current: new Uint8Array([9]) }
    const { m } = maker(bytes)
    for (const i of [0, 1, 2]) m.request(i, 0)
    await settle()
    await settle()
    m.keepPages([
      { originalPageIndex: 0, rotation: 90 },
      { originalPageIndex: 2, rotation: 0 },
    ])
    expect([...m.made.keys()]).toEqual([2])
  })

  it('makes a page again only when its entry grew wider than its picture', async () => {
    const bytes = { current: new Uint8Array([7]) }
    const { m, drawn } = maker(bytes)
    m.request(0, 0, 200)
    await settle()
    m.request(0, 0, 150)
    await settle()
    expect(drawn).toEqual(['0@0/200'])
    m.request(0, 0, 400)
    await settle()
    expect(drawn).toEqual(['0@0/200', '0@0/400'])
    expect(m.made.get(0)).toMatchObject({ width: 400, url: 'data:image/jpeg;base64,0' })
    // Requests queued behind two running renders are merged at the widest.
    for (const i of [1, 2]) m.request(i, 0, 100)
    m.request(3, 0, 100)
    m.request(3, 0, 300)
    await settle()
    await settle()
    expect(drawn.filter((d) => d.startsWith('3@'))).toEqual(['3@0/300'])
  })
})
