// The accessibility check on real files: LibreOffice's tagged export against
// qpdf's and pdfinfo's view of it, Ghostscript's untagged pages, and fixes
// read back by qpdf.
import { afterAll, describe, expect, it } from 'vitest'
import { PDFDocument, PDFName, PDFString } from 'pdf-lib'
import { libreOfficeText, SAMPLE_PAGES } from '../../testing/textDocuments'
import {
  catalogOf,
  infoOf,
  pagesPdf,
  pdfinfo,
  qpdfJson,
  qpdfObject,
  qpdfText,
  removeTempFolders,
} from '../../testing/pdfTools'
import { findPagesWithoutText } from '../text/pageText'
import {
  fixAccessibility,
  isRearranged,
  listAccessibilityChecks,
  listStructureElements,
  readAccessibilityFacts,
  languageTag,
} from './accessibility'

afterAll(removeTempFolders)

const statuses = (checks: { id: string; status: string }[]) =>
  Object.fromEntries(checks.map((c) => [c.id, c.status]))

describe('the facts of a document', () => {
  it('reads LibreOffice’s tagged export as qpdf and pdfinfo see it', async () => {
    const bytes = libreOfficeText(SAMPLE_PAGES, {
      tagged: true,
      title: 'Sample',
      language: 'en-GB',
    })
    const facts = await readAccessibilityFacts(bytes, await findPagesWithoutText(bytes))
    const json = qpdfJson(bytes)
    const catalog = catalogOf(json)
    expect(facts.tagged).toBe(pdfinfo(bytes).Tagged === 'yes')
    expect(facts.tagged).toBe(true)
    expect(catalog['/StructTreeRoot']).toBeDefined()
    expect(facts.language).toBe(qpdfText(catalog['/Lang']))
    expect(facts.title).toBe('Sample')
    expect(facts.pageCount).toBe(3)
    expect(facts.pagesWithoutText).toEqual([])
    const checks = statuses(listAccessibilityChecks(facts, false))
    expect(checks).toMatchObject({
      tagged: 'pass',
      language: 'pass',
      title: 'pass',
      text: 'pass',
      altText: 'pass',
    })
    expect(checks.headings).toBeDefined()
    expect(listAccessibilityChecks(facts, true).some((c) => c.id === 'rearranged')).toBe(true)
  })

  it('an untagged titled document of 5 pages has one problem', async () => {
    const doc = await PDFDocument.load(pagesPdf(5))
    doc.setTitle('Report')
    doc.catalog.set(PDFName.of('Lang'), PDFString.of('en'))
    const bytes = await fixAccessibility(await doc.save(), { language: 'en', displayTitle: true })
    const facts = await readAccessibilityFacts(bytes, [])
    const checks = listAccessibilityChecks(facts, false)
    expect(statuses(checks)).toEqual({
      tagged: 'fail',
      language: 'pass',
      title: 'pass',
      displayTitle: 'pass',
      text: 'pass',
      altText: 'unknown',
    })
  })

  it('counts bookmarks only past 20 pages, and pages without text', async () => {
    const facts = await readAccessibilityFacts(pagesPdf(21), [3])
    const checks = statuses(listAccessibilityChecks(facts, false))
    expect(checks.bookmarks).toBe('warn')
    expect(checks.text).toBe('fail')
    expect(
      statuses(listAccessibilityChecks(await readAccessibilityFacts(pagesPdf(20), []), false))
        .bookmarks,
    ).toBeUndefined()
  })

  it('knows a rearranged document', () => {
    expect(
      isRearranged(3, [
        { originalPageIndex: 0 },
        { originalPageIndex: 1 },
        { originalPageIndex: 2 },
      ]),
    ).toBe(false)
    expect(isRearranged(3, [{ originalPageIndex: 0 }, { originalPageIndex: 2 }])).toBe(true)
    expect(isRearranged(2, [{ originalPageIndex: 1 }, { originalPageIndex: 0 }])).toBe(true)
  })
})

describe('structure and fixes', () => {
  it('maps roles (a cycle stops), finds figures, and writes descriptions, title and tab order', async () => {
    const doc = await PDFDocument.load(pagesPdf(2))
    const ctx = doc.context
    const page = doc.getPage(0)
    const figure = ctx.obj({ S: 'Picture', Pg: page.ref })
    const described = ctx.obj({
      S: 'Figure',
      Alt: PDFString.of(''),
      ActualText: PDFString.of('A chart'),
    })
    const loop = ctx.obj({ S: 'A' })
    const root = ctx.obj({
      Type: 'StructTreeRoot',
      RoleMap: { Picture: 'Figure', A: 'B', B: 'A' },
      K: [ctx.obj({ S: 'H1' }), ctx.register(figure), described, loop],
    })
    doc.catalog.set(PDFName.of('StructTreeRoot'), ctx.register(root))
    doc.catalog.set(PDFName.of('MarkInfo'), ctx.obj({ Marked: true }))
    page.node.set(
      PDFName.of('Annots'),
      ctx.obj([ctx.obj({ Subtype: 'Link', Rect: [0, 0, 10, 10] })]),
    )
    const bytes = await doc.save()

    const facts = await readAccessibilityFacts(bytes, [])
    expect(listStructureElements(await PDFDocument.load(bytes)).map((e) => e.type)).toEqual([
      'H1',
      'Figure',
      'Figure',
      'A',
    ])
    expect(facts.figuresWithoutAlt).toEqual([{ index: 0, page: 1 }])
    expect(statuses(listAccessibilityChecks(facts, false))).toMatchObject({
      altText: 'fail',
      tabOrder: 'fail',
      headings: 'pass',
    })

    const fixed = await fixAccessibility(bytes, {
      title: '  Annual report  ',
      displayTitle: true,
      tabOrder: true,
      figureAlt: { '0': ' A bar chart ', '7': 'gone' },
    })
    const json = qpdfJson(fixed)
    expect(qpdfText(infoOf(json)['/Title'])).toBe('Annual report')
    expect(qpdfObject(json, catalogOf(json)['/ViewerPreferences'])['/DisplayDocTitle']).toBe(true)
    const again = await readAccessibilityFacts(fixed, [])
    expect(again.figuresWithoutAlt).toEqual([])
    expect(again.pagesWithoutTabOrder).toEqual([])
    const pages = (await PDFDocument.load(fixed)).getPages()
    expect(pages.map((p) => p.node.lookup(PDFName.of('Tabs'))?.toString())).toEqual([
      '/S',
      undefined,
    ])
  })
})

describe('a form whose field tree loops', () => {
  it('is checked: every field counted once, the loop cut only while it is read', async () => {
    const { taxReturnForm } = await import('../../testing/forms')
    const facts = await readAccessibilityFacts(taxReturnForm(), [])
    const names = facts.fieldsWithoutTooltip.map((f) => f.name)
    expect(names).toContain('loop.part.inner')
    expect(names.filter((n) => n === 'c1_04')).toHaveLength(1)
  })
})

describe('the language offered for a document', () => {
  it.each([
    ['C', null],
    ['POSIX', null],
    ['', null],
    [undefined, null],
    ['C.UTF-8', null],
    ['de-DE', 'de-DE'],
    ['pt_BR.UTF-8', 'pt-BR'],
    ['en', 'en'],
    ['sr_RS@latin', 'sr-RS'],
    ['zh-hant-tw', 'zh-Hant-TW'],
  ])('%j → %j', (locale, tag) => {
    expect(languageTag(locale)).toBe(tag)
  })
})
