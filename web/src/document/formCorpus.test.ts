/**
 * A corpus of forms, made at test time by other producers (LibreOffice,
 * pdfLaTeX with hyperref, reportlab) and written object by object for what
 * none of them makes, each run through what the window does with it: its
 * fields read as the window reads them (the renderer's widgets and field
 * objects), an untouched save, a fill of each kind, saving twice, and the
 * saved file read back by qpdf, pdftk and the renderer.
 */
import { execFileSync } from 'node:child_process'
import { writeFileSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import { loadPDFDocument, savePDF } from './index'
import { FormValuesNotWritten } from './formFields'
import { carryFormValues } from './formValues'
import { loadPdfDocument } from './pdfLoader'
import type { AnnotationRecord, FormFieldRecord, PageRecord } from './records'
import { takeOverPage } from '../features/formDesign/formDesign'
import { closePdfJs, openPdfJs } from '../pdfjs'
import { readPageFields } from '../viewer/forms/readFields'
import { sameField, widgetFieldsOf } from '../viewer/forms/useFormFields'
import { libreOfficeForm } from '../testing/forms'
import {
  checkBoxShapes,
  choiceShapes,
  hybridXfa,
  loopingTree,
  radioOverPages,
  redNegativeField,
  textShapes,
} from '../testing/formShapes'
import {
  catalogOf,
  objectGraph,
  pageAnnotations,
  pdffonts,
  pdftkFields,
  qpdfCheck,
  qpdfJson,
  qpdfObject,
  qpdfStreamText,
  qpdfText,
  removeTempFolders,
  run,
  tempFolder,
} from '../testing/pdfTools'

afterAll(removeTempFolders)

function latexForm(): Uint8Array {
  const dir = tempFolder()
  writeFileSync(
    join(dir, 'f.tex'),
    String.raw`\documentclass{article}
\usepackage{hyperref}
\begin{document}
\begin{Form}
\TextField[name=name,width=4cm]{Name}\par
\CheckBox[name=agree]{Agree}\par
\ChoiceMenu[name=size,combo,width=3cm]{Size}{Small=s,Medium=m,Large=l}\par
\ChoiceMenu[name=colour,width=3cm,height=1.5cm]{Colour}{Red=r,Green=g,Blue=b}\par
\TextField[name=a,width=2cm]{A} \TextField[name=b,width=2cm]{B}
\TextField[name=sum,width=2cm,calculate={event.value = 1;}]{Sum}
\end{Form}
\end{document}
`,
  )
  // Run in its folder: whatever pdfLaTeX leaves beside its output stays there.
  execFileSync('pdflatex', ['-interaction=nonstopmode', '-halt-on-error', 'f.tex'], {
    cwd: dir,
    stdio: 'pipe',
  })
  return new Uint8Array(readFileSync(join(dir, 'f.pdf')))
}

/** A LibreOffice Writer form of choices: a list box, a multi-select list box and a combo box. */
function libreOfficeChoices(): Uint8Array {
  const dir = tempFolder()
  const option = (label: string, value: string) =>
    `<form:option form:label="${label}" form:value="${value}"/>`
  const options = option('Red', 'r') + option('Green', 'g') + option('Blue', 'b')
  writeFileSync(
    join(dir, 'choices.fodt'),
    `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:form="urn:oasis:names:tc:opendocument:xmlns:form:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:ooo="http://openoffice.org/2004/office"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles><style:style style:name="gr1" style:family="graphic">
  <style:graphic-properties style:vertical-pos="middle" style:vertical-rel="text"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <office:forms form:automatic-focus="false" form:apply-design-mode="false"><form:form form:name="F">
   <form:listbox form:id="c1" xml:id="c1" form:name="lb" form:size="3"
    form:control-implementation="ooo:com.sun.star.form.component.ListBox">${options}</form:listbox>
   <form:listbox form:id="c2" xml:id="c2" form:name="multi" form:size="3" form:multiple="true"
    form:control-implementation="ooo:com.sun.star.form.component.ListBox">${options}</form:listbox>
   <form:combobox form:id="c3" xml:id="c3" form:name="cb"
    form:control-implementation="ooo:com.sun.star.form.component.ComboBox">
    <form:item form:label="One"/><form:item form:label="Two"/></form:combobox>
  </form:form></office:forms>
  <text:p>List: <draw:control draw:style-name="gr1" draw:control="c1" svg:width="3cm" svg:height="1.5cm" text:anchor-type="as-char"/></text:p>
  <text:p>Multi: <draw:control draw:style-name="gr1" draw:control="c2" svg:width="3cm" svg:height="1.5cm" text:anchor-type="as-char"/></text:p>
  <text:p>Combo: <draw:control draw:style-name="gr1" draw:control="c3" svg:width="3cm" svg:height="0.6cm" text:anchor-type="as-char"/></text:p>
 </office:text></office:body>
</office:document>
`,
  )
  run('soffice', [
    '--headless',
    `-env:UserInstallation=file://${join(dir, 'profile')}`,
    '--convert-to',
    'pdf',
    '--outdir',
    dir,
    join(dir, 'choices.fodt'),
  ])
  return new Uint8Array(readFileSync(join(dir, 'choices.pdf')))
}

function reportlabForm(): Uint8Array {
  const dir = tempFolder()
  const out = join(dir, 'rl.pdf')
  run('/usr/bin/python3', [
    '-c',
    `
from reportlab.pdfgen import canvas
c = canvas.Canvas(${JSON.stringify(out)})
f = c.acroForm
f.textfield(name='rl_name', value='Ann', x=72, y=700, width=200, height=20)
f.checkbox(name='rl_agree', x=72, y=660, checked=False, buttonStyle='check')
f.radio(name='rl_kind', value='a', selected=True, x=72, y=620)
f.radio(name='rl_kind', value='b', selected=False, x=100, y=620)
f.choice(name='rl_combo', value='Two', options=['One', 'Two', 'Three'], x=72, y=580, width=120, height=20)
f.listbox(name='rl_list', value='B', options=['A', 'B', 'C'], x=200, y=540, width=120, height=60)
c.showPage()
c.save()
`,
  ])
  return new Uint8Array(readFileSync(out))
}

/** The document with its pages' fields read as the window reads them. */
async function opened(bytes: Uint8Array) {
  const doc = await loadPDFDocument(bytes, 'form.pdf')
  const pdf = await openPdfJs(bytes)
  try {
    const widgets = await widgetFieldsOf(pdf, () => bytes)
    for (const page of doc.pages) {
      const p = await pdf.getPage(page.originalPageIndex + 1)
      const annotations = await p.getAnnotations()
      const height = p.view[3]
      page.formFields = readPageFields(
        annotations,
        { convertToViewportPoint: (x: number, y: number) => [x, height - y] },
        1,
        page.originalPageIndex,
        [],
        widgets.fieldOf,
        widgets.states,
      )
    }
  } finally {
    await closePdfJs(pdf)
  }
  return doc
}

const all = (pages: readonly PageRecord[]) => pages.flatMap((p) => p.formFields)

/** One change as the window makes it, through the widget `index` (in page order) of the name. */
type Fill = { name: string; index?: number; value: string | boolean }

/** Applies the fills as the fields layer does: every widget of a field shows its value. */
function fill(pages: readonly PageRecord[], fills: readonly Fill[]): void {
  const fields = all(pages)
  for (const { name, index = 0, value } of fills) {
    const named = fields.filter((f) => f.name === name || f.radioGroup === name)
    const target = named[index]
    if (!target) throw new Error(`No widget ${index} of ${name}`)
    if (target.type === 'radio') {
      for (const f of named) f.value = f.id === target.id
      continue
    }
    target.value = value
    for (const f of fields)
      if (f !== target && f.type === target.type && sameField(f, target))
        f.value =
          target.type === 'checkbox'
            ? f.exportValues?.[0] === target.exportValues?.[0]
              ? value
              : false
            : value
  }
}

/** Every object of the file but the information dictionary's modification date. */
function graph(bytes: Uint8Array) {
  const g = objectGraph(bytes)
  const info = g.objects[Number(String(g.info).slice(1))] as Record<string, unknown>
  delete info['/ModDate']
  // (A save leaves no empty Keywords entry.)
  if (info['/Keywords'] === 'u:') delete info['/Keywords']
  return g
}

/** The /V of the object whose /T is `partial`, as qpdf reads it. */
function valueByPartialName(json: ReturnType<typeof qpdfJson>, partial: string): unknown {
  const objects = Object.values(
    (json as unknown as { qpdf: [unknown, Record<string, { value?: Record<string, unknown> }>] })
      .qpdf[1],
  )
  return objects.find((o) => o.value?.['/T'] === `u:${partial}`)?.value?.['/V']
}

/** "Edit existing form fields" on every page: the designed records by page number. */
function takeOverAll(pages: PageRecord[]): Map<number, AnnotationRecord[]> {
  const designed = new Map<number, AnnotationRecord[]>()
  for (const page of pages) {
    const taken = takeOverPage(page)
    if (!taken.designed.length) continue
    page.formFields = taken.keep
    page.designerFields = taken.designerFields
    page.annotations = taken.designed
    designed.set(page.pageNumber, taken.designed)
  }
  return designed
}

const shown = (pages: readonly PageRecord[]) =>
  all(pages).map((f) => [f.name, f.type, f.value] as const)

interface Case {
  name: string
  make: () => Uint8Array
  fills: Fill[]
  /** What pdftk says each named field holds after the fill (for fields of one name, in order). */
  pdftk: Record<string, string | string[]>
  /** What qpdf reads in /V of the field of each partial name (for forms pdftk cannot read). */
  qpdf?: Record<string, string>
  /** What the window shows after reopening: by name, the values of the name's widgets in order. */
  reopened: Record<string, Array<string | boolean>>
}

const CASES: Case[] = [
  {
    name: 'LibreOffice',
    make: libreOfficeForm,
    fills: [
      { name: 'City', value: 'Bern' },
      { name: 'Agree', value: false },
      { name: 'Kind', index: 1, value: true },
    ],
    pdftk: { City: 'Bern', Name: 'Ann', Agree: 'Off' },
    reopened: { City: ['Bern'], Agree: [false], Kind: [false, true] },
  },
  {
    name: 'LibreOffice choices',
    make: libreOfficeChoices,
    fills: [
      { name: 'lb', value: 'Green' },
      { name: 'multi', value: 'Red\nBlue' },
      { name: 'cb', value: 'Two' },
    ],
    pdftk: { lb: 'Green', multi: ['Red', 'Blue'], cb: 'Two' },
    reopened: { lb: ['Green'], multi: ['Red\nBlue'], cb: ['Two'] },
  },
  {
    name: 'pdfLaTeX with hyperref',
    make: latexForm,
    fills: [
      { name: 'name', value: 'Zoë' },
      { name: 'agree', value: true },
      { name: 'size', value: 'l' },
      { name: 'colour', value: 'g' },
    ],
    pdftk: { name: 'Zoë', agree: 'Yes', size: 'l', colour: 'g' },
    reopened: { name: ['Zoë'], agree: [true], size: ['l'], colour: ['g'] },
  },
  {
    name: 'reportlab',
    make: reportlabForm,
    fills: [
      { name: 'rl_name', value: 'Bo' },
      { name: 'rl_agree', value: true },
      { name: 'rl_kind', index: 1, value: true },
      { name: 'rl_combo', value: 'Three' },
      { name: 'rl_list', value: 'C' },
    ],
    pdftk: { rl_name: 'Bo', rl_kind: 'b', rl_combo: 'Three', rl_list: 'C' },
    reopened: {
      rl_name: ['Bo'],
      rl_agree: [true],
      rl_kind: [false, true],
      rl_combo: ['Three'],
      rl_list: ['C'],
    },
  },
  {
    name: 'check boxes with /Opt, a translated on-state and one without Off',
    make: checkBoxShapes,
    fills: [
      { name: 'agree', value: true },
      { name: 'colour', index: 1, value: true },
      { name: 'bare', value: true },
    ],
    // /V holds the widget's state name; pdftk shows its /Opt text.
    pdftk: { agree: 'I Agree to terms', colour: 'Blue', ja: 'Yes', bare: 'Yes' },
    qpdf: { agree: '/0', colour: '/1', ja: '/Yes', bare: '/Yes' },
    reopened: { agree: [true], colour: [false, true], ja: [true], bare: [true] },
  },
  {
    name: 'a radio group whose /Opt repeats over three pages',
    make: radioOverPages,
    fills: [{ name: 'choice', index: 3, value: true }],
    pdftk: { choice: '3' },
    qpdf: { choice: '/3' },
    reopened: { choice: [false, false, false, true, false, false] },
  },
  {
    name: 'one field on three pages, a comb field and two fields of one name',
    make: textShapes,
    fills: [
      { name: 'ref', index: 1, value: 'B-2' },
      { name: 'code', value: '12' },
      { name: 'Text Box 1', index: 1, value: 'Turned' },
    ],
    pdftk: { ref: 'B-2', code: '12', 'Text Box 1': ['Formy field', 'Turned'] },
    reopened: { ref: ['B-2', 'B-2', 'B-2'], code: ['12'], 'Text Box 1': ['Formy field', 'Turned'] },
  },
  {
    name: 'list boxes and a combo box of export and display pairs',
    make: choiceShapes,
    fills: [
      { name: 'list', value: 'c' },
      { name: 'multi', value: 'e2\ne3' },
      { name: 'combo', value: 'e3' },
    ],
    pdftk: { list: 'c', multi: ['e2', 'e3'], combo: 'e3' },
    reopened: { list: ['c'], multi: ['e2\ne3'], combo: ['e3'] },
  },
  {
    name: 'a field tree that loops',
    make: loopingTree,
    fills: [
      { name: 'loopA.loopB.leaf', value: 'inside' },
      { name: 'plain', value: 'beside' },
    ],
    // pdftk's own walk of the tree never ends on the loop.
    pdftk: {},
    qpdf: { leaf: 'u:inside', plain: 'u:beside' },
    reopened: { 'loopA.loopB.leaf': ['inside'], plain: ['beside'] },
  },
]

describe('the form corpus', () => {
  for (const c of CASES)
    it(`${c.name}: an untouched save keeps every object; a fill saves what the window shows, twice`, async () => {
      const source = c.make()
      // Untouched: every value, state, appearance and stream as it was.
      const doc = await opened(source)
      const untouched = await savePDF(doc.data, doc.pages, new Map())
      expect(graph(untouched)).toEqual(graph(source))

      // The designer's save with no change: the form as it was.
      const designing = await opened(source)
      const designed = takeOverAll(designing.pages)
      expect(graph(await savePDF(designing.data, designing.pages, designed))).toEqual(graph(source))

      fill(doc.pages, c.fills)
      const filled = await savePDF(doc.data, doc.pages, new Map())
      qpdfCheck(filled)
      const json = qpdfJson(filled, { warnings: true })
      for (const [partial, want] of Object.entries(c.qpdf ?? {}))
        expect(valueByPartialName(json, partial), partial).toBe(want)
      const fields = Object.keys(c.pdftk).length ? pdftkFields(filled) : []
      for (const [name, want] of Object.entries(c.pdftk)) {
        const values = fields.filter((f) => f.FieldName === name).map((f) => f.FieldValue)
        if (Array.isArray(want) && values.length > 1) expect(values).toEqual(want)
        else expect(values[0]).toEqual(want)
      }
      // Reopened, the window shows what was saved.
      const again = await opened(filled)
      for (const [name, want] of Object.entries(c.reopened))
        expect(
          all(again.pages)
            .filter((f) => f.name === name || f.radioGroup === name)
            .map((f) => f.value),
          name,
        ).toEqual(want)
      // Saved again untouched: nothing changes; filled again the same: the same values.
      const twice = await savePDF(again.data, again.pages, new Map())
      expect(graph(twice)).toEqual(graph(filled))
      fill(again.pages, c.fills)
      const refilled = await opened(await savePDF(again.data, again.pages, new Map()))
      expect(shown(refilled.pages)).toEqual(shown(again.pages))
    })

  it('keeps the states of a form untouched in the window byte for byte: /V, /AS and /I as the file has them', async () => {
    const source = checkBoxShapes()
    const doc = await opened(source)
    // The translated on-state shows ticked, the /Opt box unticked.
    expect(all(doc.pages).find((f) => f.name === 'ja')!.value).toBe(true)
    expect(all(doc.pages).find((f) => f.name === 'agree')!.value).toBe(false)
    const json = qpdfJson(await savePDF(doc.data, doc.pages, new Map()))
    expect(valueByPartialName(json, 'ja')).toBe('/Yes')
  })

  it("keeps a hybrid form's XFA on an untouched save, and its streams", async () => {
    const source = hybridXfa()
    const doc = await opened(source)
    const saved = await savePDF(doc.data, doc.pages, new Map([[1, []]]))
    const json = qpdfJson(saved)
    expect(qpdfObject(json, catalogOf(json)['/AcroForm'])['/XFA']).toBeDefined()
    expect(graph(saved)).toEqual(graph(source))
    // A typed value goes into the XFA datasets too, so the XFA form is kept.
    fill(doc.pages, [{ name: 'form1[0].who[0]', value: 'Bo' }])
    const typed = await savePDF(doc.data, doc.pages, new Map())
    const after = qpdfJson(typed)
    const xfa = qpdfObject(after, catalogOf(after)['/AcroForm'])['/XFA'] as string[]
    expect(xfa).toHaveLength(4)
    expect(qpdfStreamText(typed, xfa[3])).toContain('<who>Bo</who>')
    expect(qpdfStreamText(typed, xfa[1])).toContain('<field name="who"/>')
    expect(pdftkFields(typed).find((f) => f.FieldName === 'form1[0].who[0]')!.FieldValue).toBe('Bo')
  })

  it('writes back only what the designer changed, onto the field as it was', async () => {
    const doc = await opened(latexForm())
    const designed = takeOverAll(doc.pages)
    const sum = [...designed.values()].flat().find((r) => r.fieldName === 'sum')!
    sum.fieldName = 'total'
    sum.required = true
    const saved = await savePDF(doc.data, doc.pages, designed)
    const fields = pdftkFields(saved)
    const total = fields.find((f) => f.FieldName === 'total')!
    expect(total.FieldFlags).toBe('2')
    expect(fields.find((f) => f.FieldName === 'sum')).toBeUndefined()
    // Its calculation and every other field stay as they were.
    const json = qpdfJson(saved)
    const objects = Object.values(
      (json as unknown as { qpdf: [unknown, Record<string, { value?: Record<string, unknown> }>] })
        .qpdf[1],
    )
    const field = objects.find((o) => o.value?.['/T'] === 'u:total')!.value!
    expect(field['/AA']).toBeDefined()
    expect(fields.map((f) => f.FieldName)).toEqual(
      pdftkFields(latexForm()).map((f) => (f.FieldName === 'sum' ? 'total' : f.FieldName)),
    )
  })

  it('draws a negative number red where its format asks, and keeps the value as typed', async () => {
    const doc = await opened(redNegativeField())
    fill(doc.pages, [{ name: 'balance', value: '-3,765.50 EUR' }])
    const saved = await savePDF(doc.data, doc.pages, new Map())
    const json = qpdfJson(saved)
    const widget = pageAnnotations(json, 0)[0]
    expect(qpdfText(widget['/V'])).toBe('-3,765.50 EUR')
    // The form's own default appearance stays; the drawing is red.
    expect(qpdfText(widget['/DA'])).toBe('/Helv 10 Tf 0 g')
    const drawn = qpdfStreamText(saved, (widget['/AP'] as { '/N': string })['/N'])
    expect(drawn).toContain('1 0 0 rg')
  })

  it('draws a value mixing Latin and CJK letters with the fallback font for the letters the first lacks', async () => {
    const doc = await opened(textShapes())
    fill(doc.pages, [{ name: 'ref', value: 'Tokyo 東京 office' }])
    const saved = await savePDF(doc.data, doc.pages, new Map())
    const json = qpdfJson(saved)
    expect(qpdfObject(json, catalogOf(json)['/AcroForm'])['/NeedAppearances']).toBeUndefined()
    const fonts = pdffonts(saved).map((f) => f.name.replace(/^[A-Z]{6}\+/, ''))
    expect(fonts).toEqual(expect.arrayContaining(['DejaVuSans', 'DroidSansFallback']))
    // Every widget of the field draws it, in both fonts.
    const widgets = pageAnnotations(json, 0).filter((w) => w['/Parent'])
    const drawn = qpdfStreamText(saved, (widgets[0]['/AP'] as { '/N': string })['/N'])
    expect(drawn.match(/\/VF\d \d+(\.\d+)? Tf/g)?.length).toBe(3)
    expect(pdftkFields(saved).find((f) => f.FieldName === 'ref')!.FieldValue).toBe(
      'Tokyo 東京 office',
    )
  })

  it('changes no field nobody touched when the page is edited and the bytes replaced', async () => {
    const source = textShapes()
    const doc = await opened(source)
    // A page edit writes new bytes (the page's content changed); the records carry over.
    const edited = await loadPdfDocument(source, { updateMetadata: false })
    edited.getPage(0).drawText('edited', { x: 300, y: 300, size: 10 })
    const bytes = await edited.save({ useObjectStreams: false, updateFieldAppearances: false })
    const next = await opened(bytes)
    carryFormValues(doc.pages, next.pages)
    const saved = await savePDF(bytes, next.pages, new Map())
    const fields = (b: Uint8Array) =>
      pdftkFields(b).map((f) => [f.FieldName, f.FieldValue ?? null, f.FieldValueDefault ?? null])
    expect(fields(saved)).toEqual(fields(source))
    expect(valueByPartialName(qpdfJson(saved), 'dv')).toBeUndefined()
  })

  it('draws no square for an unticked box whose widget has no Off appearance', async () => {
    const doc = await opened(checkBoxShapes())
    fill(doc.pages, [{ name: 'bare', value: true }])
    const ticked = await opened(await savePDF(doc.data, doc.pages, new Map()))
    fill(ticked.pages, [{ name: 'bare', value: false }])
    const saved = await savePDF(ticked.data, ticked.pages, new Map())
    const json = qpdfJson(saved)
    const bare = pageAnnotations(json, 0).find(
      (w) => qpdfText(qpdfObject(json, w['/Parent'])['/T']) === 'bare',
    )!
    expect(bare['/AS']).toBe('/Off')
    expect(Object.keys((bare['/AP'] as { '/N': Record<string, unknown> })['/N'])).toEqual(['/Yes'])
    expect(valueByPartialName(json, 'bare')).toBe('/Off')
  })

  it('fails the save naming a comb field given more characters than it has cells', async () => {
    const doc = await opened(textShapes())
    fill(doc.pages, [{ name: 'code', value: '12345' }])
    const error = await savePDF(doc.data, doc.pages, new Map()).catch((e) => e)
    expect(error).toBeInstanceOf(FormValuesNotWritten)
    expect((error as FormValuesNotWritten).names).toEqual(['code'])
  })

  it('writes each of two fields of one name from its own widget, after a turned page', async () => {
    const doc = await opened(textShapes())
    doc.pages[0].rotation = 90
    fill(doc.pages, [{ name: 'Text Box 1', value: 'First' }])
    const fields = pdftkFields(await savePDF(doc.data, doc.pages, new Map()))
    expect(fields.filter((f) => f.FieldName === 'Text Box 1').map((f) => f.FieldValue)).toEqual([
      'First',
      'Rot-ccw field',
    ])
  })

  it('writes the fields of pages copied into a new document by their own widgets', async () => {
    const doc = await opened(radioOverPages())
    fill(doc.pages, [{ name: 'choice', index: 5, value: true }])
    // The pages in another order: the document is rebuilt.
    const pages: PageRecord[] = [doc.pages[2], doc.pages[0], doc.pages[1]].map((p, i) => ({
      ...p,
      pageNumber: i + 1,
    }))
    const saved = await savePDF(doc.data, pages, new Map())
    expect(pdftkFields(saved).find((f) => f.FieldName === 'choice')!.FieldValue).toBe('5')
    const again = await opened(saved)
    const radios = all(again.pages).filter((f: FormFieldRecord) => f.radioGroup === 'choice')
    // Page 3 of the file is page 1 now: its second button is on.
    expect(radios.map((f) => f.value)).toEqual([false, true, false, false, false, false])
  })
})
