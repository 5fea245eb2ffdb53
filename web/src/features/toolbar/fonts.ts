/**
 * The font families on offer in the toolbar. WebKitGTK has no local-font
 * query, so the families are found by measuring a probe text on a canvas:
 * a family whose width differs from a generic fallback is installed.
 */

import { DEFAULT_FONT_FAMILIES } from '../../document/fontFamilies'

export { DEFAULT_FONT_FAMILIES }

export const FONT_CANDIDATES = [
  'Arial',
  'Arial Black',
  'Calibri',
  'Cambria',
  'Candara',
  'Comic Sans MS',
  'Consolas',
  'Constantia',
  'Corbel',
  'Courier New',
  'Georgia',
  'Impact',
  'Lucida Console',
  'Lucida Sans Unicode',
  'Palatino Linotype',
  'Segoe UI',
  'Tahoma',
  'Times New Roman',
  'Trebuchet MS',
  'Verdana',
  'American Typewriter',
  'Andale Mono',
  'Avenir',
  'Avenir Next',
  'Baskerville',
  'Big Caslon',
  'Bodoni 72',
  'Bradley Hand',
  'Brush Script MT',
  'Chalkboard',
  'Cochin',
  'Copperplate',
  'Didot',
  'Futura',
  'Geneva',
  'Gill Sans',
  'Helvetica',
  'Helvetica Neue',
  'Herculanum',
  'Hoefler Text',
  'Lucida Grande',
  'Marker Felt',
  'Menlo',
  'Monaco',
  'Optima',
  'Papyrus',
  'Phosphate',
  'Rockwell',
  'Savoye LET',
  'SignPainter',
  'Skia',
  'Snell Roundhand',
  'Trattatello',
  'Zapfino',
  'DejaVu Sans',
  'DejaVu Serif',
  'DejaVu Sans Mono',
  'Liberation Sans',
  'Liberation Serif',
  'Liberation Mono',
  'Noto Sans',
  'Noto Serif',
  'Ubuntu',
  'Ubuntu Mono',
  'Cantarell',
  'Droid Sans',
  'Droid Serif',
  'Fira Sans',
  'Fira Mono',
  'Open Sans',
  'Roboto',
  'Source Sans Pro',
  'Source Code Pro',
  'Lato',
  'Montserrat',
]

export const PROBE_TEXT = 'mmmmmmmmmmlli'

/** Measures the probe in a CSS font; null when no drawing surface can be had. */
export type Measure = (font: string) => number | null

export const canvasMeasure = (): Measure => {
  let ctx: CanvasRenderingContext2D | null = null
  try {
    ctx = document.createElement('canvas').getContext('2d')
  } catch {
    ctx = null
  }
  return (font) => {
    if (!ctx) return null
    ctx.font = font
    return ctx.measureText(PROBE_TEXT).width
  }
}

const byName = (a: string, b: string) => a.toLowerCase().localeCompare(b.toLowerCase())

/**
 * The generic families a probe falls back to. A family is installed when its
 * probe differs from the fallback of at least one of them: a family that is
 * itself the machine's default monospace face measures like the monospace
 * fallback, but not like the serif or sans-serif one.
 */
export const PROBE_BASES = ['monospace', 'sans-serif', 'serif']

/** The installed families among the candidates, sorted; the defaults when none is found. */
export function discoverFonts(
  measure: Measure = canvasMeasure(),
  candidates = FONT_CANDIDATES,
): string[] {
  const bases = PROBE_BASES.map((b) => [b, measure(`72px ${b}`)] as const)
  if (bases.every(([, w]) => w === null)) return DEFAULT_FONT_FAMILIES
  const found = candidates.filter((name) =>
    bases.some(([b, base]) => {
      if (base === null) return false
      const width = measure(`72px "${name}", ${b}`)
      return width !== null && width !== base
    }),
  )
  return found.length > 0 ? [...new Set(found)].sort(byName) : DEFAULT_FONT_FAMILIES
}

let installed: string[] | null = null

/**
 * The installed families, measured the first time they are asked for (when
 * the text tool's font list is first shown) and kept for the rest of the run:
 * measuring holds the page's thread for a few hundred milliseconds, which
 * opening a document must not wait behind.
 */
export function installedFonts(measure?: Measure): string[] {
  return (installed ??= discoverFonts(measure))
}
