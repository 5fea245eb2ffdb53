import { describe, expect, it } from 'vitest'
import { measureScalePresets } from '../../document/measure'
import type { MeasureScale, Point } from '../../document/records'
import {
  MEASURE_SCALE_KEY,
  finishOutline,
  measurementRecord,
  proposedScale,
  readStoredScale,
  storeScale,
  straightenLine,
} from './measuring'

const preset = (id: string): MeasureScale => ({
  ...measureScalePresets.find((p) => p.id === id)!.scale,
})
const pts = (...xy: [number, number][]): Point[] => xy.map(([x, y]) => ({ x, y }))
const letter = { width: 612, height: 792 }
const place = (scale: MeasureScale, locale: string, rotation = 0) => ({
  pageNumber: 1,
  rotation,
  pageSize: letter,
  scale,
  locale,
  newId: () => 'm-1',
})

describe('measurements', () => {
  it.each([
    [
      'a 72-unit line at the US default',
      'distance',
      pts([10, 10], [82, 10]),
      'actual-in',
      'en-US',
      '1.00 in',
    ],
    ['100 units at 1:100', 'distance', pts([0, 0], [100, 0]), '1:100', 'en-US', '3.53 m'],
    ['the same in German', 'distance', pts([0, 0], [100, 0]), '1:100', 'de-DE', '3,53 m'],
    [
      '100 units at 1:1 mm in German',
      'distance',
      pts([0, 0], [100, 0]),
      'actual-mm',
      'de-DE',
      '35,28 mm',
    ],
    [
      'a square of 100 units at 1:100',
      'area',
      pts([0, 0], [100, 0], [100, 100], [0, 100]),
      '1:100',
      'en',
      '12.45 m²',
    ],
    [
      'a 30-40-50 triangle as a closed loop',
      'perimeter',
      pts([0, 0], [40, 0], [40, 30]),
      'actual-mm',
      'en',
      '42.33 mm',
    ],
    [
      'a perimeter of two points, no return',
      'perimeter',
      pts([0, 0], [72, 0]),
      'actual-in',
      'en',
      '1.00 in',
    ],
    ['three points on one line', 'area', pts([0, 0], [10, 0], [20, 0]), '1:100', 'en', '0.00 m²'],
  ] as const)('%s reads %s', (_, kind, points, scaleId, locale, label) => {
    const mark = measurementRecord(points, kind, place(preset(scaleId), locale))
    expect(mark.content.replace(/\u202f|\u00a0/g, ' ')).toBe(label)
  })

  it('on a page turned by 90 the points are stored unturned and the value is the same', () => {
    const shown = pts([100, 50], [100, 150])
    const flat = measurementRecord(shown, 'distance', place(preset('1:100'), 'en'))
    const turned = measurementRecord(shown, 'distance', place(preset('1:100'), 'en', 90))
    expect(turned.points).toEqual(pts([50, 692], [150, 692]))
    expect(turned).toMatchObject({ x: 50, y: 692, width: 100, height: 1 })
    expect(turned.content).toBe(flat.content)
    expect(turned.measure).toEqual({ kind: 'distance', scale: preset('1:100') })
    expect(turned).toMatchObject({
      type: 'measure',
      color: '#1A5FD6',
      strokeWidth: 1.5,
      opacity: 1,
    })
  })

  it('a measurement keeps a copy of the scale it was made at', () => {
    const scale = preset('1:50')
    const mark = measurementRecord(pts([0, 0], [10, 0]), 'distance', place(scale, 'en'))
    scale.real = 99
    expect(mark.measure!.scale.real).toBe(0.05)
  })

  it('Shift snaps a diagonal to the horizontal on a tie, else to the nearer axis', () => {
    const s = { x: 10, y: 10 }
    expect(straightenLine(s, { x: 60, y: 60 })).toEqual({ x: 60, y: 10 })
    expect(straightenLine(s, { x: 20, y: 60 })).toEqual({ x: 10, y: 60 })
  })

  it.each([
    ['clicks 0.5 apart count once', 'area', pts([0, 0], [0.5, 0], [50, 0], [50, 50]), 3],
    ['an area of two points is nothing', 'area', pts([0, 0], [50, 0], [50, 0.5]), undefined],
    ['a perimeter needs two', 'perimeter', pts([0, 0], [0.8, 0.2]), undefined],
    ['a perimeter of two', 'perimeter', pts([0, 0], [30, 0]), 2],
  ] as const)('finishing an outline: %s', (_, kind, points, count) => {
    expect(finishOutline(points, kind)?.length).toBe(count)
  })
})

describe('the scale', () => {
  const memory = (value: string | null, failWrite = false) => {
    const store = new Map<string, string>()
    if (value !== null) store.set(MEASURE_SCALE_KEY, value)
    return {
      store,
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => {
        if (failWrite) throw new Error('full')
        store.set(k, v)
      },
    }
  }

  it.each([
    ['missing, US English', null, 'en-US', preset('actual-in')],
    ['missing, lower-case tag', null, 'en-us', preset('actual-in')],
    ['missing, British English', null, 'en-GB', preset('actual-mm')],
    ['missing, German', null, 'de-DE', preset('actual-mm')],
    ['unreadable', '{oops', 'en-US', preset('actual-in')],
    [
      'a negative amount',
      JSON.stringify({ ...preset('1:100'), real: -1 }),
      'de',
      preset('actual-mm'),
    ],
    [
      'an unknown unit',
      JSON.stringify({ ...preset('1:100'), realUnit: 'parsec' }),
      'de',
      preset('actual-mm'),
    ],
    ['a stored 1:100', JSON.stringify(preset('1:100')), 'en-US', preset('1:100')],
    [
      'a calibrated scale',
      JSON.stringify({ paper: 100, paperUnit: 'pt', real: 2, realUnit: 'm' }),
      'en-US',
      { paper: 100, paperUnit: 'pt', real: 2, realUnit: 'm' },
    ],
  ] as const)('read when %s', (_, stored, lang, scale) => {
    expect(readStoredScale(memory(stored), lang)).toEqual(scale)
  })

  it('is written back and a refused write is not an error', () => {
    const m = memory(null)
    storeScale(m, preset('1:200'))
    expect(JSON.parse(m.store.get(MEASURE_SCALE_KEY)!)).toEqual(preset('1:200'))
    expect(() => storeScale(memory(null, true), preset('1:200'))).not.toThrow()
  })

  const form = {
    knownLength: '',
    knownUnit: 'm' as const,
    mode: 'custom' as const,
    presetId: 'actual-mm',
    paper: 1,
    paperUnit: 'mm' as const,
    real: 1,
    realUnit: 'm' as const,
  }
  it.each([
    ['custom 1 mm = 1 m', {}, { paper: 1, paperUnit: 'mm', real: 1, realUnit: 'm' }],
    ['custom with a zero amount', { real: 0 }, undefined],
    ['custom with text that is no number', { paper: 'abc' }, undefined],
    ['a preset', { mode: 'preset', presetId: 'inch-10ft' }, preset('inch-10ft')],
    ['calibration without a length', { calibration: 100 }, undefined],
    [
      'calibration of 100 units as 2 m',
      { calibration: 100, knownLength: '2' },
      { paper: 100, paperUnit: 'pt', real: 2, realUnit: 'm' },
    ],
  ] as const)('the dialog proposes for %s', (_, change, scale) => {
    expect(proposedScale({ ...form, ...change })).toEqual(scale)
  })
})
