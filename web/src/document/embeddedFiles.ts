/**
 * The catalog's embedded files as the save handles them: the program's own
 * picture files are taken out and written anew on every save; the user's
 * other attachments stay.
 *
 * The name tree is rewritten as one flat, sorted /Names array whenever it
 * changes (a tree with /Kids reads the same).
 */
import { PDFArray, PDFDict, PDFName, PDFNumber, PDFRef } from './pdfLib'
import type { PDFDocument, PDFObject } from 'pdf-lib'
import { decodeText, literalString, textString } from './pdfValues'

export interface NameTreeEntry {
  key: PDFObject
  name: string
  value: PDFObject
}

/** A tree entry with where its key stands: `holder.get(index)`, its value after it. */
export interface TreeEntry extends NameTreeEntry {
  holder: PDFArray
  index: number
}

const MAX_TREE_DEPTH = 32

/** Every entry of a name tree, in tree order; unreadable parts are skipped. */
export function nameTreeEntries(root: PDFDict | undefined): NameTreeEntry[] {
  return treeEntries(root, 'Names')
}

/**
 * Every entry of a name tree (`Names`) or a number tree (`Nums`, whose names
 * are the numbers as text), in tree order, each with the array and the index
 * its key stands at; unreadable parts are skipped.
 */
export function treeEntries(root: PDFDict | undefined, kind: 'Names' | 'Nums'): TreeEntry[] {
  const entries: TreeEntry[] = []
  const seen = new Set<PDFDict>()
  const walk = (node: PDFDict, depth: number) => {
    if (depth > MAX_TREE_DEPTH || seen.has(node)) return
    seen.add(node)
    const names = node.lookup(PDFName.of(kind))
    if (names instanceof PDFArray)
      for (let i = 0; i + 1 < names.size(); i += 2) {
        const key = names.get(i)
        const number = names.lookup(i)
        const name =
          kind === 'Nums'
            ? number instanceof PDFNumber
              ? String(number.asNumber())
              : undefined
            : decodeText(number)
        if (name !== undefined)
          entries.push({ key, name, value: names.get(i + 1), holder: names, index: i })
      }
    const kids = node.lookup(PDFName.of('Kids'))
    if (kids instanceof PDFArray)
      for (let i = 0; i < kids.size(); i++) {
        const kid = kids.lookup(i)
        if (kid instanceof PDFDict) walk(kid, depth + 1)
      }
  }
  if (root) walk(root, 0)
  return entries
}

export function embeddedFilesRoot(doc: PDFDocument): PDFDict | undefined {
  const names = doc.catalog.lookup(PDFName.of('Names'))
  if (!(names instanceof PDFDict)) return undefined
  const tree = names.lookup(PDFName.of('EmbeddedFiles'))
  return tree instanceof PDFDict ? tree : undefined
}

/** Replaces the EmbeddedFiles tree with a flat one of the entries; removes what is left empty. */
function writeEmbeddedFiles(doc: PDFDocument, entries: NameTreeEntry[]): void {
  const context = doc.context
  let names = doc.catalog.lookup(PDFName.of('Names'))
  if (entries.length === 0) {
    if (names instanceof PDFDict) {
      names.delete(PDFName.of('EmbeddedFiles'))
      if (names.keys().length === 0) doc.catalog.delete(PDFName.of('Names'))
    }
    return
  }
  if (!(names instanceof PDFDict)) {
    names = context.obj({})
    doc.catalog.set(PDFName.of('Names'), names)
  }
  const sorted = [...entries].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
  const array = context.obj([]) as PDFArray
  for (const entry of sorted) (array.push(entry.key), array.push(entry.value))
  ;(names as PDFDict).set(
    PDFName.of('EmbeddedFiles'),
    context.register(context.obj({ Names: array })),
  )
}

function associatedFiles(doc: PDFDocument): PDFArray | undefined {
  const af = doc.catalog.lookup(PDFName.of('AF'))
  return af instanceof PDFArray ? af : undefined
}

/** Takes the embedded files whose name begins with `prefix` out, with their /AF entries. */
export function removeEmbeddedFiles(doc: PDFDocument, prefix: string): number {
  const entries = nameTreeEntries(embeddedFilesRoot(doc))
  const own = entries.filter((e) => e.name.startsWith(prefix))
  if (own.length === 0) return 0
  writeEmbeddedFiles(
    doc,
    entries.filter((e) => !e.name.startsWith(prefix)),
  )
  const af = associatedFiles(doc)
  if (af) {
    const ownRefs = new Set<PDFObject>(own.map((e) => e.value).filter((v) => v instanceof PDFRef))
    for (let i = af.size() - 1; i >= 0; i--) if (ownRefs.has(af.get(i))) af.remove(i)
    if (af.size() === 0) doc.catalog.delete(PDFName.of('AF'))
  }
  for (const entry of own) {
    if (!(entry.value instanceof PDFRef)) continue
    const spec = doc.context.lookup(entry.value)
    if (spec instanceof PDFDict) {
      const ef = spec.lookup(PDFName.of('EF'))
      const stream = ef instanceof PDFDict ? ef.get(PDFName.of('F')) : undefined
      if (stream instanceof PDFRef) doc.context.delete(stream)
    }
    doc.context.delete(entry.value)
  }
  return own.length
}

export interface EmbeddedFile {
  name: string
  bytes: Uint8Array
  mimeType: string
  description: string
}

/**
 * Embeds files as /Type /Filespec entries (/F, /UF, /Desc, /EF with a
 * Flate-compressed /EmbeddedFile stream) of the EmbeddedFiles tree, each also
 * listed in the catalog's /AF. A file whose name is taken replaces it.
 */
export function attachEmbeddedFiles(doc: PDFDocument, files: readonly EmbeddedFile[]): void {
  if (files.length === 0) return
  const context = doc.context
  const entries = nameTreeEntries(embeddedFilesRoot(doc))
  const byName = new Map(entries.map((e) => [e.name, e]))
  let af = associatedFiles(doc)
  if (!af) {
    af = context.obj([]) as PDFArray
    doc.catalog.set(PDFName.of('AF'), af)
  }
  for (const file of files) {
    const stream = context.flateStream(file.bytes, {
      Type: 'EmbeddedFile',
      Subtype: file.mimeType,
      Params: { Size: file.bytes.length },
    })
    const spec = context.register(
      context.obj({
        Type: 'Filespec',
        F: literalString(file.name),
        UF: textString(file.name),
        Desc: textString(file.description),
        EF: { F: context.register(stream) },
      }),
    )
    af.push(spec)
    byName.set(file.name, { key: textString(file.name), name: file.name, value: spec })
  }
  writeEmbeddedFiles(doc, [...byName.values()])
}
