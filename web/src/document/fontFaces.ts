/**
 * Naming fonts: from a PDF font name (with its subset prefix, style words and
 * foundry suffixes) to a family the interface offers, a generic family and a
 * style. Used when existing page text is edited and by the conversions.
 */

export type GenericFamily = 'sans-serif' | 'serif' | 'monospace'

export interface FontChoice {
  generic?: GenericFamily
  bold?: boolean
  italic?: boolean
}

export type StyleKey = 'plain' | 'bold' | 'italic' | 'bold-italic'

export interface FontFace {
  family: string
  generic: GenericFamily
  bold: boolean
  italic: boolean
}

export const DEFAULT_FONT_FACE: Readonly<FontFace> = Object.freeze({
  family: 'Arial',
  generic: 'sans-serif',
  bold: false,
  italic: false,
})

export function fontStyleKey(choice: FontChoice | undefined): StyleKey {
  const bold = choice?.bold === true
  const italic = choice?.italic === true
  if (bold && italic) return 'bold-italic'
  if (bold) return 'bold'
  if (italic) return 'italic'
  return 'plain'
}

/** The twelve standard fonts by generic family and style. */
export const standardFontTable: Readonly<
  Record<GenericFamily, Readonly<Record<StyleKey, string>>>
> = {
  'sans-serif': {
    plain: 'Helvetica',
    bold: 'Helvetica-Bold',
    italic: 'Helvetica-Oblique',
    'bold-italic': 'Helvetica-BoldOblique',
  },
  serif: {
    plain: 'Times-Roman',
    bold: 'Times-Bold',
    italic: 'Times-Italic',
    'bold-italic': 'Times-BoldItalic',
  },
  monospace: {
    plain: 'Courier',
    bold: 'Courier-Bold',
    italic: 'Courier-Oblique',
    'bold-italic': 'Courier-BoldOblique',
  },
}

const families: Array<[string, GenericFamily, string[]]> = [
  ['Arial', 'sans-serif', ['arial', 'arialmt', 'arialnarrow', 'liberationsans', 'roboto']],
  [
    'Helvetica',
    'sans-serif',
    ['helvetica', 'helveticaneue', 'nimbussans', 'futura', 'frutiger', 'univers', 'myriadpro'],
  ],
  ['Verdana', 'sans-serif', ['verdana', 'segoeui', 'opensans', 'lato', 'dejavusans']],
  ['Tahoma', 'sans-serif', ['tahoma']],
  ['Calibri', 'sans-serif', ['calibri', 'candara']],
  ['Trebuchet MS', 'sans-serif', ['trebuchetms', 'trebuchet']],
  ['Comic Sans MS', 'sans-serif', ['comicsansms']],
  ['Impact', 'sans-serif', ['impact']],
  [
    'Times New Roman',
    'serif',
    [
      'timesnewroman',
      'timesnewromanps',
      'timesnewromanpsmt',
      'times',
      'timesroman',
      'liberationserif',
      'nimbusroman',
      'minionpro',
    ],
  ],
  ['Georgia', 'serif', ['georgia', 'cambria', 'bookman', 'centuryschoolbook', 'dejavuserif']],
  ['Garamond', 'serif', ['garamond']],
  ['Palatino', 'serif', ['bookantiqua', 'palatino', 'palatinolinotype']],
  [
    'Courier New',
    'monospace',
    ['couriernew', 'couriernewpsmt', 'courier', 'liberationmono', 'nimbusmono'],
  ],
  ['Consolas', 'monospace', ['consolas', 'menlo', 'monaco', 'dejavusansmono']],
]

/** Compacted font name (lower case, letters and digits only) to family and generic. */
export const fontFamilyTable: ReadonlyMap<string, { family: string; generic: GenericFamily }> =
  new Map(
    families.flatMap(([family, generic, names]) =>
      names.map((name) => [name, { family, generic }] as const),
    ),
  )

const familyOfGeneric: Record<GenericFamily, string> = {
  serif: 'Times New Roman',
  'sans-serif': 'Arial',
  monospace: 'Courier New',
}

const boldWords = new Set([
  'bold',
  'black',
  'heavy',
  'ultra',
  'ultrabold',
  'extrabold',
  'semibold',
  'demibold',
  'demi',
  'bd',
])
const italicWords = new Set(['italic', 'italics', 'oblique', 'slanted', 'it'])

const compact = (name: string) => name.toLowerCase().replace(/[^a-z0-9]/g, '')

function lookupFamily(compacted: string) {
  const exact = fontFamilyTable.get(compacted)
  if (exact) return exact
  let best: string | undefined
  for (const key of fontFamilyTable.keys())
    if (compacted.startsWith(key) && (!best || key.length > best.length)) best = key
  return best ? fontFamilyTable.get(best) : undefined
}

/** TeX's Computer Modern and Latin Modern faces by their short names (cmr10, cmtt12, lmss10…). */
const TEX_FACE =
  /^(cm|lm|ec|tc)(r|bx|b|ti|sl|it|csc|u|mi|tt|ss|sltt|itt|vtt|dunh|fib|ssbx|ssi|ssdc)\d*$/

function keywordGeneric(compacted: string): GenericFamily | undefined {
  const has = (...words: string[]) => words.some((w) => compacted.includes(w))
  const tex = TEX_FACE.exec(compacted)
  if (tex)
    return /tt$/.test(tex[2]) ? 'monospace' : tex[2].startsWith('ss') ? 'sans-serif' : 'serif'
  if (/^(lmroman|lmserif)/.test(compacted)) return 'serif'
  if (/^lmmono/.test(compacted)) return 'monospace'
  if (has('mono', 'courier', 'consol', 'typewriter', 'code')) return 'monospace'
  if (has('serif')) return has('sans') ? 'sans-serif' : 'serif'
  if (has('sans', 'gothic', 'grotesk', 'grotesque', 'arial', 'helvetica', 'verdana', 'tahoma'))
    return 'sans-serif'
  if (
    has(
      'times',
      'roman',
      'georgia',
      'garamond',
      'baskerville',
      'caslon',
      'palatino',
      'bookman',
      'century',
      'minion',
      'cambria',
      'slab',
      'antiqua',
    )
  )
    return 'serif'
  return undefined
}

function nameWords(name: string): string[] {
  return name
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/([A-Z]+)([A-Z][a-z])/g, '$1 $2')
    .split(/[^A-Za-z0-9]+/)
    .filter(Boolean)
    .map((w) => w.toLowerCase())
}

/** Family, generic family and style of a PDF font name. */
export function resolveFontFace(
  fontName?: string | null,
  genericHint?: string | null,
  bold?: boolean | null,
  italic?: boolean | null,
): FontFace {
  if (!fontName && !genericHint) return { ...DEFAULT_FONT_FACE }
  const name = (fontName ?? '').replace(/^[A-Z]{6}\+/, '')
  const words = nameWords(name)
  const compacted = compact(name)
  const tex = TEX_FACE.exec(compacted)?.[2] ?? ''
  const isBold = bold === true || words.some((w) => boldWords.has(w)) || /^(bx|b|ssbx)$/.test(tex)
  const isItalic =
    italic === true ||
    words.some((w) => italicWords.has(w)) ||
    /^(ti|it|sl|ssi|itt|sltt)$/.test(tex)
  const hit = compacted ? lookupFamily(compacted) : undefined
  if (hit) return { family: hit.family, generic: hit.generic, bold: isBold, italic: isItalic }
  // What the name says first (a reader's hint from the font's flags takes
  // plain sans-serif for any face not flagged serif, as TeX's are not).
  const hinted =
    genericHint === 'serif' || genericHint === 'monospace' || genericHint === 'sans-serif'
      ? genericHint
      : undefined
  const generic: GenericFamily = keywordGeneric(compacted) ?? hinted ?? 'sans-serif'
  return { family: familyOfGeneric[generic], generic, bold: isBold, italic: isItalic }
}

/** The generic family of a family name. */
export function genericFamilyOf(family: string): GenericFamily {
  const compacted = compact(family)
  return lookupFamily(compacted)?.generic ?? keywordGeneric(compacted) ?? 'sans-serif'
}
