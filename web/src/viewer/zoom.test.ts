import { describe, expect, it } from 'vitest'
import {
  clampZoom,
  fitZoom,
  formatZoom,
  parseZoomText,
  refitZoom,
  stepZoom,
  wheelZoom,
} from './zoom'

describe('zoom values', () => {
  it.each([
    [1, 1, 1.1],
    [1.24, 1, 1.25],
    [1.26, 1, 1.5],
    [1.252, 1, 1.5],
    [1.252, -1, 1.1],
    [4, 1, 4],
    [0.1, -1, 0.1],
    [0.05, 1, 0.1],
    [7, -1, 4],
  ])('stepZoom(%f, %i) is %f', (z, dir, expected) => {
    expect(stepZoom(z, dir)).toBe(expected)
  })

  it.each([
    ['150', 1.5],
    ['150%', 1.5],
    ['150 %', 1.5],
    ['  87,5 ', 0.88],
    ['33,333', 0.33],
    ['1000', 4],
    ['5', 0.1],
    ['0', null],
    ['abc', null],
    ['1.5x', null],
    ['-50', null],
    ['', null],
  ])('parseZoomText(%j) is %s', (text, expected) => {
    expect(parseZoomText(text)).toBe(expected)
  })

  it.each([
    [1, '100%'],
    [1.25, '125%'],
    [0.333, '33.3%'],
    [0.1, '10%'],
  ])('formatZoom(%f) is %s', (z, text) => {
    expect(formatZoom(z)).toBe(text)
  })

  it.each([
    [0.1, 1, 0.1],
    [0.1, -1, 0.11],
    [4, -1, 4],
    [1, 1, 0.91],
  ])('Ctrl+wheel from %f with deltaY %i gives %f', (z, deltaY, expected) => {
    expect(wheelZoom(z, deltaY)).toBe(expected)
  })

  it('clampZoom rounds to hundredths within 0.1 and 4', () => {
    expect([clampZoom(1.234), clampZoom(0.01), clampZoom(12)]).toEqual([1.23, 0.1, 4])
  })
})

describe('fitting', () => {
  const container = { width: 1000, height: 800, padX: 40, padY: 40 }
  const letter = { width: 612, height: 792 }

  it.each([
    ['width', false, 1.56],
    ['width', true, 0.78],
    ['page', false, Math.round(((800 - 48) / 792) * 100) / 100],
  ] as const)(
    'fit %s (spread %s) on a 612-unit page in a 1000 px view gives %f',
    (mode, spread, z) => {
      expect(refitZoom({ mode, page: letter, container, spread, zoom: 1 })).toBe(z)
    },
  )

  it('a fit within 0.005 of the current zoom changes nothing', () => {
    expect(
      refitZoom({ mode: 'width', page: letter, container, spread: false, zoom: 1.556 }),
    ).toBeNull()
  })

  it('no fit without a page size or room', () => {
    expect(fitZoom('width', { width: 0, height: 10 }, { width: 100, height: 100 })).toBeNull()
    expect(fitZoom('page', letter, { width: 100, height: 0 })).toBeNull()
    expect(fitZoom('width', letter, { width: 100, height: 0 })).toBe(0.16)
  })
})
