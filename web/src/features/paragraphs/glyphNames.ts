/**
 * The letters of glyphs the page's text layer could not read. pdf.js falls
 * back to a glyph's character code when its font maps it to no Unicode:
 * pdfTeX's bitmap (Type 3) fonts name their glyphs only by code (`a12`), so
 * the fi ligature, code 12 in TeX's text fonts, reaches the text layer as a
 * form feed, which it drops for a space, and ffi (code 14) as U+000E.
 *
 * Here such glyphs are read again, from the name the font gives them
 * (`fi`, `f_f_i`, `uni0066006C`, `u1D49C`, `germandbls.sc`) or, for TeX's
 * code-only names, from the place the code has in TeX's text encoding; and
 * the page's text runs get those letters where the glyphs were, matched
 * glyph by glyph against the page's drawing operations in order. Where the
 * two do not match, the runs stay as they were.
 */
import { pdfjsLib } from '../../pdfjs'

/** What the text layer makes of one drawn glyph, in drawing order. */
export type DrawnGlyph =
  /** A glyph with usable text. */
  | { kind: 'text'; text: string }
  /** A space or a move along the line that the text layer may show as a space. */
  | { kind: 'gap' }
  /** A glyph the font gave no text: its letters, and whether the text layer read its code as white space. */
  | { kind: 'unread'; letters: string; blank: boolean; code: string }

/** Ligatures and letters by their standard glyph names (those pdf.js may not know in a composed name). */
const NAMED: Record<string, string> = {
  ff: 'ff',
  fi: 'fi',
  fl: 'fl',
  ffi: 'ffi',
  ffl: 'ffl',
  ft: 'ft',
  st: 'st',
  germandbls: 'ß',
  dotlessi: 'ı',
  dotlessj: 'ȷ',
  ae: 'æ',
  AE: 'Æ',
  oe: 'œ',
  OE: 'Œ',
  oslash: 'ø',
  Oslash: 'Ø',
  zero: '0',
  one: '1',
  two: '2',
  three: '3',
  four: '4',
  five: '5',
  six: '6',
  seven: '7',
  eight: '8',
  nine: '9',
  hyphen: '-',
  period: '.',
  comma: ',',
  colon: ':',
  semicolon: ';',
  quoteright: '\u2019',
  quoteleft: '\u2018',
  quotedblleft: '\u201C',
  quotedblright: '\u201D',
  endash: '\u2013',
  emdash: '\u2014',
  space: ' ',
}

const codePoint = (n: number) =>
  Number.isInteger(n) && n > 0x1f && n <= 0x10ffff && !(n >= 0xd800 && n <= 0xdfff)
    ? String.fromCodePoint(n)
    : null

/** One part of a glyph name (between underscores), or null. */
function namePart(part: string): string | null {
  if (part in NAMED) return NAMED[part]
  if (/^[A-Za-z]$/.test(part)) return part
  const uni = /^uni((?:[0-9A-F]{4})+)$/.exec(part)
  if (uni) {
    const chars = uni[1].match(/.{4}/g)!.map((h) => codePoint(parseInt(h, 16)))
    return chars.every((c) => c !== null) ? chars.join('') : null
  }
  const u = /^u([0-9A-F]{4,6})$/.exec(part)
  if (u) return codePoint(parseInt(u[1], 16))
  return null
}

/**
 * The text a glyph name stands for, by the glyph list's rules: what
 * follows the first period is a variant and is left out, underscores join
 * the parts of a ligature. Null when a part is not known.
 */
export function glyphNameText(name: string): string | null {
  const base = name.split('.')[0]
  if (!base) return null
  const parts = base.split('_').map(namePart)
  return parts.every((p) => p !== null) ? parts.join('') : null
}

/**
 * The codes below 32 of TeX's text fonts (the OT1 layout of Computer
 * Modern and its kin): Greek capitals, the f-ligatures, dotless i and j,
 * and the Nordic and ligature letters. Accents that stand alone are left out.
 */
const TEX_TEXT_CODES: Record<number, string> = {
  0: 'Γ',
  1: 'Δ',
  2: 'Θ',
  3: 'Λ',
  4: 'Ξ',
  5: 'Π',
  6: 'Σ',
  7: 'Υ',
  8: 'Φ',
  9: 'Ψ',
  10: 'Ω',
  11: 'ff',
  12: 'fi',
  13: 'fl',
  14: 'ffi',
  15: 'ffl',
  16: 'ı',
  17: 'ȷ',
  25: 'ß',
  26: 'æ',
  27: 'œ',
  28: 'ø',
  29: 'Æ',
  30: 'Œ',
  31: 'Ø',
}
/** The same codes in TeX's T1 (Cork) text fonts, where the ligatures sit at 27 to 31. */
const TEX_CORK_CODES: Record<number, string> = {
  27: 'ff',
  28: 'fi',
  29: 'fl',
  30: 'ffi',
  31: 'ffl',
}

/** Whether a glyph's text is none that can be read: empty, control characters, or U+FFFD. */
export function unreadable(text: string): boolean {
  return text === '' || [...text].every((c) => c.charCodeAt(0) < 0x20 || c === '\uFFFD')
}

/** What the font tells of one of its glyphs. */
export interface GlyphFont {
  /** Glyph names by character code (the font's encoding differences). */
  differences?: ArrayLike<string | undefined> | Record<number, string>
  /** Its built-in encoding, names by code. */
  defaultEncoding?: ArrayLike<string | undefined>
  isType3Font?: boolean
}

/**
 * The letters of glyph `code` of a font whose text for it is unreadable:
 * from its glyph name, else (a Type 3 font that names its glyphs by code,
 * as pdfTeX's bitmap fonts do) from TeX's text encoding; `cork` when the
 * font's codes are those of TeX's T1 layout. Null when nothing tells.
 */
export function unreadGlyphLetters(font: GlyphFont, code: number, cork = false): string | null {
  const differences = font.differences as Record<number, string | undefined> | undefined
  const name = differences?.[code] ?? font.defaultEncoding?.[code]
  const byCode = name ? /^[ag](\d+)$/.exec(name) : null
  if (name && !byCode) {
    const text = glyphNameText(name)
    if (text !== null) return text
  }
  if (!font.isType3Font && !byCode) return null
  const n = byCode ? Number(byCode[1]) : code
  return (cork ? TEX_CORK_CODES[n] : undefined) ?? TEX_TEXT_CODES[n] ?? null
}

const isBlank = (c: string) => c.trim() === ''

/**
 * Runs with the letters of unread glyphs put where the glyphs were:
 * `glyphs` are the page's glyphs in drawing order, the runs its text layer
 * in the same order. A blank the text layer shows for an unread glyph read
 * as white space becomes its letters, followed by the blank when a space
 * follows the glyph (they are put in before the next letter when the glyph
 * left no blank); an unread glyph's code becomes its
 * letters. Null when the runs and the glyphs do not match letter for letter.
 */
export function withUnreadGlyphs<T extends { str: string }>(
  runs: readonly T[],
  glyphs: readonly DrawnGlyph[],
): T[] | null {
  if (!glyphs.some((g) => g.kind === 'unread')) return [...runs]
  let gi = 0
  /** Letters still to match of the glyph at `gi`. */
  let pending: string[] = []
  const out: T[] = []
  for (const run of runs) {
    let text = ''
    for (const c of run.str) {
      if (isBlank(c)) {
        if (pending.length) return null
        // The blank stands for the unread glyphs before it, and for the space after them if there is one.
        let took = false
        for (let g = glyphs[gi]; g?.kind === 'unread' && g.blank; g = glyphs[++gi]) {
          text += g.letters
          took = true
        }
        if (glyphs[gi]?.kind === 'gap') {
          gi++
          text += c
        } else if (!took) text += c
        continue
      }
      if (!pending.length) {
        // Glyphs the text layer showed nothing for come before this letter.
        while (gi < glyphs.length) {
          const g = glyphs[gi]
          if (g.kind === 'gap') gi++
          else if (g.kind === 'unread' && g.blank) {
            text += g.letters
            gi++
          } else break
        }
        const g = glyphs[gi]
        if (!g || g.kind === 'gap') return null
        if (g.kind === 'unread') {
          if (c !== g.code) return null
          text += g.letters
          gi++
          continue
        }
        pending = [...g.text]
      }
      if (pending[0] !== c) return null
      pending.shift()
      text += c
      if (!pending.length) gi++
    }
    out.push(text === run.str ? run : { ...run, str: text })
  }
  return out
}

/** The glyph entries of a showText operation: glyph records, and numbers that move along the line. */
type ShownGlyph = number | { unicode?: string; originalCharCode?: number; isSpace?: boolean }

/** Thousandths of an em a move must go forwards for the text layer to show a space there. */
const GAP_MOVE = 100

/**
 * The page's glyphs in drawing order, from its operator list: `fontOf`
 * gives the font of a font key (null when unknown). Text is compared as the
 * text layer gives it (compatibility forms composed apart, as `ﬁ` → `fi`).
 */
export function drawnGlyphs(
  ops: { fnArray: ArrayLike<number>; argsArray: ArrayLike<unknown> },
  codes: { setFont: number; showText: number },
  fontOf: (key: string) => GlyphFont | null,
): DrawnGlyph[] {
  const out: DrawnGlyph[] = []
  let font: GlyphFont | null = null
  let cork = false
  const corkOf = new Map<string, boolean>()
  // Fonts using codes 27..31 and none of 11..15 hold TeX's T1 layout.
  const uses = new Map<string, Set<number>>()
  let key = ''
  for (let i = 0; i < ops.fnArray.length; i++) {
    const args = ops.argsArray[i] as unknown[] | undefined
    if (ops.fnArray[i] === codes.setFont) key = String(args?.[0] ?? '')
    else if (ops.fnArray[i] === codes.showText)
      for (const g of (args?.[0] ?? []) as ShownGlyph[])
        if (typeof g === 'object' && g && typeof g.originalCharCode === 'number') {
          const set = uses.get(key) ?? new Set<number>()
          set.add(g.originalCharCode)
          uses.set(key, set)
        }
  }
  for (const [k, set] of uses)
    corkOf.set(
      k,
      [27, 28, 29, 30, 31].some((c) => set.has(c)) && ![11, 12, 13, 14, 15].some((c) => set.has(c)),
    )
  for (let i = 0; i < ops.fnArray.length; i++) {
    const args = ops.argsArray[i] as unknown[] | undefined
    if (ops.fnArray[i] === codes.setFont) {
      key = String(args?.[0] ?? '')
      font = fontOf(key)
      cork = corkOf.get(key) ?? false
      continue
    }
    if (ops.fnArray[i] !== codes.showText) continue
    for (const g of (args?.[0] ?? []) as ShownGlyph[]) {
      if (typeof g === 'number') {
        if (g <= -GAP_MOVE) out.push({ kind: 'gap' })
        continue
      }
      if (!g || typeof g !== 'object') continue
      const unicode = typeof g.unicode === 'string' ? g.unicode : ''
      if (unicode !== '' && isBlank(unicode) && !unreadable(unicode)) {
        out.push({ kind: 'gap' })
        continue
      }
      if (unreadable(unicode)) {
        const letters =
          font && typeof g.originalCharCode === 'number'
            ? unreadGlyphLetters(font, g.originalCharCode, cork)
            : null
        if (letters && unicode !== '')
          out.push({ kind: 'unread', letters, blank: isBlank(unicode), code: unicode })
        else if (unicode !== '' && isBlank(unicode)) out.push({ kind: 'gap' })
        else if (unicode !== '') out.push({ kind: 'text', text: unicode })
        continue
      }
      for (const c of unicode.normalize('NFKC')) out.push({ kind: 'text', text: c })
    }
  }
  return out
}

/** What `withGlyphLetters` reads of a pdf.js page. */
export interface GlyphPage {
  getOperatorList(): Promise<{ fnArray: ArrayLike<number>; argsArray: ArrayLike<unknown> }>
  commonObjs: { has(key: string): boolean; get(key: string): unknown }
}

/**
 * The text runs of a page (its text layer's, in order) with the letters of
 * glyphs the text layer could not read put in; the runs as they are when
 * the page's drawing does not tell.
 */
export async function withGlyphLetters<T extends { str: string }>(
  page: GlyphPage,
  runs: T[],
): Promise<T[]> {
  const { OPS } = await pdfjsLib()
  const ops = await page.getOperatorList()
  const fontOf = (key: string): GlyphFont | null => {
    try {
      return page.commonObjs.has(key) ? (page.commonObjs.get(key) as GlyphFont) : null
    } catch {
      return null
    }
  }
  return withUnreadGlyphs(runs, drawnGlyphs(ops, OPS, fontOf)) ?? runs
}
