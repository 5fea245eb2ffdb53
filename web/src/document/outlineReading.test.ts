import { describe, expect, it } from 'vitest'
import type { OutlineEntry } from '../ipc/commands'
import {
  OPENING_BUDGET,
  completeOutline,
  hasUnreadBranches,
  readBranch,
  readOutlineByLevels,
} from './outlineReading'
import { remapOutline } from './outlineOrder'
import type { OutlineItem } from './records'
import { loadPDFDocument, savePDF } from './index'
import { closePdfJs, openPdfJs } from '../pdfjs'
import { pagesPdf } from '../testing/pdfTools'

interface Node {
  title: string
  page?: number | null
  count?: number
  kids?: string[]
}

/** The back end's outline commands over a table of nodes ("" is the root), counting its calls. */
function backEnd(nodes: Record<string, Node>) {
  const calls: (string | null)[][] = []
  const readers = new Set<string>()
  let opened = 0
  const entries = (parent: string): OutlineEntry[] =>
    (nodes[parent]?.kids ?? []).map((node) => ({
      node,
      title: nodes[node].title,
      page: nodes[node].page === undefined ? 0 : nodes[node].page!,
      count: nodes[node].count ?? 0,
      children: !!nodes[node].kids?.length,
    }))
  const ipc = {
    openOutline: async (data: unknown) => {
      const reader = `r${++opened}`
      readers.add(reader)
      return { reader, items: entries(''), data }
    },
    readOutlineChildren: async (reader: string, list: (string | null)[]) => {
      if (!readers.has(reader)) throw { $outlineGone: reader }
      calls.push(list)
      return list.map((node) => entries(node ?? ''))
    },
    closeOutline: async (reader: string) => {
      readers.delete(reader)
    },
  }
  return { ipc, calls, readers, opened: () => opened }
}

const bytes = new Uint8Array([1, 2, 3])
const whole = () => Promise.resolve(bytes)

function shape(items: readonly OutlineItem[]): unknown[] {
  return items.map((item) => [
    item.title,
    item.pageNumber,
    item.expanded,
    item.unread ? 'unread' : shape(item.children),
  ])
}

describe('outline read as it is unfolded', () => {
  const tree: Record<string, Node> = {
    '': { title: '', kids: ['1 0', '2 0', '3 0'] },
    '1 0': { title: 'open', count: 2, kids: ['4 0', '5 0'] },
    '2 0': { title: 'closed', count: -1, kids: ['6 0'] },
    '3 0': { title: 'no page', page: null },
    '4 0': { title: 'open below open', count: 1, page: 2, kids: ['7 0'] },
    '5 0': { title: 'closed below open', count: -1, kids: ['7 0', '8 0'] },
    '6 0': { title: 'loop', page: 1, kids: ['1 0', '9 0'] },
    '7 0': { title: 'deep', page: 3 },
    '8 0': { title: 'eight', page: 4 },
    '9 0': { title: 'nine', page: 5 },
  }

  it('reads the first level and open branches at opening, the rest when unfolded', async () => {
    const { ipc, calls } = backEnd(tree)
    const outline = (await readOutlineByLevels(bytes, whole, ipc))!
    expect(shape(outline)).toEqual([
      [
        'open',
        1,
        true,
        [
          ['open below open', 3, true, [['deep', 4, true, []]]],
          ['closed below open', 1, false, 'unread'],
        ],
      ],
      ['closed', 1, false, 'unread'],
      ['no page', 1, true, []],
    ])
    // One call a level of open branches.
    expect(calls).toEqual([['1 0'], ['4 0']])

    // 7 0 was met already; 1 0 under 6 0 leads back up the tree: both left out.
    const five = await readBranch(outline[0].children[1].unread!)
    expect(shape(five)).toEqual([['eight', 5, true, []]])
    const two = await readBranch(outline[1].unread!)
    expect(shape(two)).toEqual([['loop', 2, false, 'unread']])
    const six = await readBranch(two[0].unread!)
    expect(shape(six)).toEqual([['nine', 6, true, []]])
    // Read once: the same bookmarks (ids included) the next time, no call.
    const again = await readBranch(outline[1].unread!)
    expect(again.map((i) => i.id)).toEqual(two.map((i) => i.id))
    expect(calls).toHaveLength(5)
  })

  it('completes the outline for what needs it whole, leaving the outline shown as it was', async () => {
    const { ipc } = backEnd(tree)
    const outline = (await readOutlineByLevels(bytes, whole, ipc))!
    expect(hasUnreadBranches(outline)).toBe(true)
    const all = await completeOutline(outline)
    expect(hasUnreadBranches(all)).toBe(false)
    expect(shape(all)).toEqual([
      [
        'open',
        1,
        true,
        [
          ['open below open', 3, true, [['deep', 4, true, []]]],
          ['closed below open', 1, false, [['eight', 5, true, []]]],
        ],
      ],
      ['closed', 1, false, [['loop', 2, false, [['nine', 6, true, []]]]]],
      ['no page', 1, true, []],
    ])
    expect(hasUnreadBranches(outline)).toBe(true)
    expect(await completeOutline(all)).toBe(all)
    // Nothing of a branch not read goes into JSON (a recovery state).
    expect(JSON.stringify(outline[1])).not.toContain('unread')
  })

  it('moves the bookmarks of a branch read after the pages changed order', async () => {
    const { ipc } = backEnd(tree)
    const outline = (await readOutlineByLevels(bytes, whole, ipc))!
    // Six pages; page 5 (index 4) goes first.
    const moved = remapOutline(outline, [0, 1, 2, 3, 4, 5], [4, 0, 1, 2, 3, 5])
    expect(moved[0].children[0].pageNumber).toBe(4)
    const five = await readBranch(moved[0].children[1].unread!)
    expect(five.map((i) => i.pageNumber)).toEqual([1])
    const all = await completeOutline(moved)
    expect(all[1].children.map((i) => i.pageNumber)).toEqual([3])
    expect(all[1].children[0].children.map((i) => i.pageNumber)).toEqual([6])
  })

  it('opens the document again, once, when the back end let its reader go', async () => {
    const { ipc, readers, opened } = backEnd(tree)
    const outline = (await readOutlineByLevels(bytes, whole, ipc))!
    readers.clear()
    expect(shape(await readBranch(outline[1].unread!))).toEqual([['loop', 2, false, 'unread']])
    expect(opened()).toBe(2)
  })

  it('stops reading open branches at the budget, leaving the rest folded', async () => {
    const nodes: Record<string, Node> = { '': { title: '', kids: [] } }
    for (let i = 1; i <= 30; i++) {
      const node = `${i} 0`
      nodes[''].kids!.push(node)
      nodes[node] = { title: `t${i}`, count: 200, kids: [] }
      for (let j = 0; j < 200; j++) {
        const kid = `${i * 1000 + j} 0`
        nodes[node].kids!.push(kid)
        nodes[kid] = { title: 'k', count: 1, kids: [`${i * 1000000 + j} 0`] }
        nodes[`${i * 1000000 + j} 0`] = { title: 'leaf' }
      }
    }
    const { ipc } = backEnd(nodes)
    const outline = (await readOutlineByLevels(bytes, whole, ipc))!
    let read = 0
    for (const stack = [...outline]; stack.length;) {
      const item = stack.pop()!
      read++
      stack.push(...item.children)
      if (item.unread) expect(item.expanded).toBe(false)
    }
    expect(read).toBeGreaterThan(30)
    expect(read).toBeLessThan(OPENING_BUDGET + 256 * 200)
    expect(outline.every((item) => item.expanded || item.unread)).toBe(true)
  })

  it('answers null where the back end cannot read the document', async () => {
    const { ipc } = backEnd(tree)
    ipc.openOutline = () => Promise.reject('Failed to load PDF: not a PDF')
    expect(await readOutlineByLevels(bytes, whole, ipc)).toBeNull()
  })

  it('writes every bookmark of an edited outline, the branches not unfolded included', async () => {
    const bytes = pagesPdf(6)
    const doc = await loadPDFDocument(bytes, 'six.pdf')
    const { ipc } = backEnd(tree)
    const outline = (await readOutlineByLevels(bytes, whole, ipc))!
    const edited = [{ ...outline[0], title: 'renamed' }, ...outline.slice(1)]
    const saved = await savePDF(bytes, doc.pages, new Map(), edited)
    const read = await openPdfJs(saved)
    interface Node {
      title: string
      items: Node[]
    }
    const titles = (items: Node[]): unknown[] =>
      items.map((i) => (i.items.length ? [i.title, titles(i.items)] : i.title))
    try {
      expect(titles((await read.getOutline()) as Node[])).toEqual([
        [
          'renamed',
          [
            ['open below open', ['deep']],
            ['closed below open', ['eight']],
          ],
        ],
        ['closed', [['loop', ['nine']]]],
        'no page',
      ])
    } finally {
      await closePdfJs(read)
    }
  })
})
