/**
 * The repeatable sections of an XFA form: read from its template, counted in
 * its datasets, and added or removed by editing the datasets XML, which is
 * written back into the file in place. Loaded on first use; holds no state.
 * Failures carry a `code` whose catalogue text the dialog shows.
 */
import {
  PDFArray,
  PDFDict,
  PDFHexString,
  PDFName,
  PDFRawStream,
  PDFRef,
  PDFString,
  decodePDFRawStream,
} from '../../document/pdfLib'
import { deflate } from 'pako'
import { loadPdfDocument } from '../../document/pdfLoader'

export class XfaError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message)
    this.name = 'XfaError'
  }
}

export interface XfaPackets {
  template: string
  datasets: string
}

export interface XfaSection {
  id: string
  name: string
  label: string
  min: number
  max: number
  parentPath: string[]
  instances: Array<{ index: number; summary: string }>
}

const DATA_NS = 'http://www.xfa.org/schema/xfa-data/1.0/'

const children = (el: Element): Element[] =>
  Array.from(el.childNodes).filter((n): n is Element => n.nodeType === 1)
const local = (el: Element) => el.localName
const childNamed = (el: Element, name: string) => children(el).find((c) => local(c) === name)

function xfaArray(doc: Awaited<ReturnType<typeof loadPdfDocument>>): PDFArray | null {
  const form = doc.catalog.lookupMaybe(PDFName.of('AcroForm'), PDFDict)
  const xfa = form?.lookup(PDFName.of('XFA'))
  return xfa instanceof PDFArray ? xfa : null
}

function packetRefs(array: PDFArray): Map<string, PDFRef> {
  const found = new Map<string, PDFRef>()
  for (let i = 0; i + 1 < array.size(); i += 2) {
    const name = array.get(i)
    const ref = array.get(i + 1)
    const text = name instanceof PDFString || name instanceof PDFHexString ? name.decodeText() : ''
    if (ref instanceof PDFRef && !found.has(text)) found.set(text, ref)
  }
  return found
}

export async function readXfaPackets(bytes: Uint8Array): Promise<XfaPackets | null> {
  const doc = await loadPdfDocument(bytes, { ignoreEncryption: true, updateMetadata: false })
  const array = xfaArray(doc)
  if (!array) return null
  const refs = packetRefs(array)
  const template = refs.get('template')
  const datasets = refs.get('datasets')
  if (!template || !datasets) return null
  const text = (ref: PDFRef) => {
    const obj = doc.context.lookup(ref)
    return obj instanceof PDFRawStream
      ? new TextDecoder().decode(decodePDFRawStream(obj).decode())
      : ''
  }
  return { template: text(template), datasets: text(datasets) }
}

function parse(text: string): Document | null {
  const doc = new DOMParser().parseFromString(text, 'application/xml')
  if (!doc.documentElement || doc.getElementsByTagName('parsererror').length) return null
  return doc
}

/** The first xfa-data "data" element, in document order. */
function dataElement(datasets: Document): Element | null {
  const stack: Element[] = [datasets.documentElement]
  while (stack.length) {
    const el = stack.shift()!
    if (local(el) === 'data' && el.namespaceURI === DATA_NS) return el
    stack.unshift(...children(el))
  }
  return null
}

export function readableName(name: string): string {
  const out = name
    .replace(/^(sf|sub|frm|grp)(?=[A-Z])/, '')
    .replace(/([a-z])([A-Z])/g, '$1 $2')
    .replace(/[_-]+/g, ' ')
    .trim()
  return out || name
}

function summary(instance: Element): string {
  const texts: string[] = []
  const walk = (el: Element) => {
    const kids = children(el)
    if (!kids.length) {
      const t = (el.textContent ?? '').trim()
      if (t) texts.push(t)
    } else kids.forEach(walk)
  }
  walk(instance)
  return texts.slice(0, 3).join(' · ').slice(0, 80)
}

function occur(subform: Element): { min: number; max: number } {
  const o = childNamed(subform, 'occur')
  const minText = o?.getAttribute('min')
  const maxText = o?.getAttribute('max')
  const min =
    minText == null ? 1 : Number.isFinite(parseInt(minText)) ? Math.max(0, parseInt(minText)) : 1
  const max = maxText == null ? 1 : Number.isFinite(parseInt(maxText)) ? parseInt(maxText) : 1
  return { min, max }
}

const binding = (subform: Element) => childNamed(subform, 'bind')?.getAttribute('match') ?? 'once'

function follow(root: Element | null, path: string[]): Element | null {
  let el = root
  for (const step of path) {
    el = el ? (childNamed(el, step) ?? null) : null
  }
  return el
}

interface Context {
  template: Document
  datasets: Document
  rootName: string
  dataRoot: Element | null
  sections: XfaSection[]
}

function read(templateText: string, datasetsText: string): Context | null {
  const template = parse(templateText)
  const datasets = parse(datasetsText)
  if (!template || !datasets) return null
  const root = childNamed(template.documentElement, 'subform')
  const rootName = root?.getAttribute('name')
  if (!root || !rootName) return null
  const data = dataElement(datasets)
  const dataRoot = data ? (childNamed(data, rootName) ?? null) : null
  const sections: XfaSection[] = []
  const walk = (el: Element, path: string[]) => {
    for (const child of children(el)) {
      if (local(child) === 'subformSet') {
        walk(child, path)
        continue
      }
      if (local(child) !== 'subform') continue
      const bind = binding(child)
      if (bind === 'dataRef' || bind === 'global') continue
      const name = child.getAttribute('name')
      const { min, max } = occur(child)
      if (name && bind === 'once' && (max === -1 || max > 1)) {
        const parent = follow(dataRoot, path)
        const instances = parent ? children(parent).filter((c) => local(c) === name) : []
        sections.push({
          id: [...path, name].join('/'),
          name,
          label: readableName(name),
          min,
          max,
          parentPath: [...path],
          instances: instances.map((inst, index) => ({ index, summary: summary(inst) })),
        })
        continue
      }
      walk(child, name && bind === 'once' ? [...path, name] : path)
    }
  }
  walk(root, [])
  return { template, datasets, rootName, dataRoot, sections }
}

export function listSections(template: string, datasets: string): XfaSection[] {
  return read(template, datasets)?.sections ?? []
}

function locate(template: string, datasets: string, id: string, create: boolean) {
  const ctx = read(template, datasets)
  const section = ctx?.sections.find((s) => s.id === id)
  if (!ctx || !section) throw new XfaError('noSection', 'That section is not in this form.')
  let root = ctx.dataRoot
  if (!root) {
    const data = dataElement(ctx.datasets)
    if (!create || !data) throw new XfaError('noData', 'This form has no data to add to.')
    root = ctx.datasets.createElementNS(null, ctx.rootName)
    data.appendChild(root)
  }
  let parent: Element = root
  for (const step of section.parentPath) {
    let next = childNamed(parent, step)
    if (!next) {
      if (!create) throw new XfaError('noInstance', 'That instance is not there.')
      next = ctx.datasets.createElementNS(parent.namespaceURI, step)
      parent.appendChild(next)
    }
    parent = next
  }
  const instances = children(parent).filter((c) => local(c) === section.name)
  return { ctx, section, parent, instances }
}

const serialise = (doc: Document) => new XMLSerializer().serializeToString(doc)

export function addInstance(template: string, datasets: string, id: string): string {
  const { ctx, section, parent, instances } = locate(template, datasets, id, true)
  if (section.max !== -1 && section.instances.length >= section.max)
    throw new XfaError('atMax', 'This section cannot repeat any more times.')
  if (instances.length) {
    const last = instances[instances.length - 1]
    const copy = last.cloneNode(true) as Element
    const empty = (el: Element) => {
      const kids = children(el)
      if (!kids.length) el.textContent = ''
      else kids.forEach(empty)
    }
    empty(copy)
    parent.insertBefore(copy, last.nextSibling)
  } else parent.appendChild(ctx.datasets.createElementNS(parent.namespaceURI, section.name))
  return serialise(ctx.datasets)
}

export function removeInstance(
  template: string,
  datasets: string,
  id: string,
  index: number,
): string {
  const { ctx, section, instances } = locate(template, datasets, id, false)
  if (instances.length <= section.min)
    throw new XfaError('atMin', 'This section cannot have fewer instances.')
  const target = instances[index]
  if (!target) throw new XfaError('noInstance', 'That instance is not there.')
  target.parentNode!.removeChild(target)
  return serialise(ctx.datasets)
}

export async function writeXfaDatasets(bytes: Uint8Array, datasets: string): Promise<Uint8Array> {
  const doc = await loadPdfDocument(bytes, { ignoreEncryption: true, updateMetadata: false })
  const array = xfaArray(doc)
  const ref = array ? packetRefs(array).get('datasets') : undefined
  if (!ref) throw new XfaError('noDatasets', 'This form has no datasets packet.')
  const data = deflate(new TextEncoder().encode(datasets))
  doc.context.assign(
    ref,
    PDFRawStream.of(doc.context.obj({ Filter: 'FlateDecode', Length: data.length }), data),
  )
  return doc.save({ useObjectStreams: false, updateFieldAppearances: false })
}
