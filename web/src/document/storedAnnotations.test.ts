// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  checkMeasure,
  parseStoredAnnotations,
  reviveAnnotation,
  serializeStoredAnnotations,
  STORED_LIMITS,
  validateStoredAnnotation,
} from './storedAnnotations'
import { annotation } from '../testing/records'

afterEach(() => vi.restoreAllMocks())

const scale = { paper: 1, paperUnit: 'mm', real: 0.1, realUnit: 'm' }
const read = (fields: Record<string, unknown>, type = 'rectangle') =>
  validateStoredAnnotation({ id: 'a', type, ...fields }, 1)

describe('reading one stored record', () => {
  it('fills every always-present field of a bare record with its default', () => {
    const before = Date.now()
    const r = read({})!
    expect(r).toMatchObject({
      id: 'a',
      type: 'rectangle',
      pageNumber: 1,
      x: 0,
      y: 0,
      width: 0,
      height: 0,
      color: '#000000',
      opacity: 1,
      content: '',
      fontSize: 14,
      fontFamily: 'Arial',
      strokeWidth: 2,
    })
    for (const t of [r.createdAt, r.updatedAt])
      expect((t as Date).getTime()).toBeGreaterThanOrEqual(before)
    expect(Object.keys(r).sort()).toEqual(
      [
        'id',
        'type',
        'pageNumber',
        'x',
        'y',
        'width',
        'height',
        'color',
        'opacity',
        'content',
        'fontSize',
        'fontFamily',
        'strokeWidth',
        'createdAt',
        'updatedAt',
      ].sort(),
    )
  })

  it.each([
    ['width 20000', { width: 20000 }, 'rectangle', { width: 10000 }],
    ['a rectangle of width -120', { width: -120 }, 'rectangle', { width: 0 }],
    [
      'an arrow drawn up and left',
      { width: -120, height: -40 },
      'arrow',
      { width: -120, height: -40 },
    ],
    ['an arrow of width -20000', { width: -20000 }, 'arrow', { width: -10000 }],
    ['opacity 3', { opacity: 3 }, 'rectangle', { opacity: 1 }],
    ['stroke width 0.1', { strokeWidth: 0.1 }, 'rectangle', { strokeWidth: 0.5 }],
    ['font size 0', { fontSize: 0 }, 'rectangle', { fontSize: 1 }],
    ['a colour by name', { color: 'red' }, 'rectangle', { color: '#000000' }],
    ['a short colour', { color: '#AbC' }, 'rectangle', { color: '#AbC' }],
    [
      'a font name with an underscore',
      { fontFamily: 'My_Font' },
      'rectangle',
      { fontFamily: 'Arial' },
    ],
    [
      'a long font name',
      { fontFamily: 'A'.repeat(150) },
      'rectangle',
      { fontFamily: 'A'.repeat(100) },
    ],
    ['x -5', { x: -5 }, 'rectangle', { x: 0 }],
    ['a position that is text', { x: '12' }, 'rectangle', { x: 0 }],
    ['tab index 2.7', { tabIndex: 2.7 }, 'formfield', { tabIndex: 2 }],
    ['an empty comment', { comment: '' }, 'comment', { comment: '' }],
    ['a long text', { content: 'x'.repeat(100001) }, 'text', { content: 'x'.repeat(100000) }],
  ])('%s', (_name, fields, type, expected) => {
    expect(read(fields, type)).toMatchObject(expected)
  })

  it.each([
    ['maxLength 0', { maxLength: 0 }, 'maxLength'],
    ['an empty field value', { fieldValue: '' }, 'fieldValue'],
    ['an unknown field type', { fieldType: 'slider' }, 'fieldType'],
    ['a link of 10000 units', { linkUrl: 'h'.repeat(10000) }, 'linkUrl'],
    ['a group id of 100 units', { groupId: 'g'.repeat(100) }, 'groupId'],
    ['an author of 500 units', { author: 'a'.repeat(500) }, 'author'],
    ['a foreign attachment name', { imageAttachment: 'other_x' }, 'imageAttachment'],
    ['an unknown field', { evil: true }, 'evil'],
    [
      'an invalid measure on a rectangle',
      { measure: { kind: 'distance', scale: { ...scale, paperUnit: 'm' } } },
      'measure',
    ],
    ['an empty run list', { richContent: [] }, 'richContent'],
  ])('drops %s', (_name, fields, field) => {
    const r = read(fields, 'formfield') as unknown as Record<string, unknown>
    expect(r).toBeDefined()
    expect(field in r).toBe(false)
  })

  it.each([
    ['a type not among the sixteen', { type: 'sticker' }],
    ['an empty id', { id: '' }],
    [
      'a measure with one point',
      { type: 'measure', measure: { kind: 'distance', scale }, points: [{ x: 1, y: 1 }] },
    ],
    [
      'a measure in metres of paper',
      {
        type: 'measure',
        measure: { kind: 'distance', scale: { ...scale, paperUnit: 'm' } },
        points: [
          { x: 1, y: 1 },
          { x: 2, y: 2 },
        ],
      },
    ],
    [
      'a measure with paper 0',
      {
        type: 'measure',
        measure: { kind: 'area', scale: { ...scale, paper: 0 } },
        points: [
          { x: 1, y: 1 },
          { x: 2, y: 2 },
        ],
      },
    ],
  ])('drops the whole record for %s', (_name, fields) => {
    expect(validateStoredAnnotation({ id: 'a', type: 'rectangle', ...fields }, 1)).toBeUndefined()
  })

  it('rebuilds points and measures from their own fields only', () => {
    const r = validateStoredAnnotation(
      {
        id: 'm',
        type: 'measure',
        measure: { kind: 'perimeter', scale: { ...scale, extra: 1 }, note: 'x' },
        points: [{ x: -3, y: 4, z: 9 }, 'bad', { x: 1 }, { x: 5, y: 6 }],
      },
      3,
    )!
    expect(r.points).toEqual([
      { x: 0, y: 4 },
      { x: 5, y: 6 },
    ])
    expect(r.measure).toEqual({ kind: 'perimeter', scale })
    expect(checkMeasure({ kind: 'area' })).toBeUndefined()
  })

  it('keeps the text runs it can read, dropping sizes out of range', () => {
    const r = read(
      {
        richContent: [
          { text: 'big', fontSize: 1000, bold: true, color: '#112233' },
          null,
          'x',
          { fontFamily: 'Serif Pro' },
        ],
      },
      'text',
    )!
    expect(r.richContent).toEqual([
      { text: 'big', bold: true, color: '#112233' },
      { text: '', fontFamily: 'Serif Pro' },
    ])
  })

  it('reads a time stamp that is no date as the current time, so the record can be saved', () => {
    const r = read({ createdAt: 'yesterday', updatedAt: '2024-05-06T07:08:09.010Z' })!
    expect(Math.abs((r.createdAt as Date).getTime() - Date.now())).toBeLessThan(5000)
    expect((r.updatedAt as Date).toISOString()).toBe('2024-05-06T07:08:09.010Z')
    expect(serializeStoredAnnotations(new Map([[1, [r]]]))).toContain(
      '"updatedAt":"2024-05-06T07:08:09.010Z"',
    )
  })
})

describe('reading the stored JSON', () => {
  it.each([
    ['a parse error', '{"1":[', 0],
    ['a JSON number', '42', 0],
    ['an empty JSON array', '[]', 0],
  ])('%s gives no records', (_name, text) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(parseStoredAnnotations(text).size).toBe(0)
    if (text === '{"1":[')
      expect(warn).toHaveBeenCalledWith(
        'Failed to parse annotations from metadata:',
        expect.any(SyntaxError),
      )
  })

  it('reads page keys by their leading digits and skips keys out of range', () => {
    const rec = (id: string) => ({ id, type: 'rectangle' })
    const pages = parseStoredAnnotations(
      JSON.stringify({
        '0': [rec('zero')],
        '10001': [rec('far')],
        abc: [rec('letters')],
        '7': 'not a list',
        '3abc': [rec('three'), { id: 'x', type: 'sticker' }, rec('three-b')],
        '10000': [rec('last')],
      }),
    )
    expect([...pages.entries()].map(([p, rs]) => [p, rs.map((r) => r.id)])).toEqual([
      [10000, ['last']],
      [3, ['three', 'three-b']],
    ])
  })

  it('stops at the record limit, so a hostile file cannot make millions of records', () => {
    const many = Array.from({ length: STORED_LIMITS.maxRecords + 500 }, (_, i) => ({
      id: `r${i}`,
      type: 'highlight',
    }))
    const pages = parseStoredAnnotations(
      JSON.stringify({ '1': many.slice(0, 60000), '2': many.slice(60000) }),
    )
    const total = [...pages.values()].reduce((n, rs) => n + rs.length, 0)
    expect(total).toBe(STORED_LIMITS.maxRecords)
  })

  it('stops taking points once the document-wide point budget is spent', () => {
    const stroke = Array.from({ length: 10000 }, (_, i) => ({ x: i, y: i }))
    const records = Array.from({ length: 250 }, (_, i) => ({
      id: `f${i}`,
      type: 'freehand',
      points: stroke,
    }))
    const pages = parseStoredAnnotations(JSON.stringify({ '1': records }))
    const points = pages.get(1)!.reduce((n, r) => n + (r.points?.length ?? 0), 0)
    expect(points).toBe(STORED_LIMITS.maxTotalPoints)
  })
})

describe('writing the stored JSON', () => {
  it('writes pages in ascending order, without white space, pictures or empty pages', () => {
    const picture = annotation('image', { id: 'p', imageData: 'data:image/png;base64,AAAA' })
    const text = annotation('text', {
      id: 't',
      imageData: 'data:image/png;base64,AAAA',
      createdAt: '2020-01-01T00:00:00.000Z',
    })
    const json = serializeStoredAnnotations(
      new Map([
        [9, [text]],
        [2, [picture]],
        [4, []],
      ]),
    )
    expect(json.startsWith('{"2":[{"id":"p"')).toBe(true)
    expect(json).not.toMatch(/\s/)
    expect(json).not.toContain('imageData')
    const back = JSON.parse(json)
    expect(Object.keys(back)).toEqual(['2', '9'])
    expect(back['2'][0].imageAttachment).toBe('vellumo_img_p')
    // A text box with a picture names a file that the save does not write.
    expect(back['9'][0].imageAttachment).toBe('vellumo_img_t')
    expect(back['9'][0].createdAt).toBe('2020-01-01T00:00:00.000Z')
    expect(back['2'][0].createdAt).toBe('2026-01-02T03:04:05.678Z')
  })

  it('reads back what it wrote, field for field', () => {
    const rich = annotation('text', {
      id: 'rich',
      richContent: [
        { text: 'a', bold: true },
        { text: 'b', color: '#00ff00', fontSize: 20, underline: true },
      ],
      fontWeight: 'bold',
      fontStyle: 'italic',
      locked: true,
      groupId: 'g1',
      comment: 'c',
      author: 'me',
      textAscent: 9.5,
    })
    const field = annotation('formfield', {
      id: 'f',
      fieldType: 'dropdown',
      fieldName: 'n',
      originalFieldName: 'o',
      fieldValue: 'v',
      fieldOptions: ['v', 'w'],
      required: true,
      readOnly: false,
      tabIndex: 3,
      maxLength: 9,
      fieldFormat: 'date',
      multiline: true,
      fieldChecked: false,
      exportValue: 'e',
    })
    const back = parseStoredAnnotations(serializeStoredAnnotations(new Map([[1, [rich, field]]])))
    expect(back.get(1)).toEqual([rich, field])
  })
})

describe('reviving a record from outside a file', () => {
  it.each([0, 10001, 2.5])('refuses page number %s', (page) => {
    expect(reviveAnnotation({ id: 'a', type: 'text' }, page)).toBeUndefined()
  })

  it('keeps a picture data URL and drops any other', () => {
    expect(
      reviveAnnotation({ id: 'a', type: 'image', imageData: 'data:image/png;base64,AA' }, 2)!
        .imageData,
    ).toBe('data:image/png;base64,AA')
    expect(
      reviveAnnotation({ id: 'a', type: 'image', imageData: 'data:text/html,<b>' }, 2)!.imageData,
    ).toBeUndefined()
  })
})
