/**
 * Page fonts the viewer draws text boxes in: a text box set over page text
 * that names the page's own font (`pageFont`) is drawn in a FontFace made
 * from that font's program as pdf.js read it, where every character of its
 * text is one the page shows in that font; else in its standard font, as
 * the saved file falls back. pdf.js moves glyphs to code points of its own,
 * so each character is drawn as the font character pdf.js gave it.
 *
 * Faces are kept per scope (a document and page) and font name: subset
 * fonts of different files often share a name.
 */
import { ref } from 'vue'

export interface PageFontGlyph {
  /** The character the glyph shows. */
  unicode: string
  /** Where pdf.js put the glyph in its font program. */
  fontChar: string
  /** Advance in thousandths of the font size. */
  width: number
}

interface Face {
  family: string
  glyphs: Map<string, PageFontGlyph>
}

/** A text as a page font draws it. */
export interface PageFontText {
  /** The CSS font family list: the face, then the space's fallback. */
  family: string
  /** The font characters that draw `text`. */
  map(text: string): string
  /** Advance of `text` at `size`. */
  widthOf(text: string, size: number): number
}

const faces = new Map<string, Face>()
const loading = new Map<string, Promise<boolean>>()
/** Changes when a face is added, for drawings that skip updates otherwise. */
export const pageFontsVersion = ref(0)
let count = 0

/** The scope of a page's fonts: a document and a page index of its bytes. */
export const pageFontScope = (documentId: string, pageIndex: number) => `${documentId}:${pageIndex}`

const keyOf = (scope: string, name: string) => `${scope}\u0000${name}`

/** Whether a face for `name` in `scope` is there (or being made). */
export function hasPageFont(scope: string, name: string): boolean {
  return faces.has(keyOf(scope, name)) || loading.has(keyOf(scope, name))
}

/** Makes the face of a page font from its program; false when the browser refuses it. */
export function addPageFont(
  scope: string,
  name: string,
  program: Uint8Array,
  glyphs: readonly PageFontGlyph[],
): Promise<boolean> {
  const key = keyOf(scope, name)
  if (faces.has(key)) return Promise.resolve(true)
  const pending = loading.get(key)
  if (pending) return pending
  const made = (async () => {
    try {
      if (typeof FontFace === 'undefined' || typeof document === 'undefined') return false
      const family = `vellumo-page-font-${++count}`
      const face = new FontFace(family, program.slice().buffer as ArrayBuffer)
      await face.load()
      document.fonts.add(face)
      const byChar = new Map<string, PageFontGlyph>()
      for (const g of glyphs) if (g.unicode && !byChar.has(g.unicode)) byChar.set(g.unicode, g)
      faces.set(key, { family: `${family}, sans-serif`, glyphs: byChar })
      pageFontsVersion.value++
      return true
    } catch {
      return false
    } finally {
      loading.delete(key)
    }
  })()
  loading.set(key, made)
  return made
}

/** Whether every character of `text` (line breaks aside) has a glyph among `glyphs`. */
export function glyphsHold(glyphs: ReadonlyMap<string, unknown>, text: string): boolean {
  for (const ch of text) if (ch !== '\n' && !glyphs.has(ch)) return false
  return true
}

/** How the page font `name` of `scope` draws `text`, or null when it cannot draw all of it. */
export function pageFontText(
  scope: string | undefined,
  name: string | undefined,
  text: string,
): PageFontText | null {
  if (!scope || !name) return null
  const face = faces.get(keyOf(scope, name))
  if (!face || !glyphsHold(face.glyphs, text.replace(/\n/g, ''))) return null
  const { glyphs } = face
  return {
    family: face.family,
    // Spaces stay spaces: a subset's space often has no glyph for pdf.js to keep.
    map: (t) =>
      [...t].map((ch) => (/\s/.test(ch) ? ch : (glyphs.get(ch)?.fontChar ?? ch))).join(''),
    widthOf: (t, size) => {
      let width = 0
      for (const ch of t) width += glyphs.get(ch)?.width ?? 0
      return (width * size) / 1000
    },
  }
}
