// @vitest-environment node
import { inflateSync } from 'node:zlib'
import { afterAll, describe, expect, it } from 'vitest'
import { loadPDFDocument, savePDF } from './index'
import type { AnnotationRecord, DocumentRecord, FormFieldRecord } from './records'
import { annotation, formField } from '../testing/records'
import { libreOfficeForm, taxForm, taxReturnForm } from '../testing/forms'
import { FormValuesNotWritten } from './formFields'
import {
  catalogOf,
  ghostscriptPdf,
  pageAnnotations,
  objectGraph,
  pdffonts,
  pdftkFields,
  pdftoppm,
  inkShare,
  popplerComplaints,
  qpdfCheck,
  qpdfField,
  qpdfJson,
  qpdfObject,
  qpdfText,
  removeTempFolders,
  formWidgetStates,
} from '../testing/pdfTools'

afterAll(removeTempFolders)

/**
 * A form made by Ghostscript: a top-level text field Total, the text fields
 * person.name and person.age under one parent, a dropdown Size, and (with
 * `xfa`) an XFA form beside the ordinary one.
 */
function formPdf(xfa = false): Uint8Array {
  const widget = (rect: string, rest: string) =>
    `[ /Subtype /Widget /Rect [${rect}] /F 4 /DA (/Helv 10 Tf 0 g) ${rest} /ANN pdfmark\n`
  return ghostscriptPdf(
    '%!PS\n<< /PageSize [612 792] >> setpagedevice\n' +
      '[ /_objdef {person} /type /dict /OBJ pdfmark\n' +
      widget('72 700 272 720', '/FT /Tx /T (name) /V (Ann) /Parent {person} /_objdef {name}') +
      widget('72 670 272 690', '/FT /Tx /T (age) /V (40) /Parent {person} /_objdef {age}') +
      '[ {person} << /T (person) /Kids [{name} {age}] >> /PUT pdfmark\n' +
      widget('72 640 272 660', '/FT /Tx /T (Total) /V (12) /_objdef {total}') +
      widget(
        '72 610 272 630',
        '/FT /Ch /Ff 131072 /T (Size) /Opt [(S) (M) (L)] /V (S) /_objdef {size}',
      ) +
      '[ /_objdef {helv} /type /dict /OBJ pdfmark\n' +
      '[ {helv} << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> /PUT pdfmark\n' +
      (xfa
        ? '[ /_objdef {xfa} /type /stream /OBJ pdfmark\n[ {xfa} (<xdp:xdp xmlns:xdp="http://ns.adobe.com/xdp/"></xdp:xdp>) /PUT pdfmark\n'
        : '') +
      `[ {Catalog} << /AcroForm << /Fields [{person} {total} {size}] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv {helv} >> >> ${xfa ? '/XFA {xfa}' : ''} >> >> /PUT pdfmark\n` +
      '/Helvetica findfont 12 scalefont setfont 72 740 moveto (Form) show showpage\n',
  )
}

const field = (
  fieldType: AnnotationRecord['fieldType'],
  fields: Partial<AnnotationRecord>,
): AnnotationRecord =>
  annotation('formfield', {
    id: `${fields.fieldName}-${Math.random()}`,
    fieldType,
    width: 100,
    height: 20,
    ...fields,
  })

async function saveWith(
  bytes: Uint8Array,
  records: AnnotationRecord[],
  change: (doc: DocumentRecord) => void = () => {},
): Promise<Uint8Array> {
  const doc = await loadPDFDocument(bytes, 'form.pdf')
  doc.pages[0].annotations = records
  change(doc)
  const saved = await savePDF(doc.data, doc.pages, new Map(records.length ? [[1, records]] : []))
  qpdfCheck(saved)
  return saved
}

const summary = (fields: Array<Record<string, string | string[]>>) =>
  fields.map((f) => [f.FieldName, f.FieldType, f.FieldValue ?? null])

describe('designed form fields', () => {
  it('names fields uniquely and without dots or brackets, and creates no field of width 0', async () => {
    const saved = await saveWith(formPdf(), [
      field('text', { fieldName: 'Name', y: 100 }),
      field('text', { fieldName: 'Name', y: 130, fieldValue: 'second' }),
      field('text', { fieldName: 'a.b[1]', y: 160 }),
      field('checkbox', { fieldName: 'Agree', y: 190, fieldChecked: true }),
      field('dropdown', {
        fieldName: 'Pick',
        y: 220,
        fieldOptions: ['One', '  ', 'Two'],
        fieldValue: 'Two',
      }),
      field('signature', { fieldName: 'Sign here', y: 250, required: true }),
      field('text', { fieldName: 'Zero', y: 280, width: 0 }),
    ])
    expect(summary(pdftkFields(saved))).toEqual([
      ['person.name', 'Text', 'Ann'],
      ['person.age', 'Text', '40'],
      ['Total', 'Text', '12'],
      ['Size', 'Choice', 'S'],
      ['Name', 'Text', null],
      ['Name_2', 'Text', 'second'],
      ['a_b_1_', 'Text', null],
      ['Agree', 'Button', 'Yes'],
      ['Pick', 'Choice', 'Two'],
      ['Sign here', 'Signature', null],
    ])
    const pick = pdftkFields(saved).find((f) => f.FieldName === 'Pick')!
    expect(pick.FieldStateOption).toEqual(['One', 'Two'])
  })

  it('places a field drawn on a turned page where it was drawn, its contents turned with the page', async () => {
    const widgets = await Promise.all(
      [0, 90, 180, 270].map(async (rotation) => {
        const saved = await saveWith(
          formPdf(),
          [
            field('text', { fieldName: 'T', x: 100, y: 100, width: 200, height: 30 }),
            field('signature', { fieldName: 'S', x: 100, y: 200, width: 200, height: 30 }),
          ],
          (doc) => (doc.pages[0].rotation = rotation),
        )
        const json = qpdfJson(saved)
        return ['T', 'S'].map((name) => {
          const entry = json.acroform.fields.find((f) => f.fullname === name)!
          const w = qpdfObject(json, (entry.annotation as { object: string }).object)
          return { rect: w['/Rect'], turn: (w['/MK'] as Record<string, unknown>)['/R'] ?? 0 }
        })
      }),
    )
    // The unturned page's box whatever the turn (792 − 130 = 662 at the
    // bottom; pdf-lib widens a bordered box by its border).
    expect(widgets[0][0].rect).toEqual([99.5, 661.5, 300.5, 692.5])
    expect(widgets[0][1].rect).toEqual([100, 562, 300, 592])
    for (const [i, rotation] of [0, 90, 180, 270].entries()) {
      expect(widgets[i].map((w) => w.rect)).toEqual(widgets[0].map((w) => w.rect))
      expect(widgets[i].map((w) => w.turn)).toEqual([rotation, rotation])
    }
  })

  it('makes one radio group of the records with one name, naming empty choices by their position', async () => {
    const saved = await saveWith(formPdf(), [
      field('radio', { fieldName: 'Colour', exportValue: 'red', x: 72, y: 100 }),
      field('radio', { fieldName: 'Colour', exportValue: '', x: 102, y: 100, fieldChecked: true }),
      field('radio', { fieldName: 'Colour', exportValue: 'green', x: 132, y: 100 }),
    ])
    const colour = pdftkFields(saved).find((f) => f.FieldName === 'Colour')!
    expect(colour.FieldType).toBe('Button')
    expect(colour.FieldValue).toBe('choice_2')
    expect(colour.FieldStateOption).toEqual(['red', 'choice_2', 'green', 'Off'])
  })

  it('creates the fields in tab order and writes the date and number scripts', async () => {
    const saved = await saveWith(formPdf(), [
      field('text', { fieldName: 'Last', y: 100 }),
      field('text', { fieldName: 'When', y: 130, tabIndex: 2, fieldFormat: 'date' }),
      field('text', {
        fieldName: 'Sum',
        y: 160,
        tabIndex: 1,
        fieldFormat: 'number',
        maxLength: 8.9,
        multiline: true,
        fontSize: 18,
      }),
      field('text', { fieldName: 'Plain', y: 190, tabIndex: 3, fieldFormat: 'none' }),
    ])
    const json = qpdfJson(saved)
    const names = json.acroform.fields
      .map((f) => f.fullname)
      .filter((n) => !String(n).includes('.') && !['Total', 'Size'].includes(String(n)))
    expect(names).toEqual(['Sum', 'When', 'Plain', 'Last'])
    const dictOf = (name: string) => qpdfField(json, name)
    const scripts = (name: string) => {
      const aa = dictOf(name)['/AA'] as Record<string, Record<string, unknown>> | undefined
      return aa && [qpdfText(aa['/F']['/JS']), qpdfText(aa['/K']['/JS'])]
    }
    expect(scripts('When')).toEqual([
      'AFDate_FormatEx("yyyy-mm-dd");',
      'AFDate_KeystrokeEx("yyyy-mm-dd");',
    ])
    expect(scripts('Sum')).toEqual([
      'AFNumber_Format(2, 0, 0, 0, "", true);',
      'AFNumber_Keystroke(2, 0, 0, 0, "", true);',
    ])
    expect(scripts('Plain')).toBeUndefined()
    expect(dictOf('Sum')['/MaxLen']).toBe(8)
    expect(qpdfText(dictOf('Sum')['/DA'])).toContain('18 Tf')
  })

  it('replaces a field it took over under the same name', async () => {
    const saved = await saveWith(formPdf(), [
      field('checkbox', {
        fieldName: 'Total',
        originalFieldName: 'Total',
        y: 100,
        fieldChecked: true,
      }),
    ])
    const totals = pdftkFields(saved).filter((f) => f.FieldName === 'Total')
    expect(summary(totals)).toEqual([['Total', 'Button', 'Yes']])
    // The old widget left the page; the new one took its place at the end.
    const before = pageAnnotations(qpdfJson(formPdf()), 0).map((a) => a['/Rect'])
    const after = pageAnnotations(qpdfJson(saved), 0).map((a) => a['/Rect'])
    expect(after).toHaveLength(4)
    expect(after.slice(0, 3)).toEqual([before[0], before[1], before[3]])
  })

  it('keeps the full dotted name and the parent of a hierarchical field it took over', async () => {
    const source = formPdf()
    const before = qpdfJson(source)
    const parentOf = (json: typeof before, name: string) => qpdfField(json, name)['/Parent']
    const saved = await saveWith(
      source,
      [
        field('text', {
          fieldName: 'person.name',
          originalFieldName: 'person.name',
          y: 100,
          fieldValue: 'Bea',
        }),
      ],
      (doc) => (doc.pages[0].designerFields = ['person.name']),
    )
    const after = qpdfJson(saved)
    expect(summary(pdftkFields(saved)).filter(([n]) => String(n).startsWith('person'))).toEqual([
      ['person.age', 'Text', '40'],
      ['person.name', 'Text', 'Bea'],
    ])
    expect(parentOf(after, 'person.name')).toBe(parentOf(before, 'person.name'))
    expect(parentOf(after, 'person.age')).toBe(parentOf(before, 'person.age'))
  })

  it('removes document fields the designer released and keeps no empty parent', async () => {
    const saved = await saveWith(
      formPdf(),
      [],
      (doc) => (doc.pages[0].designerFields = ['person.name', 'person.age', 'Size']),
    )
    expect(summary(pdftkFields(saved))).toEqual([['Total', 'Text', '12']])
    const json = qpdfJson(saved)
    const acroForm = qpdfObject(json, catalogOf(json)['/AcroForm'])
    expect(acroForm['/Fields']).toEqual([qpdfField(json, 'Total').$ref])
    expect(pageAnnotations(json, 0)).toHaveLength(1)
  })

  it('writes the same fields when the same document is saved twice', async () => {
    const doc = await loadPDFDocument(formPdf(), 'f.pdf')
    const records = [
      field('text', { fieldName: 'Once', y: 100 }),
      field('radio', { fieldName: 'R', y: 130 }),
    ]
    const first = await savePDF(doc.data, doc.pages, new Map([[1, records]]))
    const second = await savePDF(doc.data, doc.pages, new Map([[1, records]]))
    expect(summary(pdftkFields(second))).toEqual(summary(pdftkFields(first)))
    expect(pdftkFields(second).filter((f) => f.FieldName === 'Once')).toHaveLength(1)
  })
})

describe('values typed into the document fields', () => {
  const fillable = (fields: Partial<FormFieldRecord>): FormFieldRecord => ({
    id: String(fields.name),
    type: 'text',
    name: '',
    pageNumber: 0,
    x: 0,
    y: 0,
    width: 10,
    height: 10,
    value: '',
    ...fields,
  })

  it('writes text and choices, and draws values outside the 8-bit set in DejaVu Sans', async () => {
    const saved = await saveWith(formPdf(), [], (doc) => {
      doc.pages[0].formFields = [
        fillable({ name: 'Total', value: 'Καλημέρα' }),
        fillable({ name: 'person.name', value: 'Zoë' }),
        fillable({
          name: 'Size',
          type: 'dropdown',
          value: 'l',
          exportValues: ['s', 'm', 'l'],
          options: ['S', 'M', 'L'],
        }),
      ]
    })
    expect(summary(pdftkFields(saved))).toEqual([
      ['person.name', 'Text', 'Zoë'],
      ['person.age', 'Text', '40'],
      ['Total', 'Text', 'Καλημέρα'],
      ['Size', 'Choice', 'L'],
    ])
    const fonts = pdffonts(saved)
    expect(fonts.filter((f) => f.name.endsWith('+DejaVuSans'))).toHaveLength(1)
    expect(fonts.find((f) => f.name.endsWith('+DejaVuSans'))).toMatchObject({
      embedded: true,
      subset: true,
    })
  })

  it('writes Japanese values with the fallback font', async () => {
    const saved = await saveWith(formPdf(), [], (doc) => {
      doc.pages[0].formFields = [fillable({ name: 'Total', value: '東京' })]
    })
    expect(pdftkFields(saved).find((f) => f.FieldName === 'Total')!.FieldValue).toBe('東京')
    expect(pdffonts(saved).some((f) => f.name.endsWith('+DroidSansFallback') && f.subset)).toBe(
      true,
    )
  })

  it('selects a radio choice by position when the on-value is a digit outside the options', async () => {
    const made = await saveWith(formPdf(), [
      field('radio', { fieldName: 'Answer', exportValue: 'Yes', y: 100 }),
      field('radio', { fieldName: 'Answer', exportValue: 'No', x: 110, y: 100 }),
    ])
    const saved = await saveWith(made, [], (doc) => {
      doc.pages[0].formFields = [
        fillable({
          name: 'Answer',
          type: 'radio',
          radioGroup: 'Answer',
          exportValues: ['1'],
          value: true,
        }),
      ]
    })
    expect(pdftkFields(saved).find((f) => f.FieldName === 'Answer')!.FieldValue).toBe('No')
  })

  it('writes a document with an XFA form and an ordinary form with the ordinary one only', async () => {
    const source = formPdf(true)
    const acroOf = (bytes: Uint8Array) => {
      const json = qpdfJson(bytes)
      return qpdfObject(json, catalogOf(json)['/AcroForm'])
    }
    expect(acroOf(source)['/XFA']).toBeDefined()
    const saved = await saveWith(source, [], (doc) => {
      doc.pages[0].formFields = [fillable({ name: 'Total', value: '13' })]
    })
    expect(acroOf(saved)['/XFA']).toBeUndefined()
    expect(pdftkFields(saved).find((f) => f.FieldName === 'Total')!.FieldValue).toBe('13')
  })
})

describe('a form of another program', () => {
  /** The tax form's fields as the window shows them, with the given values typed. */
  const shown = (typed: Partial<Record<'name' | 'income' | 'status', string>> = {}) => [
    formField({ id: 'n', type: 'text', name: 'name', value: typed.name ?? 'Ann Example' }),
    formField({ id: 'i', type: 'text', name: 'income', value: typed.income ?? '1200' }),
    formField({ id: 'r', type: 'text', name: 'refund', value: '' }),
    ...['single', 'married'].map((choice) =>
      formField({
        id: choice,
        type: 'radio',
        name: 'status',
        radioGroup: 'status',
        exportValues: [choice],
        value: (typed.status ?? 'single') === choice,
      }),
    ),
    formField({
      id: 'd',
      type: 'checkbox',
      name: 'dependents',
      exportValues: ['Yes'],
      value: false,
    }),
  ]

  const byName = (bytes: Uint8Array) => {
    const json = qpdfJson(bytes)
    const widgets = pageAnnotations(json, 0)
    const named = (name: string) => widgets.find((w) => qpdfText(w['/T']) === name)!
    const acro = qpdfObject(json, catalogOf(json)['/AcroForm'])
    const dr = qpdfObject(json, acro['/DR'])
    return {
      json,
      named,
      radios: widgets.filter((w) => w['/Parent']),
      fonts: Object.keys(qpdfObject(json, dr['/Font'])).sort(),
      acro,
    }
  }

  it('is saved as it was when no value changed', async () => {
    const source = taxForm()
    const saved = await saveWith(source, [], (doc) => (doc.pages[0].formFields = shown()))
    const strip = (bytes: Uint8Array) => {
      const graph = objectGraph(bytes)
      const info = graph.objects[Number(String(graph.info).slice(1))] as Record<string, unknown>
      delete info['/ModDate']
      return graph
    }
    expect(strip(saved)).toEqual(strip(source))
  })

  it('writes a typed value into that field only, in the default appearance and font names the form gave it', async () => {
    const source = taxForm()
    const saved = await saveWith(source, [], (doc) => {
      doc.pages[0].formFields = shown({ income: '98765', name: 'Bo Example', status: 'married' })
    })
    const before = byName(source)
    const after = byName(saved)
    // The automatic size stays automatic, the short font name stays the form's.
    expect(qpdfText(after.named('income')['/DA'])).toBe('/Helv 0 Tf 0 g')
    expect(qpdfText(after.named('name')['/DA'])).toBe('/He 9 Tf 0 g')
    expect(qpdfText(after.named('income')['/V'])).toBe('98765')
    expect(after.named('income')['/AP']).toBeDefined()
    expect(after.fonts).toEqual(before.fonts)
    // A field nobody typed into gains nothing.
    expect(after.named('refund')).toEqual({
      ...before.named('refund'),
      $ref: after.named('refund').$ref,
    })
    // The radio buttons switch state with the appearances they had.
    expect(after.radios.map((w) => w['/AS'])).toEqual(['/Off', '/married'])
    const states = (b: ReturnType<typeof byName>) =>
      b.radios.map((w) => {
        const normal = qpdfObject(b.json, (w['/AP'] as Record<string, unknown>)['/N'])
        return Object.keys(normal).map((k) => [k, objectText(b.json, normal[k])])
      })
    expect(states(after)).toEqual(states(before))
    expect(after.radios.every((w) => w['/DA'] === undefined)).toBe(true)
    expect(popplerComplaints(saved)).toBe('')
    // Poppler draws the new value where the field is.
    const page = pdftoppm(saved)
    expect(inkShare(page, { x: 74, y: 792 - 680, width: 196, height: 20 })).toBeGreaterThan(0.01)
  })

  it('fills a LibreOffice form field by field name, as autofill does, in the font the form names', async () => {
    const source = libreOfficeForm()
    const city = (bytes: Uint8Array) => byName(bytes).named('City')
    const saved = await saveWith(source, [], (doc) => {
      doc.pages[0].formFields = [
        formField({ id: 'c', type: 'text', name: 'City', value: 'Lyon', width: 0, height: 0 }),
      ]
    })
    expect(qpdfText(city(saved)['/V'])).toBe('Lyon')
    expect(city(saved)['/DA']).toBe(city(source)['/DA'])
    expect(qpdfText(city(saved)['/DA'])).toMatch(/\/He?\w* [\d.]+ Tf/)
    expect(byName(saved).fonts).toEqual(byName(source).fonts)
    // Poppler redraws the field (the form asks it to) with a font it finds:
    // it says nothing it did not say of the form as LibreOffice wrote it.
    const lines = (bytes: Uint8Array) => new Set(popplerComplaints(bytes).split('\n'))
    const known = lines(source)
    expect([...lines(saved)].filter((line) => !known.has(line))).toEqual([])
  })

  it('adds the font a typed field names to the form when the form lacks it', async () => {
    const source = taxForm('/TiRo 0 Tf 0 g')
    const saved = await saveWith(source, [], (doc) => {
      doc.pages[0].formFields = shown()
      doc.pages[0].formFields.push(
        formField({ id: 'x', type: 'text', name: 'refund', value: '310' }),
      )
    })
    const after = byName(saved)
    expect(qpdfText(after.named('refund')['/DA'])).toBe('/TiRo 0 Tf 0 g')
    expect(after.fonts).toEqual(['/He', '/Helv', '/TiRo'])
    expect(popplerComplaints(saved)).toBe('')
  })

  it('draws the state a radio button lacks without naming a font', async () => {
    const source = taxForm(undefined, false)
    const saved = await saveWith(source, [], (doc) => {
      doc.pages[0].formFields = shown({ status: 'married' })
    })
    const { json, radios } = byName(saved)
    expect(radios.map((w) => w['/AS'])).toEqual(['/Off', '/married'])
    const normal = qpdfObject(json, (radios[0]['/AP'] as Record<string, unknown>)['/N'])
    expect(Object.keys(normal)).toContain('/Off')
    expect(radios.map((w) => w['/DA'])).toEqual([undefined, undefined])
    expect(qpdfObject(json, radios[0]['/Parent'])['/DA']).toBeUndefined()
    expect(popplerComplaints(saved)).toBe('')
  })

  it('keeps an XFA form beside the ordinary one when no value changed', async () => {
    const source = formPdf(true)
    const saved = await saveWith(source, [], (doc) => {
      doc.pages[0].formFields = [
        formField({ id: 't', type: 'text', name: 'Total', value: '12' }),
        formField({ id: 'n', type: 'text', name: 'person.name', value: 'Ann' }),
      ]
      doc.pages[0].rotation = 90
    })
    const json = qpdfJson(saved)
    expect(qpdfObject(json, catalogOf(json)['/AcroForm'])['/XFA']).toBeDefined()
  })
})

/** An object of qpdf's JSON (a stream's dictionary) as text, to compare across files. */
function objectText(json: ReturnType<typeof qpdfJson>, ref: unknown): string {
  return JSON.stringify(qpdfObject(json, ref))
}

describe('a tax return of another program', () => {
  const STATUSES = ['S', 'MJ', 'MS', 'HoH', 'QW']
  /** The return's fields as the window reads them, with what was typed. */
  const shown = (
    typed: {
      status?: string
      kind?: string
      amount?: string
      inner?: string
      cass?: string
      stray?: string
    } = {},
  ) => [
    ...STATUSES.map((s) =>
      formField({
        id: `c-${s}`,
        type: 'checkbox',
        name: 'c1_04',
        exportValues: [s],
        value: typed.status === s,
        fileValue: false,
      }),
    ),
    formField({ id: 'm', type: 'text', name: 'X.minus1', value: '-1', hidden: true }),
    formField({ id: 'cass', type: 'text', name: 'N.CASSNONDED', value: typed.cass ?? '' }),
    formField({ id: 'prd', type: 'text', name: 'N.PRD', value: '0', readOnly: true }),
    formField({ id: 'tot', type: 'text', name: 'N.TOTAL', value: '0', readOnly: true }),
    ...['a', 'b', 'c'].map((k) =>
      formField({
        id: `k-${k}`,
        type: 'radio',
        name: 'kind',
        radioGroup: 'kind',
        exportValues: [k],
        value: (typed.kind ?? 'a') === k,
      }),
    ),
    ...['wide', 'narrow'].map((w) =>
      formField({ id: w, type: 'text', name: 'amount', value: typed.amount ?? '' }),
    ),
    formField({ id: 'in', type: 'text', name: 'loop.part.inner', value: typed.inner ?? '' }),
    ...(typed.stray !== undefined
      ? [formField({ id: 's', type: 'text', name: 'stray', value: typed.stray, fileValue: '' })]
      : []),
  ]
  const saveTyped = (typed: Parameters<typeof shown>[0], source = taxReturnForm()) =>
    saveWith(source, [], (doc) => (doc.pages[0].formFields = shown(typed)))

  it('ticks one check box of a field of five: the field holds its on-value, the others are off, no drawing changes', async () => {
    const source = taxReturnForm()
    const before = formWidgetStates(source)
    for (const status of ['S', 'MJ', 'QW']) {
      const after = formWidgetStates(await saveTyped({ status }, source))
      STATUSES.forEach((s, i) => {
        const widget = after[`c1_04#${i}`]
        expect(widget.V).toBe(`/${status}`)
        expect(widget.AS).toBe(s === status ? `/${status}` : '/Off')
        expect(widget.AP).toEqual(before[`c1_04#${i}`].AP)
      })
    }
    // Ticked twice in a row (saved, then another box): the last one holds.
    const once = await saveTyped({ status: 'MJ' }, source)
    const twice = formWidgetStates(
      await saveWith(once, [], (doc) => {
        doc.pages[0].formFields = shown({ status: 'HoH' })
        for (const f of doc.pages[0].formFields) if (f.id === 'c-MJ') f.fileValue = true
      }),
    )
    expect(STATUSES.map((_, i) => twice[`c1_04#${i}`].AS)).toEqual([
      '/Off',
      '/Off',
      '/Off',
      '/HoH',
      '/Off',
    ])
    expect(twice['c1_04#0'].V).toBe('/HoH')
    // Unticked: off.
    const off = formWidgetStates(
      await saveWith(once, [], (doc) => {
        doc.pages[0].formFields = shown({})
        for (const f of doc.pages[0].formFields) if (f.id === 'c-MJ') f.fileValue = true
      }),
    )
    expect(off['c1_04#1']).toMatchObject({ V: '/Off', AS: '/Off' })
  })

  it('writes typed values into a form whose field tree loops, and keeps the tree as it was', async () => {
    const source = taxReturnForm()
    const saved = await saveTyped({ inner: 'inside', cass: '12', status: 'MS' })
    const after = formWidgetStates(saved)
    expect(after['loop.part.inner#0'].V).toBe('u:inside')
    expect(after['N.CASSNONDED#0'].V).toBe('u:12')
    expect(after['c1_04#2'].AS).toBe('/MS')
    expect(after['loop.part.inner#0'].AP['/N']).toBeDefined()
    // The loop is still there: the file's tree is not rewritten.
    const loopKids = (bytes: Uint8Array) => {
      const json = qpdfJson(bytes, { warnings: true })
      const acro = qpdfObject(json, catalogOf(json)['/AcroForm'])
      const loop = (acro['/Fields'] as string[])
        .map((ref) => qpdfObject(json, ref))
        .find((f) => qpdfText(f['/T']) === 'loop')!
      const part = qpdfObject(json, (loop['/Kids'] as string[])[0])
      return (part['/Kids'] as string[]).map((ref) => qpdfText(qpdfObject(json, ref)['/T']))
    }
    expect(loopKids(saved)).toEqual(loopKids(source))
    expect(loopKids(saved)).toEqual(['loop', 'inner'])
  })

  it('fails the save, writing nothing, when a typed value has no field to go into', async () => {
    const source = taxReturnForm({ orphan: true })
    const doc = await loadPDFDocument(source, 'form.pdf')
    doc.pages[0].formFields = shown({ stray: 'lost?', cass: '3' })
    const failure = await savePDF(doc.data, doc.pages, new Map()).catch((e: unknown) => e)
    expect(failure).toBeInstanceOf(FormValuesNotWritten)
    expect((failure as FormValuesNotWritten).names).toEqual(['stray'])
    // Nothing typed into it: saved.
    doc.pages[0].formFields = shown({ stray: '', cass: '3' })
    qpdfCheck(await savePDF(doc.data, doc.pages, new Map()))
  })

  it('keeps every value, state and appearance when saved with no value changed', async () => {
    const source = taxReturnForm()
    const saved = await saveWith(source, [], (doc) => {
      doc.pages[0].formFields = shown({})
      doc.pages[0].rotation = 90
    })
    expect(formWidgetStates(saved)).toEqual(formWidgetStates(source))
  })

  it('redraws no radio button whose state did not change, and only the state a button lacks', async () => {
    const source = taxReturnForm()
    const before = formWidgetStates(source)
    const after = formWidgetStates(await saveTyped({ kind: 'b' }))
    expect(['kind#0', 'kind#1', 'kind#2'].map((k) => after[k].AS)).toEqual(['/Off', '/b', '/Off'])
    expect(after['kind#0'].V).toBe('/b')
    expect(after['kind#0'].AP).toEqual(before['kind#0'].AP)
    expect(after['kind#1'].AP).toEqual(before['kind#1'].AP)
    // c lacked its off state: that alone is drawn, its on state kept.
    expect(after['kind#2'].AP['/N/c']).toBe(before['kind#2'].AP['/N/c'])
    expect(after['kind#2'].AP['/N/Off']).toBeDefined()
    expect(before['kind#2'].AP['/N/Off']).toBeUndefined()
  })

  it('draws a field of automatic size at one size in all its widgets, one that fits each', async () => {
    const saved = await saveTyped({ amount: '1200.50' })
    const states = formWidgetStates(saved)
    const sizeOf = (key: string) => {
      const text = inflateSync(Buffer.from(states[key].AP['/N'], 'base64')).toString('latin1')
      return Number(/([\d.]+) Tf/.exec(text)![1])
    }
    const [wide, narrow] = [sizeOf('amount#0'), sizeOf('amount#1')]
    expect(wide).toBe(narrow)
    // "1200.50" in Helvetica is 3.6 em wide: it fits the 40-point widget.
    expect(narrow * 3.6).toBeLessThanOrEqual(40)
  })
})
