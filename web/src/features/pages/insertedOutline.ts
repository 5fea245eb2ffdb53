/**
 * The bookmarks of a file whose pages are inserted into a document: read from
 * the file's outline (explicit and named destinations, and go-to actions) and
 * added after the document's own bookmarks, each pointing at its page where
 * it was inserted. The document's own outline is left as it is.
 */
import {
  PDFArray,
  PDFDict,
  PDFHexString,
  PDFName,
  PDFNumber,
  PDFRef,
  PDFString,
} from '../../document/pdfLib'
import type { PDFDocument, PDFObject } from 'pdf-lib'
import { nameTreeEntries } from '../../document/embeddedFiles'
import { decodeText } from '../../document/pdfValues'

/** One bookmark of the inserted file: its page (0-based in that file) and its view. */
export interface InsertedBookmark {
  title: string
  page: number | undefined
  /** The destination's view after its page (/XYZ left top zoom, /Fit, ...), numbers, names and nulls only. */
  view: PDFObject[]
  open: boolean
  children: InsertedBookmark[]
}

const MAX_ITEMS = 100000
const MAX_DEPTH = 64

/** The destination an outline item names, as an array, or nothing. */
function destinationOf(doc: PDFDocument, item: PDFDict): PDFArray | undefined {
  let dest: PDFObject | undefined = item.lookup(PDFName.of('Dest'))
  if (!dest) {
    const action = item.lookup(PDFName.of('A'))
    if (action instanceof PDFDict && action.lookup(PDFName.of('S'))?.toString() === '/GoTo')
      dest = action.lookup(PDFName.of('D'))
  }
  if (dest instanceof PDFName || dest instanceof PDFString || dest instanceof PDFHexString) {
    const name = dest instanceof PDFName ? dest.decodeText() : dest.decodeText()
    const old = doc.catalog.lookup(PDFName.of('Dests'))
    let found: PDFObject | undefined =
      old instanceof PDFDict ? old.lookup(PDFName.of(name)) : undefined
    if (!found) {
      const names = doc.catalog.lookup(PDFName.of('Names'))
      const tree = names instanceof PDFDict ? names.lookup(PDFName.of('Dests')) : undefined
      const entry = nameTreeEntries(tree instanceof PDFDict ? tree : undefined).find(
        (e) => e.name === name,
      )
      found = entry ? doc.context.lookup(entry.value) : undefined
    }
    dest = found instanceof PDFDict ? found.lookup(PDFName.of('D')) : found
  }
  return dest instanceof PDFArray ? dest : undefined
}

/** The bookmarks of a document's outline, as a tree; an outline that does not read gives what it has. */
export function readBookmarks(doc: PDFDocument): InsertedBookmark[] {
  const pages = new Map(doc.getPages().map((p, i) => [p.ref.toString(), i]))
  const seen = new Set<PDFDict>()
  const level = (parent: PDFDict, depth: number): InsertedBookmark[] => {
    const out: InsertedBookmark[] = []
    if (depth > MAX_DEPTH) return out
    let node = parent.lookup(PDFName.of('First'))
    while (node instanceof PDFDict && !seen.has(node) && seen.size < MAX_ITEMS) {
      seen.add(node)
      const dest = destinationOf(doc, node)
      const target = dest?.get(0)
      const page =
        target instanceof PDFRef
          ? pages.get(target.toString())
          : target instanceof PDFNumber
            ? target.asNumber()
            : undefined
      const view = (dest?.asArray().slice(1) ?? []).filter(
        (v) => v instanceof PDFName || v instanceof PDFNumber || v.toString() === 'null',
      )
      const count = node.lookup(PDFName.of('Count'))
      out.push({
        title: decodeText(node.lookup(PDFName.of('Title'))) ?? '',
        page,
        view,
        open: !(count instanceof PDFNumber && count.asNumber() < 0),
        children: level(node, depth + 1),
      })
      node = node.lookup(PDFName.of('Next'))
    }
    return out
  }
  const root = doc.catalog.lookup(PDFName.of('Outlines'))
  return root instanceof PDFDict ? level(root, 0) : []
}

/**
 * Adds the bookmarks after the document's own, each pointing at `pageOf` of
 * its page (a bookmark of no page found takes its parent's, else the first
 * inserted page).
 */
export function appendBookmarks(
  doc: PDFDocument,
  bookmarks: readonly InsertedBookmark[],
  pageOf: (page: number | undefined) => PDFRef,
): void {
  if (bookmarks.length === 0) return
  const context = doc.context
  let root = doc.catalog.lookup(PDFName.of('Outlines'))
  if (!(root instanceof PDFDict)) {
    root = context.obj({ Type: 'Outlines' })
    doc.catalog.set(PDFName.of('Outlines'), context.register(root as PDFDict))
  }
  const top = root as PDFDict
  let rootRef = doc.catalog.get(PDFName.of('Outlines'))
  if (!(rootRef instanceof PDFRef)) {
    rootRef = context.register(top)
    doc.catalog.set(PDFName.of('Outlines'), rootRef)
  }

  /** Writes the items under `parent`; answers the first and last refs and the open count. */
  const write = (
    items: readonly InsertedBookmark[],
    parent: PDFRef,
    inherited: number | undefined,
  ): { first: PDFRef; last: PDFRef; open: number } => {
    const refs = items.map(() => context.nextRef())
    let open = items.length
    items.forEach((item, i) => {
      const page = item.page ?? inherited
      const dict = context.obj({
        Title: PDFHexString.fromText(item.title),
        Parent: parent,
        Dest: [
          pageOf(page),
          ...(item.view.length ? item.view : [PDFName.of('XYZ'), null, null, null]),
        ],
      }) as PDFDict
      if (i > 0) dict.set(PDFName.of('Prev'), refs[i - 1])
      if (i < refs.length - 1) dict.set(PDFName.of('Next'), refs[i + 1])
      if (item.children.length) {
        const below = write(item.children, refs[i], page)
        dict.set(PDFName.of('First'), below.first)
        dict.set(PDFName.of('Last'), below.last)
        dict.set(PDFName.of('Count'), PDFNumber.of(item.open ? below.open : -below.open))
        if (item.open) open += below.open
      }
      context.assign(refs[i], dict)
    })
    return { first: refs[0], last: refs[refs.length - 1], open }
  }

  const added = write(bookmarks, rootRef as PDFRef, undefined)
  const last = top.lookup(PDFName.of('Last'))
  if (last instanceof PDFDict && top.get(PDFName.of('First'))) {
    last.set(PDFName.of('Next'), added.first)
    ;(context.lookup(added.first) as PDFDict).set(PDFName.of('Prev'), top.get(PDFName.of('Last'))!)
  } else top.set(PDFName.of('First'), added.first)
  top.set(PDFName.of('Last'), added.last)
  const count = top.lookup(PDFName.of('Count'))
  const before = count instanceof PDFNumber ? Math.abs(count.asNumber()) : 0
  top.set(PDFName.of('Count'), PDFNumber.of(before + added.open))
}
