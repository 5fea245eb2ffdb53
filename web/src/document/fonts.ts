/**
 * The font decision for everything this program writes as text into a PDF.
 *
 * Text whose every character the standard fonts can encode (the 8-bit set:
 * Latin-1 and the Windows-1252 additions) is set in the twelve standard fonts,
 * which carry no font program. Any other text makes the whole document's text
 * use the bundled Unicode font DejaVu Sans, embedded once as a subset. Where
 * DejaVu Sans has no glyph (Chinese, Japanese, Korean) the bundled fallback
 * Droid Sans Fallback draws those characters, again as one subset; writers
 * split a text into per-font segments with `textSegments`. Characters that
 * neither font holds are reported by `undrawableCharacters` so that an editor
 * can refuse them; a writer that meets them anyway draws U+FFFD in their place
 * and says so on the console, never an empty box.
 *
 * The font files are assets of the front end, fetched once from its own origin;
 * `setFontFileLoader` replaces the fetch (tests and tools in Node read the same
 * files from the system's font folder).
 */
import type fontkitModule from '@pdf-lib/fontkit'
import { PDFDocument, PDFFont, StandardFonts } from './pdfLib'
import { fontStyleKey, standardFontTable, type FontChoice, type GenericFamily } from './fontFaces'

export const UNICODE_FONT_FILE = 'DejaVuSans.ttf'
export const FALLBACK_FONT_FILE = 'DroidSansFallbackFull.ttf'
export type FontFile = typeof UNICODE_FONT_FILE | typeof FALLBACK_FONT_FILE

export type FontFileLoader = (file: FontFile) => Promise<Uint8Array>

const fetchFontFile: FontFileLoader = async (file) => {
  const response = await fetch(`/assets/${file}`)
  if (!response.ok) throw new Error(`Could not load the font ${file}: HTTP ${response.status}`)
  return new Uint8Array(await response.arrayBuffer())
}

let loadFile: FontFileLoader = fetchFontFile
const fileCache = new Map<FontFile, Uint8Array>()
const coverageCache = new Map<FontFile, (codePoint: number) => boolean>()

/** Replaces where the font files come from (and forgets what was loaded). */
export function setFontFileLoader(loader: FontFileLoader | null): void {
  loadFile = loader ?? fetchFontFile
  fileCache.clear()
  coverageCache.clear()
}

async function loadFontFile(file: FontFile): Promise<Uint8Array> {
  const cached = fileCache.get(file)
  if (cached) return cached
  const bytes = await loadFile(file)
  fileCache.set(file, bytes)
  return bytes
}

/** The DejaVu Sans bytes, fetched on first use and then kept. */
export function loadUnicodeFont(): Promise<Uint8Array> {
  return loadFontFile(UNICODE_FONT_FILE)
}

/** fontkit, a chunk of its own: loaded the first time a font program is read. */
export async function loadFontkit(): Promise<typeof fontkitModule> {
  return (await import('@pdf-lib/fontkit')).default
}

async function coverageOf(file: FontFile): Promise<(codePoint: number) => boolean> {
  const cached = coverageCache.get(file)
  if (cached) return cached
  const fontkit = await loadFontkit()
  const font = fontkit.create(await loadFontFile(file))
  const has = (codePoint: number) => font.hasGlyphForCodePoint(codePoint)
  coverageCache.set(file, has)
  return has
}

// Windows-1252 places these at 0x80-0x9F; the standard fonts encode them.
const WIN_ANSI_EXTRAS = new Set([
  0x20ac, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152,
  0x017d, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a,
  0x0153, 0x017e, 0x0178,
])

/**
 * True when the standard fonts can set every character: printable Latin-1
 * (not the C0 and C1 controls), the Windows-1252 additions, and the line
 * breaks and tabs that layout turns into lines and spaces. The empty text passes.
 */
export function isEightBitText(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i)
    if (c === 0x0a || c === 0x0d || c === 0x09) continue
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) continue
    if (WIN_ANSI_EXTRAS.has(c)) continue
    return false
  }
  return true
}

/**
 * Text as it is drawn: line breaks as U+000A, tabs as spaces, invisible
 * controls and zero-width characters removed, and the narrow, thin and figure
 * spaces that number formats use for digit groups as no-break spaces (so a
 * French measurement label stays within the standard fonts).
 */
export function normaliseDrawnText(text: string): string {
  return text
    .replace(/\r\n?/g, '\n')
    .replace(/\t/g, ' ')
    .replace(/[\u2007\u2008\u2009\u202f]/g, '\u00a0')
    .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f-\u009f\u200b-\u200d\u2060\ufeff]/g, '')
}

/**
 * The characters of `text` that no font this program can embed holds (each
 * once, in order of appearance). Empty for any text the standard fonts set.
 */
export async function undrawableCharacters(text: string): Promise<string[]> {
  const drawn = normaliseDrawnText(text)
  if (isEightBitText(drawn)) return []
  const primary = await coverageOf(UNICODE_FONT_FILE)
  const missing = new Set<string>()
  let fallback: ((cp: number) => boolean) | undefined
  for (const ch of drawn) {
    const cp = ch.codePointAt(0)!
    if (cp === 0x0a || primary(cp)) continue
    fallback ??= await coverageOf(FALLBACK_FONT_FILE)
    if (!fallback(cp)) missing.add(ch)
  }
  return [...missing]
}

interface UnicodeFonts {
  primary: PDFFont
  primaryHas: (cp: number) => boolean
  fallback?: PDFFont
  fallbackHas?: (cp: number) => boolean
}

interface DocumentFonts {
  standard: Map<string, PDFFont>
  unicode?: Promise<UnicodeFonts>
}

const documentFonts = new WeakMap<PDFDocument, DocumentFonts>()
const unicodeByFont = new WeakMap<PDFFont, UnicodeFonts>()

function fontsOf(doc: PDFDocument): DocumentFonts {
  let fonts = documentFonts.get(doc)
  if (!fonts) {
    fonts = { standard: new Map() }
    documentFonts.set(doc, fonts)
  }
  return fonts
}

/** A standard font of the document, embedded at most once. */
export function standardFont(doc: PDFDocument, name: string): PDFFont {
  const fonts = fontsOf(doc)
  let font = fonts.standard.get(name)
  if (!font) {
    font = doc.embedStandardFont(name as StandardFonts)
    fonts.standard.set(name, font)
  }
  return font
}

type GlyphBuffer = Uint8Array & {
  constructor: { concat(parts: unknown[]): Uint8Array; from(b: number[]): unknown }
}
interface TrueTypeSubset {
  glyf?: GlyphBuffer[]
  offset: number
  _addGlyph(gid: number): number
}

const paddedSubsets = new WeakSet<object>()

/**
 * fontkit writes a subset's glyph offsets in the short form (offset / 2) when
 * they are small, but copies glyphs of odd length unpadded, so every glyph
 * after one of odd length is cut (Droid Sans Fallback has many). Padding each
 * glyph to an even length keeps the short offsets exact.
 */
function padSubsetGlyphs(font: fontkitModule.Font): void {
  const subset = (font as unknown as { createSubset?(): object }).createSubset?.()
  const proto = subset && (Object.getPrototypeOf(subset) as TrueTypeSubset)
  if (!proto || typeof proto._addGlyph !== 'function' || paddedSubsets.has(proto)) return
  const addGlyph = proto._addGlyph
  proto._addGlyph = function (this: TrueTypeSubset, gid: number) {
    const index = addGlyph.call(this, gid)
    const glyph = this.glyf?.[index]
    if (glyph && glyph.length % 2 === 1) {
      const Buffer = glyph.constructor
      this.glyf![index] = Buffer.concat([glyph, Buffer.from([0])]) as GlyphBuffer
      this.offset += 1
    }
    return index
  }
  paddedSubsets.add(proto)
}

/** A subset font's name: six capital letters, a plus sign and the font's own name. */
function subsetName(postscriptName: string): string {
  let tag = ''
  for (let i = 0; i < 6; i++) tag += String.fromCharCode(65 + Math.floor(Math.random() * 26))
  return `${tag}+${postscriptName}`
}

/** fontkit as pdf-lib gets it: every font it parses subsets correctly. */
function subsettingFontkit(fontkit: typeof fontkitModule) {
  return {
    create(buffer: Uint8Array, postscriptName?: string) {
      const font = fontkit.create(buffer, postscriptName)
      padSubsetGlyphs(font)
      return font
    },
  }
}

async function embedUnicodeFonts(doc: PDFDocument): Promise<UnicodeFonts> {
  doc.registerFontkit(subsettingFontkit(await loadFontkit()) as unknown as typeof fontkitModule)
  const primary = await doc.embedFont(await loadUnicodeFont(), {
    subset: true,
    customName: subsetName('DejaVuSans'),
  })
  const fonts: UnicodeFonts = { primary, primaryHas: await coverageOf(UNICODE_FONT_FILE) }
  unicodeByFont.set(primary, fonts)
  return fonts
}

/**
 * DejaVu Sans embedded as a subset (once per document), with the fallback
 * font added when some text needs it.
 */
async function unicodeFontsFor(doc: PDFDocument, texts: readonly string[]): Promise<UnicodeFonts> {
  const state = fontsOf(doc)
  state.unicode ??= embedUnicodeFonts(doc)
  let fonts: UnicodeFonts
  try {
    fonts = await state.unicode
  } catch (err) {
    state.unicode = undefined
    throw err
  }
  if (!fonts.fallback) {
    const needsFallback = texts.some((t) => {
      for (const ch of t) {
        const cp = ch.codePointAt(0)!
        if (cp !== 0x0a && !fonts.primaryHas(cp)) return true
      }
      return false
    })
    if (needsFallback) {
      try {
        const fallbackHas = await coverageOf(FALLBACK_FONT_FILE)
        const fallback = await doc.embedFont(await loadFontFile(FALLBACK_FONT_FILE), {
          subset: true,
          customName: subsetName('DroidSansFallback'),
        })
        if (!fonts.fallback) {
          fonts.fallback = fallback
          fonts.fallbackHas = fallbackHas
        }
      } catch (err) {
        // Without it those characters show as U+FFFD; the rest is drawn.
        console.warn('Could not load the fallback font:', err)
      }
    }
  }
  return fonts
}

export interface TextSegment {
  font: PDFFont
  text: string
}

const REPLACEMENT = '\ufffd'

/**
 * `text` cut into pieces that one font each can draw: for a standard font the
 * whole text; for the Unicode font, runs of DejaVu Sans and of the fallback,
 * with U+FFFD for characters neither holds. The text is expected normalised.
 */
export function textSegments(font: PDFFont, text: string): TextSegment[] {
  const unicode = unicodeByFont.get(font)
  if (!unicode) return text ? [{ font, text }] : []
  const segments: TextSegment[] = []
  let current: TextSegment | undefined
  for (const ch of text) {
    const cp = ch.codePointAt(0)!
    let use = unicode.primary
    let drawn = ch
    if (!unicode.primaryHas(cp)) {
      if (unicode.fallback && unicode.fallbackHas?.(cp)) use = unicode.fallback
      else drawn = REPLACEMENT
    }
    if (current && current.font === use) current.text += drawn
    else {
      current = { font: use, text: drawn }
      segments.push(current)
    }
  }
  return segments
}

/** The characters of `text` that `font` (with its fallback) cannot draw. */
export function missingCharacters(font: PDFFont, text: string): string[] {
  const unicode = unicodeByFont.get(font)
  if (!unicode) return []
  const missing = new Set<string>()
  for (const ch of text) {
    const cp = ch.codePointAt(0)!
    if (cp === 0x0a || unicode.primaryHas(cp) || unicode.fallbackHas?.(cp)) continue
    missing.add(ch)
  }
  return [...missing]
}

/** Width of `text` in `font` at `size`, its segments summed; 0 when it cannot be measured. */
export function textWidth(font: PDFFont, text: string, size: number): number {
  try {
    let width = 0
    for (const seg of textSegments(font, text)) width += seg.font.widthOfTextAtSize(seg.text, size)
    return width
  } catch {
    return 0
  }
}

/** Every font a text in `font` may draw with (the font and its fallback). */
export function fontsWithFallback(font: PDFFont): PDFFont[] {
  const unicode = unicodeByFont.get(font)
  return unicode?.fallback ? [font, unicode.fallback] : [font]
}

export type FontResolver = (choice?: FontChoice | null) => PDFFont

export interface TextItem {
  text: string
  choice?: FontChoice | null
}

/**
 * Embeds what the items need and answers the font for each choice: one
 * Unicode font for everything when any text leaves the 8-bit set, else the
 * standard font of each generic family and style used, plus Helvetica, which
 * also serves every choice that no item used.
 */
export async function embedFontsForRuns(
  doc: PDFDocument,
  items: readonly TextItem[],
): Promise<FontResolver> {
  const texts = items.map((item) => normaliseDrawnText(item.text))
  if (texts.some((t) => t !== '' && !isEightBitText(t))) {
    const { primary } = await unicodeFontsFor(doc, texts)
    return () => primary
  }
  const byKey = new Map<string, PDFFont>()
  const keyOf = (choice?: FontChoice | null) =>
    `${choice?.generic ?? 'sans-serif'}|${fontStyleKey(choice ?? undefined)}`
  for (const item of items) {
    const key = keyOf(item.choice)
    if (byKey.has(key)) continue
    const generic: GenericFamily = item.choice?.generic ?? 'sans-serif'
    byKey.set(
      key,
      standardFont(doc, standardFontTable[generic][fontStyleKey(item.choice ?? undefined)]),
    )
  }
  if (!byKey.has('sans-serif|plain')) byKey.set('sans-serif|plain', standardFont(doc, 'Helvetica'))
  const helvetica = byKey.get('sans-serif|plain')!
  return (choice) => byKey.get(keyOf(choice)) ?? helvetica
}

/**
 * The font for regenerated form field appearances: DejaVu Sans when any
 * non-empty text leaves the 8-bit set, else Helvetica.
 */
export async function embedFieldFont(doc: PDFDocument, texts: readonly string[]): Promise<PDFFont> {
  const normalised = texts.map(normaliseDrawnText)
  if (normalised.some((t) => t !== '' && !isEightBitText(t)))
    return (await unicodeFontsFor(doc, normalised)).primary
  return standardFont(doc, 'Helvetica')
}

/**
 * The Unicode font for one form field value: DejaVu Sans when it holds every
 * character, else the fallback font when that does; otherwise DejaVu Sans
 * with `complete` false (some characters will not show).
 */
export async function unicodeFieldFont(
  doc: PDFDocument,
  text: string,
): Promise<{ font: PDFFont; complete: boolean }> {
  const drawn = normaliseDrawnText(text)
  const fonts = await unicodeFontsFor(doc, [drawn])
  const covers = (has: ((cp: number) => boolean) | undefined) =>
    !!has && [...drawn].every((ch) => ch === '\n' || has(ch.codePointAt(0)!))
  if (covers(fonts.primaryHas)) return { font: fonts.primary, complete: true }
  if (fonts.fallback && covers(fonts.fallbackHas)) return { font: fonts.fallback, complete: true }
  return { font: fonts.primary, complete: false }
}
