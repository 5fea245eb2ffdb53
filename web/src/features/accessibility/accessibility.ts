/**
 * The accessibility check: what stops a screen reader using a document
 * (tags, language, title, real text, picture and field descriptions, tab
 * order, headings, bookmarks), read from the catalog and the structure tree
 * with pdf-lib, and the fixes that can be written on the spot.
 */
import {
  PDFArray,
  PDFBool,
  PDFDict,
  PDFHexString,
  PDFName,
  PDFRef,
  PDFString,
} from '../../document/pdfLib'
import type { PDFDocument, PDFObject } from 'pdf-lib'
import { boundFieldTree, loadPdfDocument } from '../../document'

export interface StructureElement {
  dict: PDFDict
  type: string
  page: PDFRef | undefined
}

export interface AccessibilityFacts {
  pageCount: number
  tagged: boolean
  title: string
  displayTitle: boolean
  language: string
  pagesWithoutText: number[]
  figureCount: number
  figuresWithoutAlt: Array<{ index: number; page: number | null }>
  fieldCount: number
  fieldsWithoutTooltip: Array<{ name: string; page: number | null }>
  pagesWithAnnotations: number
  pagesWithoutTabOrder: number[]
  hasBookmarks: boolean
  headingCount: number
}

export type CheckStatus = 'pass' | 'fail' | 'warn' | 'unknown'
export type CheckId =
  | 'tagged'
  | 'rearranged'
  | 'language'
  | 'title'
  | 'displayTitle'
  | 'text'
  | 'altText'
  | 'formTooltips'
  | 'tabOrder'
  | 'headings'
  | 'bookmarks'

export interface AccessibilityCheck {
  id: CheckId
  status: CheckStatus
}

export interface AccessibilityFix {
  title?: string
  language?: string
  displayTitle?: true
  tabOrder?: true
  figureAlt?: Record<string, string>
  fieldTooltips?: Record<string, string>
}

const MAX_ROLE_LOOKUPS = 10
const HEADING = /^H[1-6]?$/

/** A string value that counts: a PDF string whose text is not blank. */
function textOf(value: PDFObject | undefined): string {
  if (value instanceof PDFString || value instanceof PDFHexString) return value.decodeText().trim()
  return ''
}

const nameOf = (value: PDFObject | undefined) =>
  value instanceof PDFName ? value.decodeText() : undefined

function kidsOf(dict: PDFDict): PDFObject[] {
  const k = dict.lookup(PDFName.of('K'))
  if (k === undefined) return []
  if (k instanceof PDFArray)
    return k
      .asArray()
      .map((_, i) => k.lookup(i))
      .filter((v): v is PDFObject => v !== undefined)
  return [k]
}

/** The structure tree's elements in document order, types role-mapped. */
export function listStructureElements(doc: PDFDocument): StructureElement[] {
  const root = doc.catalog.lookup(PDFName.of('StructTreeRoot'))
  if (!(root instanceof PDFDict)) return []
  const roleMap = root.lookup(PDFName.of('RoleMap'))
  const mapped = (type: string) => {
    let current = type
    for (let i = 0; i < MAX_ROLE_LOOKUPS && roleMap instanceof PDFDict; i++) {
      const next = nameOf(roleMap.lookup(PDFName.of(current)))
      if (next === undefined || next === current) break
      current = next
    }
    return current
  }
  const out: StructureElement[] = []
  const seen = new Set<PDFDict>()
  const visit = (dict: PDFDict, inherited: PDFRef | undefined) => {
    if (seen.has(dict)) return
    seen.add(dict)
    const own = dict.get(PDFName.of('Pg'))
    let page = own instanceof PDFRef ? own : inherited
    const kids = kidsOf(dict)
    const s = nameOf(dict.lookup(PDFName.of('S')))
    if (s !== undefined) {
      if (!page)
        for (const kid of kids)
          if (kid instanceof PDFDict && !kid.has(PDFName.of('S'))) {
            const pg = kid.get(PDFName.of('Pg'))
            if (pg instanceof PDFRef) {
              page = pg
              break
            }
          }
      out.push({ dict, type: mapped(s), page })
    }
    for (const kid of kids) if (kid instanceof PDFDict && kid.has(PDFName.of('S'))) visit(kid, page)
  }
  for (const kid of kidsOf(root)) if (kid instanceof PDFDict) visit(kid, undefined)
  return out
}

export const listFigures = (doc: PDFDocument) =>
  listStructureElements(doc).filter((e) => e.type === 'Figure')

function infoTitle(doc: PDFDocument): string {
  const info = doc.context.lookup(doc.context.trailerInfo.Info)
  return info instanceof PDFDict ? textOf(info.lookup(PDFName.of('Title'))) : ''
}

/** What one reading of the document finds. */
export function gatherAccessibilityFacts(
  doc: PDFDocument,
  pagesWithoutText: number[],
): AccessibilityFacts {
  const catalog = doc.catalog
  const markInfo = catalog.lookup(PDFName.of('MarkInfo'))
  const tagged =
    markInfo instanceof PDFDict &&
    markInfo.lookup(PDFName.of('Marked')) === PDFBool.True &&
    catalog.lookup(PDFName.of('StructTreeRoot')) instanceof PDFDict
  const prefs = catalog.lookup(PDFName.of('ViewerPreferences'))
  const displayTitle =
    prefs instanceof PDFDict && prefs.lookup(PDFName.of('DisplayDocTitle')) === PDFBool.True
  const pages = doc.getPages()
  const pageNumberOf = new Map<PDFRef, number>(pages.map((p, i) => [p.ref, i + 1]))
  const elements = tagged ? listStructureElements(doc) : []
  const figures = elements.filter((e) => e.type === 'Figure')

  const widgetPage = new Map<PDFDict, number>()
  let pagesWithAnnotations = 0
  const pagesWithoutTabOrder: number[] = []
  pages.forEach((page, i) => {
    const annots = page.node.lookup(PDFName.of('Annots'))
    if (!(annots instanceof PDFArray) || annots.size() === 0) return
    pagesWithAnnotations++
    for (let k = 0; k < annots.size(); k++) {
      const a = annots.lookup(k)
      if (a instanceof PDFDict && !widgetPage.has(a)) widgetPage.set(a, i + 1)
    }
    if (nameOf(page.node.lookup(PDFName.of('Tabs'))) !== 'S') pagesWithoutTabOrder.push(i + 1)
  })

  const fieldsWithoutTooltip: AccessibilityFacts['fieldsWithoutTooltip'] = []
  let fieldCount = 0
  if (catalog.lookup(PDFName.of('AcroForm')) instanceof PDFDict) {
    // The field tree is walked bounded, a loop in it cut while it is read.
    const restore = boundFieldTree(doc)
    try {
      for (const field of doc.getForm().getFields()) {
        fieldCount++
        if (textOf(field.acroField.dict.lookup(PDFName.of('TU')))) continue
        let page: number | null = null
        for (const w of field.acroField.getWidgets()) {
          const n = widgetPage.get(w.dict)
          if (n !== undefined) {
            page = n
            break
          }
        }
        fieldsWithoutTooltip.push({ name: field.getName(), page })
      }
    } finally {
      restore()
    }
  }

  const outlines = catalog.lookup(PDFName.of('Outlines'))
  return {
    pageCount: pages.length,
    tagged,
    title: infoTitle(doc),
    displayTitle,
    language: textOf(catalog.lookup(PDFName.of('Lang'))),
    pagesWithoutText,
    figureCount: figures.length,
    figuresWithoutAlt: figures
      .map((f, index) => ({ f, index }))
      .filter(
        ({ f }) =>
          !textOf(f.dict.lookup(PDFName.of('Alt'))) &&
          !textOf(f.dict.lookup(PDFName.of('ActualText'))),
      )
      .map(({ f, index }) => ({ index, page: f.page ? (pageNumberOf.get(f.page) ?? null) : null })),
    fieldCount,
    fieldsWithoutTooltip,
    pagesWithAnnotations,
    pagesWithoutTabOrder,
    hasBookmarks: outlines instanceof PDFDict && outlines.has(PDFName.of('First')),
    headingCount: elements.filter((e) => HEADING.test(e.type)).length,
  }
}

/** Reads the facts of `bytes` (encrypted documents too). */
export async function readAccessibilityFacts(
  bytes: Uint8Array,
  pagesWithoutText: number[],
): Promise<AccessibilityFacts> {
  const doc = await loadPdfDocument(bytes, { ignoreEncryption: true, updateMetadata: false })
  return gatherAccessibilityFacts(doc, pagesWithoutText)
}

/** The checks in their fixed order, each only under its condition. */
export function listAccessibilityChecks(
  facts: AccessibilityFacts,
  rearranged: boolean,
): AccessibilityCheck[] {
  const checks: AccessibilityCheck[] = []
  const add = (id: CheckId, status: CheckStatus) => checks.push({ id, status })
  add('tagged', facts.tagged ? 'pass' : 'fail')
  if (facts.tagged && rearranged) add('rearranged', 'warn')
  add('language', facts.language ? 'pass' : 'fail')
  add('title', facts.title ? 'pass' : 'fail')
  add('displayTitle', facts.displayTitle ? 'pass' : 'fail')
  add('text', facts.pagesWithoutText.length ? 'fail' : 'pass')
  add('altText', !facts.tagged ? 'unknown' : facts.figuresWithoutAlt.length ? 'fail' : 'pass')
  if (facts.fieldCount > 0) add('formTooltips', facts.fieldsWithoutTooltip.length ? 'fail' : 'pass')
  if (facts.tagged && facts.pagesWithAnnotations > 0)
    add('tabOrder', facts.pagesWithoutTabOrder.length ? 'fail' : 'pass')
  if (facts.tagged && facts.pageCount > 1) add('headings', facts.headingCount > 0 ? 'pass' : 'warn')
  if (facts.pageCount > 20) add('bookmarks', facts.hasBookmarks ? 'pass' : 'warn')
  return checks
}

/** Whether the pages shown differ from the pages of the bytes in number or order. */
export function isRearranged(pageCount: number, pages: readonly { originalPageIndex: number }[]) {
  return pages.length !== pageCount || pages.some((p, i) => p.originalPageIndex !== i)
}

/** Writes each part of the fix that is present; entries that no longer fit are skipped. */
export function writeAccessibilityFix(doc: PDFDocument, fix: AccessibilityFix): void {
  const catalog = doc.catalog
  const title = fix.title?.trim()
  if (title) doc.setTitle(title)
  const language = fix.language?.trim()
  if (language) catalog.set(PDFName.of('Lang'), PDFString.of(language))
  if (fix.displayTitle) {
    let prefs = catalog.lookup(PDFName.of('ViewerPreferences'))
    if (!(prefs instanceof PDFDict)) {
      prefs = doc.context.obj({})
      catalog.set(PDFName.of('ViewerPreferences'), prefs)
    }
    ;(prefs as PDFDict).set(PDFName.of('DisplayDocTitle'), PDFBool.True)
  }
  if (fix.tabOrder)
    for (const page of doc.getPages()) {
      const annots = page.node.lookup(PDFName.of('Annots'))
      if (annots instanceof PDFArray && annots.size() > 0)
        page.node.set(PDFName.of('Tabs'), PDFName.of('S'))
    }
  if (fix.figureAlt) {
    const figures = listFigures(doc)
    for (const [index, text] of Object.entries(fix.figureAlt)) {
      const figure = figures[Number(index)]
      if (figure && text.trim())
        figure.dict.set(PDFName.of('Alt'), PDFHexString.fromText(text.trim()))
    }
  }
  if (fix.fieldTooltips && catalog.lookup(PDFName.of('AcroForm')) instanceof PDFDict) {
    const form = doc.getForm()
    for (const [name, text] of Object.entries(fix.fieldTooltips)) {
      if (!text.trim()) continue
      const restore = boundFieldTree(doc)
      const field = form.getFields().find((f) => f.getName() === name)
      restore()
      if (field) field.acroField.dict.set(PDFName.of('TU'), PDFHexString.fromText(text.trim()))
    }
  }
}

/** The bytes with the fix written (field appearances left as they are). */
export async function fixAccessibility(
  bytes: Uint8Array,
  fix: AccessibilityFix,
): Promise<Uint8Array> {
  const doc = await loadPdfDocument(bytes, { ignoreEncryption: true, updateMetadata: false })
  writeAccessibilityFix(doc, fix)
  return doc.save({ updateFieldAppearances: false })
}

/**
 * The language tag to offer for a document from a system locale name
 * ("de-DE", "pt_BR.UTF-8"): a real tag in its standard form, or null for a
 * locale that names no language ("C", "POSIX", nothing).
 */
export function languageTag(locale: string | null | undefined): string | null {
  const name = (locale ?? '')
    .trim()
    .replace(/[.@].*$/, '')
    .replace(/_/g, '-')
  if (!/^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*$/.test(name)) return null
  try {
    return Intl.getCanonicalLocales(name)[0] ?? null
  } catch {
    return null
  }
}
