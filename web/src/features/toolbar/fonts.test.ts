import { describe, expect, it } from 'vitest'
import { DEFAULT_FONT_FAMILIES, FONT_CANDIDATES, discoverFonts } from './fonts'

describe('discoverFonts', () => {
  it('offers the families whose probe width differs from the fallback, sorted', () => {
    const widths: Record<string, number> = {
      '72px monospace': 500,
      '72px "Liberation Sans", monospace': 410,
      '72px "arial", monospace': 400,
    }
    const found = discoverFonts((font) => widths[font] ?? 500, ['Liberation Sans', 'Nope', 'arial'])
    expect(found).toEqual(['arial', 'Liberation Sans'])
  })

  it('finds the default monospace face itself through another fallback', () => {
    // "Liberation Mono" is what monospace falls back to: alike there, not beside sans-serif.
    const widths: Record<string, number> = {
      '72px monospace': 500,
      '72px sans-serif': 380,
      '72px serif': 360,
      '72px "Liberation Mono", monospace': 500,
      '72px "Liberation Mono", sans-serif': 500,
      '72px "Liberation Mono", serif': 500,
      '72px "Missing", monospace': 500,
      '72px "Missing", sans-serif': 380,
      '72px "Missing", serif': 360,
    }
    expect(discoverFonts((font) => widths[font] ?? null, ['Missing', 'Liberation Mono'])).toEqual([
      'Liberation Mono',
    ])
  })

  it('keeps the defaults without a drawing surface or without any find', () => {
    expect(discoverFonts(() => null)).toEqual(DEFAULT_FONT_FAMILIES)
    expect(discoverFonts(() => 500)).toEqual(DEFAULT_FONT_FAMILIES)
  })

  it('tries 75 candidates', () => {
    expect(FONT_CANDIDATES).toHaveLength(75)
    expect(new Set(FONT_CANDIDATES).size).toBe(75)
  })
})
