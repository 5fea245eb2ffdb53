/**
 * A document's outline read as it is unfolded: opening reads its first level
 * and the branches the file keeps open (up to `OPENING_BUDGET` bookmarks),
 * and a branch that is not read yet carries an `UnreadBranch` instead of its
 * children. Unfolding reads that branch (`readBranch`); what needs the whole
 * outline (writing an edited outline, scrubbing redacted words from the
 * titles) reads the rest first (`completeOutline`).
 *
 * The back end reads the bookmarks (open_outline, read_outline_children) from
 * the document it parsed once: the bytes cross once, at opening, by the
 * back end's own name for them where it has just sent them. A reader the back
 * end no longer holds is opened again with the same bytes, once.
 *
 * Each branch is read once: what it answered is kept with its source, so every
 * later reading (an unfold after a fold, a save, a recovery copy) finds the
 * same bookmarks. A bookmark met a second time (a file whose /First leads
 * back up the tree) is left out. Branches keep the page moves made since the
 * outline was read (`remapBranch`), applied to their bookmarks when read.
 */
import { markRaw } from 'vue'
import { v4 as uuidv4 } from 'uuid'
import { isIpcAvailable } from '../ipc'
import * as commands from '../ipc/commands'
import type { DocumentArg, OutlineEntry } from '../ipc/commands'
import type { OutlineItem, UnreadBranch } from './records'

/** The most bookmarks read at opening; open branches past them are shown folded. */
export const OPENING_BUDGET = 2000

/** How many branches one request reads. */
const BRANCHES_A_CALL = 256

type OutlineIpc = Pick<typeof commands, 'openOutline' | 'readOutlineChildren' | 'closeOutline'>

/** The document an outline is read from, with the back end's reader of it. */
class OutlineSource {
  reader: Promise<string>
  readonly seen = new Set<string>()
  /** The branches the file keeps open (a /Count that is not negative). */
  readonly keptOpen = new Set<string>()
  /** Each branch's bookmarks as first read, before any page move. */
  readonly read = new Map<string, OutlineItem[]>()

  constructor(
    opened: Promise<string>,
    /** The bytes the outline was read from, to open it again. */
    private readonly bytes: () => Promise<Uint8Array>,
    private readonly ipc: OutlineIpc,
  ) {
    this.reader = opened
  }

  async children(nodes: string[]): Promise<OutlineEntry[][]> {
    const reader = await this.reader
    try {
      return await this.ipc.readOutlineChildren(reader, nodes)
    } catch (err) {
      if (!isOutlineGone(err)) throw err
      const again = this.bytes().then(async (bytes) => (await this.ipc.openOutline(bytes)).reader)
      this.reader = again
      watch(this, again, this.ipc)
      return this.ipc.readOutlineChildren(await again, nodes)
    }
  }

  /** Bookmarks of a level, those already met left out. */
  items(entries: OutlineEntry[], remaps: readonly PageRemap[]): OutlineItem[] {
    const out: OutlineItem[] = []
    for (const entry of entries) {
      if (this.seen.has(entry.node)) continue
      this.seen.add(entry.node)
      const item: OutlineItem = {
        id: uuidv4(),
        title: entry.title,
        pageNumber: mapPage(entry.page === null ? 1 : entry.page + 1, remaps),
        children: [],
        // A branch not read yet is shown folded.
        expanded: !entry.children,
      }
      if (entry.children) {
        item.unread = new Branch(this, entry.node, remaps)
        if (entry.count >= 0) this.keptOpen.add(entry.node)
      }
      out.push(item)
    }
    return out
  }
}

/** Where a page number goes when the pages change order (outlineOrder.ts). */
export type PageRemap = (pageNumber: number) => number

function mapPage(pageNumber: number, remaps: readonly PageRemap[]): number {
  return remaps.reduce((page, remap) => remap(page), pageNumber)
}

class Branch implements UnreadBranch {
  constructor(
    readonly source: OutlineSource,
    readonly node: string,
    readonly remaps: readonly PageRemap[],
  ) {
    markRaw(this)
  }

  /** Not written into recovery states or other JSON (the bookmarks are the file's). */
  toJSON(): undefined {
    return undefined
  }
}

function isOutlineGone(error: unknown): boolean {
  return (
    !!error &&
    typeof error === 'object' &&
    typeof (error as Record<string, unknown>).$outlineGone === 'string'
  )
}

/** The back end lets a reader go once nothing reads from its source any more. */
const readers = new FinalizationRegistry<{ reader: Promise<string>; ipc: OutlineIpc }>(
  ({ reader, ipc }) => {
    void reader.then((name) => ipc.closeOutline(name)).catch(() => {})
  },
)
function watch(source: OutlineSource, reader: Promise<string>, ipc: OutlineIpc): void {
  readers.register(source, { reader, ipc })
}

/**
 * Reads the outline of `document` (the bytes, or the back end's name for
 * them) by the back end: its first level and its open branches, up to
 * `OPENING_BUDGET` bookmarks. `bytes` gives the same document's bytes, should
 * the back end have let it go meanwhile. Null when the back end is not there
 * or cannot read the document (the caller reads the outline otherwise).
 */
export async function readOutlineByLevels(
  document: DocumentArg,
  bytes: () => Promise<Uint8Array>,
  ipc: OutlineIpc = commands,
): Promise<OutlineItem[] | null> {
  if (ipc === commands && !isIpcAvailable()) return null
  let opened: { reader: string; items: OutlineEntry[] }
  try {
    opened = await ipc.openOutline(document)
  } catch (err) {
    // Not read by the back end (or, named while still arriving, no longer held there).
    console.warn('Could not read the outline by levels:', err)
    return null
  }
  const reader = Promise.resolve(opened.reader)
  const source = new OutlineSource(reader, bytes, ipc)
  watch(source, reader, ipc)
  const top = source.items(opened.items, [])
  let count = top.length
  const keptOpen = (item: OutlineItem) => !!item.unread && source.keptOpen.has(item.unread.node)
  let open = top.filter(keptOpen)
  while (open.length && count < OPENING_BUDGET) {
    const now = open.slice(0, BRANCHES_A_CALL)
    open = open.slice(now.length)
    const lists = await readBranches(now.map((item) => item.unread as Branch))
    now.forEach((item, i) => {
      item.children = lists[i]
      item.expanded = true
      delete item.unread
      count += lists[i].length
      open.push(...lists[i].filter(keptOpen))
    })
  }
  // Open branches past the budget stay folded, read when unfolded.
  return top
}

/** The bookmarks of each branch, each read once from its source. */
async function readBranches(branches: readonly Branch[]): Promise<OutlineItem[][]> {
  const bySource = new Map<OutlineSource, string[]>()
  for (const branch of branches)
    if (!branch.source.read.has(branch.node)) {
      const nodes = bySource.get(branch.source) ?? []
      if (!nodes.includes(branch.node)) nodes.push(branch.node)
      bySource.set(branch.source, nodes)
    }
  await Promise.all(
    [...bySource].map(async ([source, nodes]) => {
      for (let at = 0; at < nodes.length; at += BRANCHES_A_CALL) {
        const part = nodes.slice(at, at + BRANCHES_A_CALL)
        const lists = await source.children(part)
        part.forEach((node, i) => {
          if (!source.read.has(node)) source.read.set(node, source.items(lists[i] ?? [], []))
        })
      }
    }),
  )
  return branches.map((branch) => {
    // Copies: what was read stays as it was read, whatever is done with them.
    const read = branch.source.read.get(branch.node) ?? []
    return read.map((item) => remapped(item, branch.remaps))
  })
}

function remapped(item: OutlineItem, remaps: readonly PageRemap[]): OutlineItem {
  if (!remaps.length) return { ...item }
  const out: OutlineItem = { ...item, pageNumber: mapPage(item.pageNumber, remaps) }
  if (item.unread) out.unread = remapBranch(item.unread, ...remaps)
  return out
}

/** The bookmarks of an unread branch. */
export async function readBranch(branch: UnreadBranch): Promise<OutlineItem[]> {
  return (await readBranches([branch as Branch]))[0]
}

/** The same branch, with its pages moved by `remaps` once read. */
export function remapBranch(branch: UnreadBranch, ...remaps: PageRemap[]): UnreadBranch {
  const b = branch as Branch
  return new Branch(b.source, b.node, [...b.remaps, ...remaps])
}

/** Whether some branch of the outline is not read yet. */
export function hasUnreadBranches(outline: readonly OutlineItem[]): boolean {
  for (const stack = [...outline]; stack.length;) {
    const item = stack.pop()!
    if (item.unread) return true
    stack.push(...(item.children ?? []))
  }
  return false
}

/**
 * The whole outline: `outline` itself when every branch is read, else a copy
 * with every branch read (its bookmarks the same, ids included). Fails as
 * the back end's reading does.
 */
export async function completeOutline(
  outline: readonly OutlineItem[],
): Promise<readonly OutlineItem[]> {
  if (!hasUnreadBranches(outline)) return outline
  // A copy of every bookmark, without recursion (an outline may be very deep).
  const top = outline.map((item) => ({ ...item }))
  let unread: OutlineItem[] = []
  for (const stack = [...top]; stack.length;) {
    const item = stack.pop()!
    if (item.unread) unread.push(item)
    item.children = (item.children ?? []).map((child) => ({ ...child }))
    stack.push(...item.children)
  }
  while (unread.length) {
    const lists = await readBranches(unread.map((item) => item.unread as Branch))
    const next: OutlineItem[] = []
    unread.forEach((item, i) => {
      delete item.unread
      item.children = lists[i].map((child) => ({ ...child }))
      for (const child of item.children) if (child.unread) next.push(child)
    })
    unread = next
  }
  return top
}
