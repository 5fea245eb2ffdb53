/**
 * A TrueType font of two empty glyphs, for the invisible text layer: every
 * character is drawn with glyph 1, which has no outline and an advance of
 * half an em, so that any script can be written and the ToUnicode map gives
 * the text back. Ascent 0.8 em, descent 0.2 em: a word set at the size of its
 * line's height fills the line's box exactly.
 */

export const GLYPHLESS_ADVANCE = 500
export const GLYPHLESS_ASCENT = 800
export const GLYPHLESS_DESCENT = -200
const UNITS_PER_EM = 1000

class Writer {
  private bytes: number[] = []
  u8(v: number) {
    this.bytes.push(v & 0xff)
    return this
  }
  u16(v: number) {
    return this.u8(v >> 8).u8(v)
  }
  i16(v: number) {
    return this.u16(v < 0 ? v + 0x10000 : v)
  }
  u32(v: number) {
    return this.u16(Math.floor(v / 0x10000) & 0xffff).u16(v & 0xffff)
  }
  raw(list: ArrayLike<number>) {
    for (let i = 0; i < list.length; i++) this.bytes.push(list[i])
    return this
  }
  done(): Uint8Array {
    return Uint8Array.from(this.bytes)
  }
}

function checksum(data: Uint8Array): number {
  let sum = 0
  for (let i = 0; i < data.length; i += 4) {
    const word =
      ((data[i] ?? 0) << 24) |
      ((data[i + 1] ?? 0) << 16) |
      ((data[i + 2] ?? 0) << 8) |
      (data[i + 3] ?? 0)
    sum = (sum + (word >>> 0)) >>> 0
  }
  return sum
}

function utf16be(text: string): number[] {
  const out: number[] = []
  for (let i = 0; i < text.length; i++) out.push(text.charCodeAt(i) >> 8, text.charCodeAt(i) & 0xff)
  return out
}

function nameTable(): Uint8Array {
  const names: Array<[number, string]> = [
    [1, 'GlyphLessFont'],
    [2, 'Regular'],
    [4, 'GlyphLessFont'],
    [6, 'GlyphLessFont'],
  ]
  const w = new Writer()
    .u16(0)
    .u16(names.length)
    .u16(6 + names.length * 12)
  const strings: number[] = []
  for (const [id, text] of names) {
    const bytes = utf16be(text)
    w.u16(3).u16(1).u16(0x409).u16(id).u16(bytes.length).u16(strings.length)
    strings.push(...bytes)
  }
  return w.raw(strings).done()
}

/** The font program's bytes. */
export function glyphlessFontProgram(): Uint8Array {
  const head = new Writer()
    .u32(0x00010000)
    .u32(0x00010000)
    .u32(0) // checksum adjustment, set below
    .u32(0x5f0f3cf5)
    .u16(0x000b)
    .u16(UNITS_PER_EM)
    .u32(0)
    .u32(0)
    .u32(0)
    .u32(0)
    .i16(0)
    .i16(GLYPHLESS_DESCENT)
    .i16(GLYPHLESS_ADVANCE)
    .i16(GLYPHLESS_ASCENT)
    .u16(0)
    .u16(3)
    .i16(2)
    .i16(0) // short offsets in loca
    .i16(0)
    .done()
  const hhea = new Writer()
    .u32(0x00010000)
    .i16(GLYPHLESS_ASCENT)
    .i16(GLYPHLESS_DESCENT)
    .i16(0)
    .u16(GLYPHLESS_ADVANCE)
    .i16(0)
    .i16(0)
    .i16(GLYPHLESS_ADVANCE)
    .i16(1)
    .i16(0)
    .i16(0)
    .i16(0)
    .i16(0)
    .i16(0)
    .i16(0)
    .i16(0)
    .u16(2)
    .done()
  const maxp = new Writer().u32(0x00010000).u16(2)
  for (let i = 0; i < 13; i++) maxp.u16(i === 4 ? 2 : 0) // maxZones 2
  const os2 = new Writer().u16(1).i16(GLYPHLESS_ADVANCE).u16(400).u16(5).u16(0)
  for (let i = 0; i < 10; i++) os2.i16(0)
  os2.i16(0).raw(new Array(10).fill(0))
  os2.u32(0).u32(0).u32(0).u32(0).raw([0x20, 0x20, 0x20, 0x20])
  os2.u16(0x40).u16(0x20).u16(0xffff)
  os2.i16(GLYPHLESS_ASCENT).i16(GLYPHLESS_DESCENT).i16(0)
  os2.u16(GLYPHLESS_ASCENT).u16(-GLYPHLESS_DESCENT).u32(1).u32(0)
  const cmap = new Writer()
    .u16(0)
    .u16(1)
    .u16(3)
    .u16(1)
    .u32(12)
    .u16(4)
    .u16(24)
    .u16(0)
    .u16(2)
    .u16(2)
    .u16(0)
    .u16(0)
    .u16(0xffff)
    .u16(0)
    .u16(0xffff)
    .u16(1)
    .u16(0)
    .done()
  // Glyph 0 empty; glyph 1 a header without contours.
  const glyf = new Writer().i16(0).i16(0).i16(0).i16(0).i16(0).u16(0).done()
  const loca = new Writer()
    .u16(0)
    .u16(0)
    .u16(glyf.length / 2)
    .done()
  const hmtx = new Writer().u16(GLYPHLESS_ADVANCE).i16(0).u16(GLYPHLESS_ADVANCE).i16(0).done()
  const post = new Writer()
    .u32(0x00030000)
    .u32(0)
    .i16(-100)
    .i16(50)
    .u32(1)
    .u32(0)
    .u32(0)
    .u32(0)
    .u32(0)
    .done()

  const tables: Array<[string, Uint8Array]> = [
    ['OS/2', os2.done()],
    ['cmap', cmap],
    ['glyf', glyf],
    ['head', head],
    ['hhea', hhea],
    ['hmtx', hmtx],
    ['loca', loca],
    ['maxp', maxp.done()],
    ['name', nameTable()],
    ['post', post],
  ]
  const n = tables.length
  const entrySelector = Math.floor(Math.log2(n))
  const searchRange = 2 ** entrySelector * 16
  const out = new Writer()
    .u32(0x00010000)
    .u16(n)
    .u16(searchRange)
    .u16(entrySelector)
    .u16(n * 16 - searchRange)
  let offset = 12 + n * 16
  const padded: Uint8Array[] = []
  for (const [tag, data] of tables) {
    out
      .raw([...tag].map((c) => c.charCodeAt(0)))
      .u32(checksum(data))
      .u32(offset)
      .u32(data.length)
    const p = new Uint8Array(Math.ceil(data.length / 4) * 4)
    p.set(data)
    padded.push(p)
    offset += p.length
  }
  for (const p of padded) out.raw(p)
  const font = out.done()
  const headOffset = 12 + n * 16 + padded.slice(0, 3).reduce((s, p) => s + p.length, 0)
  const adjust = (0xb1b0afba - checksum(font)) >>> 0
  new DataView(font.buffer).setUint32(headOffset + 8, adjust)
  return font
}
