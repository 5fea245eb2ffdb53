import { describe, expect, it } from 'vitest'
import type { FormFieldRecord } from '../../document/records'
import {
  calculationDependencies,
  evaluateArithmetic,
  evaluateCalculation,
  formatCalculatedValue,
  numberOfShown,
  runCalculations,
  shownInRed,
} from './calculations'
import { fieldsOfWidgets, readPageFields } from './readFields'
import { inputWidgetIds } from './useFormFields'

// A page of 600 × 800 points shown at zoom 2: y turns downwards.
const viewport = { convertToViewportPoint: (x: number, y: number) => [x * 2, (800 - y) * 2] }

const widget = (over: Record<string, unknown>) => ({
  subtype: 'Widget',
  id: `${Math.random()}R`,
  fieldName: 'f',
  rect: [100, 700, 200, 720],
  ...over,
})

describe('reading the fields of a page', () => {
  it('places, types and values each widget as the renderer gives it', () => {
    const fields = readPageFields(
      [
        widget({ id: '1R', fieldType: 'Tx', fieldName: 'name', fieldValue: 'Ann' }),
        widget({ fieldType: 'Tx', multiLine: true, fieldValue: ['a', 'b'] }),
        widget({ fieldType: 'Btn', checkBox: true, exportValue: 'Ja', fieldValue: 'Yes' }),
        widget({ fieldType: 'Btn', radioButton: true, fieldName: 'g', fieldValue: 'Off' }),
        widget({
          fieldType: 'Btn',
          radioButton: true,
          fieldName: 'g',
          buttonValue: 'B',
          fieldValue: 'B',
        }),
        widget({
          fieldType: 'Ch',
          combo: true,
          fieldValue: ['x'],
          options: [
            { exportValue: 'x', displayValue: 'Ex' },
            { exportValue: '', displayValue: 'Why' },
          ],
          backgroundColor: new Uint8ClampedArray([255, 128, 0]),
        }),
        widget({ fieldType: 'Sig' }),
        widget({ fieldType: 'Btn', pushButton: true }),
        { subtype: 'Link', rect: [0, 0, 1, 1] },
        widget({
          fieldType: 'Ch',
          fieldValue: ['b', 'c'],
          multiSelect: true,
          options: ['a', 'b', 'c'].map((v) => ({ exportValue: v, displayValue: v.toUpperCase() })),
        }),
        widget({ fieldType: 'Ch', fieldValue: 'a', options: [{ exportValue: 'a' }] }),
      ],
      viewport,
      2,
      3,
    )
    expect(fields.map((f) => f.type)).toEqual([
      'text',
      'multiline',
      'checkbox',
      'radio',
      'radio',
      'dropdown',
      'signature',
      'button',
      'listbox',
      'listbox',
    ])
    // A list box holds its chosen export values, one per line.
    expect(fields[8]).toMatchObject({ multiSelect: true, value: 'b\nc', options: ['A', 'B', 'C'] })
    expect(fields[9]).toMatchObject({ value: 'a', fileValue: 'a' })
    expect(fields[9].multiSelect).toBeUndefined()
    expect(fields[0]).toMatchObject({
      id: '1R',
      x: 100,
      y: 80,
      width: 100,
      height: 20,
      pageNumber: 3,
      value: 'Ann',
    })
    expect(fields[1].value).toBe('a')
    // "Yes" reads as checked whatever the export value; a radio button without one never reads as on.
    expect([fields[2].value, fields[3].value, fields[4].value]).toEqual([true, false, true])
    expect(fields[4]).toMatchObject({ radioGroup: 'g', exportValues: ['B'] })
    expect(fields[5]).toMatchObject({
      options: ['Ex', 'Why'],
      exportValues: ['x', ''],
      value: 'x',
      backgroundColor: 'rgb(255, 128, 0)',
    })
  })

  it("knows the field of each widget from the renderer's field objects, and keeps two same-named fields apart", () => {
    // (The renderer gives its field objects as a Map by name.)
    const fieldOf = fieldsOfWidgets(
      new Map(
        Object.entries({
          shared: [{ id: '10R', kidIds: ['11R', '12R'] }, { id: '11R' }, { id: '12R' }],
          twin: [{ id: '20R' }, { id: '21R' }],
        }),
      ),
    )
    expect(Object.fromEntries(fieldOf)).toEqual({ '11R': '10R', '12R': '10R' })
    const held = [
      { id: '20R', type: 'text', name: 'twin', value: 'typed', fieldId: '20R' },
    ] as FormFieldRecord[]
    const fields = readPageFields(
      [
        widget({ id: '11R', fieldType: 'Tx', fieldName: 'shared' }),
        widget({ id: '12R', fieldType: 'Tx', fieldName: 'shared' }),
        widget({ id: '20R', fieldType: 'Tx', fieldName: 'twin', fieldValue: 'one' }),
        widget({ id: '21R', fieldType: 'Tx', fieldName: 'twin', fieldValue: 'two' }),
      ],
      viewport,
      2,
      0,
      held,
      fieldOf,
    )
    expect(fields.map((f) => f.fieldId)).toEqual(['10R', '10R', '20R', '21R'])
    // The other field of the same name keeps its own value.
    expect(fields.map((f) => f.value)).toEqual(['', '', 'typed', 'two'])
  })

  it('keeps what the page record holds, by id or (not for radio buttons) by name', () => {
    const held = [{ id: 'other', type: 'text', name: 'name', value: 'typed' }] as FormFieldRecord[]
    const [f] = readPageFields(
      [widget({ fieldType: 'Tx', fieldName: 'name', fieldValue: 'file' })],
      viewport,
      2,
      0,
      held,
    )
    expect(f.value).toBe('typed')
  })

  it('marks widgets flagged hidden, not to be viewed or print-only, and keeps what the file held', () => {
    const fields = readPageFields(
      [2, 32, 36, 4, 0, 6].map((flags, i) =>
        widget({ fieldType: 'Tx', fieldName: `f${i}`, annotationFlags: flags, fieldValue: '-1' }),
      ),
      viewport,
      2,
      0,
      [{ id: 'x', type: 'text', name: 'f0', value: 'typed' } as FormFieldRecord],
    )
    expect(fields.map((f) => !!f.hidden)).toEqual([true, true, true, false, false, true])
    expect(fields[0]).toMatchObject({ value: 'typed', fileValue: '-1' })
  })

  it('gives a check box the value of another widget of its name only when they share an on-value', () => {
    const held = [
      { id: 'S', type: 'checkbox', name: 'c1_04', exportValues: ['S'], value: true },
    ] as FormFieldRecord[]
    const fields = readPageFields(
      ['S', 'MJ'].map((on) =>
        widget({
          fieldType: 'Btn',
          checkBox: true,
          fieldName: 'c1_04',
          exportValue: on,
          fieldValue: 'Off',
        }),
      ),
      viewport,
      2,
      1,
      held,
    )
    expect(fields.map((f) => f.value)).toEqual([true, false])
  })

  it('keeps the scripts as text with the names the calculation reads', () => {
    const [f] = readPageFields(
      [
        widget({
          fieldType: 'Tx',
          actions: new Map([
            [
              'Calculate',
              ['AFSimple_Calculate("SUM", new Array ("a", "b"));', "x = this.getField('c')"],
            ],
            ['Format', ['AFNumber_Format(2, 0, 0, 0, "", true);']],
          ]),
        }),
      ],
      viewport,
      2,
      0,
    )
    expect(f.calculationScript).toContain('\n')
    expect(f.dependencies).toEqual(['a', 'b', 'c'])
    expect(f.formatScript).toMatch(/AFNumber_Format/)
    expect(f.validateScript).toBeUndefined()
  })

  it('names the widgets shown as inputs (not signatures or push buttons)', () => {
    expect(
      inputWidgetIds([
        widget({ id: 't', fieldType: 'Tx' }),
        widget({ id: 'c', fieldType: 'Btn', checkBox: true }),
        widget({ id: 'p', fieldType: 'Btn', pushButton: true }),
        widget({ id: 's', fieldType: 'Sig' }),
        widget({ id: 'd', fieldType: 'Ch' }),
      ]),
    ).toEqual(['t', 'c', 'd'])
  })
})

describe('calculations', () => {
  it.each([
    ['1 + 2 * 3', 7],
    ['(1 + 2) * 3', 9],
    ['-(2 - 5) / 2', 1.5],
    ['10 / 4 - -1', 3.5],
    ['1 +', NaN],
    ['(1', NaN],
    ['2 3', NaN],
    ['', NaN],
  ])('arithmetic %s gives %s', (expression, value) => {
    expect(evaluateArithmetic(expression)).toEqual(value)
  })

  it('works out AFSimple_Calculate over the shown texts, leaving out what is no number', () => {
    const values: Record<string, unknown> = { a: '1,200.50', b: 'abc', c: true }
    const sum = 'AFSimple_Calculate("SUM", new Array ("a", "b", "c", "missing"));'
    expect(evaluateCalculation(sum, (n) => values[n])).toEqual({ kind: 'value', value: 1200.5 })
    // Empty fields count as 0, as form scripts count them.
    expect(evaluateCalculation(sum, () => '')).toEqual({ kind: 'value', value: 0 })
    expect(evaluateCalculation(sum, () => undefined)).toEqual({ kind: 'empty' })
    for (const [op, value] of [
      ['PRD', 6],
      ['AVG', 2],
      ['MIN', 1],
      ['MAX', 3],
    ] as const)
      expect(
        evaluateCalculation(
          `AFSimple_Calculate("${op}", ["x", "y", "z"])`,
          (n) => ({ x: '1', y: '2', z: '3' })[n],
        ),
      ).toEqual({ kind: 'value', value })
  })

  it('works out a plain assignment of arithmetic, and nothing that is more than that', () => {
    const values: Record<string, unknown> = { qty: '3', price: '2.50', on: true }
    const read = (n: string) => values[n]
    expect(
      evaluateCalculation(
        'var q = 1;\nevent.value = this.getField("qty").value * getField(\'price\').value + getField("on").value;',
        read,
      ),
    ).toEqual({ kind: 'value', value: 8.5 })
    for (const script of [
      'event.value = eval("1+1");',
      'event.value = Math.round(getField("qty").value);',
      'var s = 0; for (var i = 0; i < 3; i++) s += i; event.value = s;',
      'app.alert("hi")',
    ])
      expect(evaluateCalculation(script, read)).toEqual({ kind: 'unsupported' })
  })

  it.each([
    ['AFNumber_Format(2, 0, 1, 0, "$", true);', -1234.5, '-$1,234.50'],
    ['AFNumber_Format(2, 0, 1, 0, "", true);', -3765.5, '-3,765.50'],
    ['AFNumber_Format(2, 2, 0, 0, " €", false);', 3765.5, '3.765,50 €'],
    ['AFNumber_Format(2, 0, 3, 0, "$", true);', -3, '($3.00)'],
    ['AFNumber_Format(2, 0, 0, 0, "", true);', -1234567.5, '-1,234,567.50'],
    ['AFNumber_Format(2, 1, 0, 0, "", true);', 1234567.5, '1234567.50'],
    ['AFNumber_Format(2, 2, 0, 0, "", true);', 1500.5, '1.500,50'],
    ['AFNumber_Format(2, 2, 0, 0, "", true);', -1234567.5, '-1.234.567,50'],
    ['AFNumber_Format(2, 3, 0, 0, "", true);', 1500.5, '1500,50'],
    ['AFNumber_Format(2, 3, 2, 0, "", true);', -1500.5, '(1500,50)'],
    ['AFNumber_Format(2, 1, 3, 0, "", true);', -1500.5, '(1500.50)'],
    ['AFNumber_Format(2, 0, 2, 0, "", true);', 1500.5, '1,500.50'],
    ['AFNumber_Format(2, 0, 0, 0, "$", true);', -3, '-$3.00'],
    ['AFNumber_Format(2, 0, 2, 0, "", true);', -0.001, '0.00'],
    ['AFNumber_Format(0, 1, 0, 0, "", true);', '12345.6', '12346'],
    ['AFNumber_Format(2, 0, 0, 0, "", true);', 'abc', 'abc'],
    ['AFPercent_Format(1, 0);', 0.125, '12.5%'],
    ['whatever()', 3, '3'],
  ])('format %s turns %s into %s', (script, value, shown) => {
    expect(formatCalculatedValue(script, value)).toBe(shown)
  })

  it('reads a number back as its format wrote it, and says which negative numbers show in red', () => {
    const french = 'AFNumber_Format(2, 2, 0, 0, "", true);'
    expect(numberOfShown('1.500,50', french)).toBe(1500.5)
    expect(numberOfShown('(1,234.50)', 'AFNumber_Format(2, 0, 2, 0, "", true);')).toBe(-1234.5)
    expect(numberOfShown('1,234.50')).toBe(1234.5)
    for (const [negStyle, red] of [
      [0, false],
      [1, true],
      [2, false],
      [3, true],
    ] as const) {
      const format = `AFNumber_Format(2, 0, ${negStyle}, 0, "", true);`
      expect(shownInRed(formatCalculatedValue(format, -5), format)).toBe(red)
      expect(shownInRed(formatCalculatedValue(format, 5), format)).toBe(false)
    }
  })

  const field = (name: string, script?: string, format?: string): FormFieldRecord => ({
    id: name,
    name,
    type: 'text',
    pageNumber: 0,
    x: 0,
    y: 0,
    width: 1,
    height: 1,
    value: '',
    ...(script ? { calculationScript: script, dependencies: calculationDependencies(script) } : {}),
    ...(format ? { formatScript: format } : {}),
  })

  it('updates a chain through every step in dependency order, and cuts cycles', () => {
    // A from B, B from C: a change of C reaches A in one run, whatever the fields' order.
    const fields = [
      field('A', 'AFSimple_Calculate("SUM", ["B"]);', 'AFNumber_Format(2, 0, 0, 0, "", true);'),
      field('B', 'event.value = getField("C").value * 2;'),
      field('C'),
      field('X', 'AFSimple_Calculate("SUM", ["Y"]);'),
      field('Y', 'AFSimple_Calculate("SUM", ["X", "C"]);'),
    ]
    const values: Record<string, unknown> = { C: '4', X: '', Y: '' }
    const run = runCalculations({
      fields,
      value: (id) => values[id],
      set: (f, text) => (values[f.id] = text),
      changedName: 'C',
    })
    expect(run.changed).toBe(true)
    expect(values).toMatchObject({ A: '8.00', B: '8', Y: '4', X: '4' })
  })

  it('leaves fields that do not depend on the change alone, and notes scripts not worked out', () => {
    const fields = [
      field('T', 'AFSimple_Calculate("SUM", ["a"]);'),
      field('E', 'event.value = eval(getField("b").value);'),
      field('a'),
    ]
    const values: Record<string, unknown> = { a: '2', T: 'old', E: 'kept' }
    const run = runCalculations({
      fields,
      value: (id) => values[id],
      set: (f, text) => (values[f.id] = text),
      changedName: 'b',
    })
    expect(values.T).toBe('old')
    const all = runCalculations({
      fields,
      value: (id) => values[id],
      set: (f, t) => (values[f.id] = t),
    })
    expect(values).toMatchObject({ T: '2', E: 'kept' })
    expect(run.unsupported.map((f) => f.name)).toEqual(['E'])
    expect(all.unsupported.map((f) => f.name)).toEqual(['E'])
  })
})

describe('calculations over an untouched form', () => {
  const field = (name: string, value: string, script?: string, format?: string) =>
    ({
      id: name,
      name,
      type: 'text',
      pageNumber: 0,
      x: 0,
      y: 0,
      width: 1,
      height: 1,
      value,
      ...(script
        ? { calculationScript: script, dependencies: calculationDependencies(script) }
        : {}),
      ...(format ? { formatScript: format } : {}),
    }) as FormFieldRecord
  const TWO = 'AFNumber_Format(2, 0, 0, 0, "", true);'

  it('leaves a field that holds its result as a number, however written, as it is', () => {
    const fields = [
      field('X.minus1', '-1'),
      field('N.CASSNONDED', ''),
      field('N.PRD', '0', 'AFSimple_Calculate("PRD", new Array ("N.CASSNONDED", "X.minus1"));'),
      field('N.TOTAL', '0', 'AFSimple_Calculate("SUM", ["N.CASSNONDED"]);', TWO),
      field('N.EMPTY', '', 'AFSimple_Calculate("SUM", ["N.CASSNONDED"]);', TWO),
      field(
        'N.FR',
        '1.500,50',
        'AFSimple_Calculate("SUM", ["N.IN"]);',
        'AFNumber_Format(2, 2, 0, 0, "", true);',
      ),
      field('N.IN', '1500.5'),
    ]
    const values = Object.fromEntries(fields.map((f) => [f.id, f.value]))
    const set: string[] = []
    const run = runCalculations({
      fields,
      value: (id) => values[id],
      set: (f, text) => (set.push(f.name), (values[f.id] = text)),
    })
    expect(set).toEqual([])
    expect(run.changed).toBe(false)
    // Nor, before a change, one that reads a field of a page not read yet.
    const partial = [field('P1', '5'), field('T', '12', 'AFSimple_Calculate("SUM", ["P1", "P2"]);')]
    const shown: Record<string, unknown> = { P1: '5', T: '12' }
    runCalculations({ fields: partial, value: (id) => shown[id], set: (f, t) => (shown[f.id] = t) })
    expect(shown.T).toBe('12')
    // A change of what they read does change them.
    values['N.CASSNONDED'] = '2'
    runCalculations({
      fields,
      value: (id) => values[id],
      set: (f, text) => (values[f.id] = text),
      changedName: 'N.CASSNONDED',
    })
    expect(values).toMatchObject({ 'N.PRD': '-2', 'N.TOTAL': '2.00', 'N.EMPTY': '2.00' })
    values['N.CASSNONDED'] = ''
    runCalculations({
      fields,
      value: (id) => values[id],
      set: (f, text) => (values[f.id] = text),
      changedName: 'N.CASSNONDED',
    })
    expect(values).toMatchObject({ 'N.PRD': '0', 'N.TOTAL': '0.00', 'N.EMPTY': '0.00' })
  })
})

describe('XFA print pictures', () => {
  it('are 3 times the page in points, the longer side at most 8000 pixels', async () => {
    const { printScale } = await import('./xfaPrint')
    expect([612, 792].map((side) => side * printScale(612, 792))).toEqual([1836, 2376])
    expect(3000 * printScale(2000, 3000)).toBeCloseTo(8000)
  })
})
