/**
 * The catalog's embedded files as the save handles them: the program's own
 * picture files are taken out and written anew on every save; the user's
 * other attachments stay.
 *
 * The name tree is rewritten as one flat, sorted /Names array whenever it
 * changes (a tree with /Kids reads the same).
 */
import { PDFArray, PDFDict, PDFName, PDFNumber, PDFRef, PDFStream } from './pdfLib'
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

/**
 * The dictionaries that may hold attached files: the catalog, every object of
 * the document (an associated-files array, /AF, may stand on a page, an
 * annotation, a picture or any other dictionary) and the annotations written
 * in place in a page's /Annots.
 */
function holders(doc: PDFDocument): PDFDict[] {
  const out = new Set<PDFDict>([doc.catalog])
  for (const [, object] of doc.context.enumerateIndirectObjects()) {
    if (object instanceof PDFDict) out.add(object)
    else if (object instanceof PDFStream) out.add(object.dict)
  }
  for (const page of doc.getPages()) {
    const annots = page.node.lookup(PDFName.of('Annots'))
    if (annots instanceof PDFArray)
      for (let i = 0; i < annots.size(); i++) {
        const a = annots.get(i)
        if (a instanceof PDFDict) out.add(a)
      }
  }
  return [...out]
}

const isFileAttachment = (dict: PDFObject | undefined) =>
  dict instanceof PDFDict && dict.lookup(PDFName.of('Subtype')) === PDFName.of('FileAttachment')

/** A file specification's name (/UF, else /F). */
function specName(spec: PDFObject | undefined): string {
  if (!(spec instanceof PDFDict)) return ''
  for (const key of ['UF', 'F']) {
    const name = decodeText(spec.lookup(PDFName.of(key)))
    if (name !== undefined) return name
  }
  return ''
}

/**
 * Takes every attached file out but those whose name `keep` answers true
 * for: the EmbeddedFiles tree's entries, every associated-files array's
 * (/AF, wherever it stands) and the file attachment annotations (named by
 * their file's name) of the pages.
 * The objects of what goes (its file specification, stored file and
 * annotation) leave the document. Answers how many holders' entries went.
 * This is the one walk of what holds embedded files: the save, the flatten
 * and applying redactions remove attachments through it.
 */
export function removeAttachedFiles(
  doc: PDFDocument,
  keep: (name: string) => boolean = () => false,
): number {
  const context = doc.context
  const resolve = (o: PDFObject | undefined) => (o instanceof PDFRef ? context.lookup(o) : o)
  const gone = new Set<PDFObject>()
  const kept = new Set<PDFObject>()
  let removed = 0
  const entries = nameTreeEntries(embeddedFilesRoot(doc))
  const keptEntries = entries.filter((e) => keep(e.name))
  for (const e of entries) {
    const spec = resolve(e.value)
    if (spec) (keep(e.name) ? kept : gone).add(spec)
  }
  if (keptEntries.length !== entries.length) {
    removed += entries.length - keptEntries.length
    writeEmbeddedFiles(doc, keptEntries)
  }
  const refsGone: PDFRef[] = []
  for (const holder of holders(doc)) {
    const af = holder.lookup(PDFName.of('AF'))
    if (af instanceof PDFArray) {
      for (let i = af.size() - 1; i >= 0; i--) {
        const item = af.get(i)
        const spec = resolve(item)
        if (spec && (kept.has(spec) || (!gone.has(spec) && keep(specName(spec))))) continue
        af.remove(i)
        removed++
        if (spec) gone.add(spec)
        if (item instanceof PDFRef) refsGone.push(item)
      }
      if (af.size() === 0) holder.delete(PDFName.of('AF'))
    }
    const annots = holder.lookup(PDFName.of('Annots'))
    if (annots instanceof PDFArray)
      for (let i = annots.size() - 1; i >= 0; i--) {
        const item = annots.get(i)
        const annotation = resolve(item)
        if (!isFileAttachment(annotation)) continue
        const fs = (annotation as PDFDict).get(PDFName.of('FS'))
        if (keep(specName(resolve(fs)))) continue
        annots.remove(i)
        removed++
        if (fs instanceof PDFRef) refsGone.push(fs)
        const spec = resolve(fs)
        if (spec) gone.add(spec)
        if (item instanceof PDFRef) refsGone.push(item)
      }
  }
  // Every object is written whether anything names it or not: what went leaves the document.
  for (const e of entries) if (!keep(e.name) && e.value instanceof PDFRef) refsGone.push(e.value)
  for (const spec of gone) {
    if (kept.has(spec) || !(spec instanceof PDFDict)) continue
    const ef = spec.lookup(PDFName.of('EF'))
    if (ef instanceof PDFDict)
      for (const key of ef.keys()) {
        const stream = ef.get(key)
        if (stream instanceof PDFRef) refsGone.push(stream)
      }
    spec.delete(PDFName.of('EF'))
  }
  for (const ref of refsGone) if (!kept.has(context.lookup(ref)!)) context.delete(ref)
  return removed
}

/** Takes the embedded files whose name begins with `prefix` out, wherever they are held. */
export function removeEmbeddedFiles(doc: PDFDocument, prefix: string): number {
  return removeAttachedFiles(doc, (name) => !name.startsWith(prefix))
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
