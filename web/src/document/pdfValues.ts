/**
 * Small writers and readers of PDF values: strings (literal and text
 * strings), dates, numbers in content streams and colours.
 */
import { PDFHexString, PDFString, hasUtf16BOM, pdfDocEncodingDecode, utf16Decode } from './pdfLib'
import type { PDFObject } from 'pdf-lib'

/** A literal string's body with backslashes, parentheses and line breaks escaped. */
export function escapeLiteral(bytes: string): string {
  return bytes.replace(/[\\()\r\n]/g, (c) => (c === '\r' ? '\\r' : c === '\n' ? '\\n' : `\\${c}`))
}

function isPdfDocSafe(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i)
    // Printable ASCII and the Latin-1 letters and signs, which PDFDocEncoding
    // shares with Unicode; 0xAD is undefined there.
    if (c === 0x09 || c === 0x0a || c === 0x0d) continue
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa1 && c <= 0xff && c !== 0xad)) continue
    return false
  }
  return true
}

/** A literal string of single-byte text (names, scripts); other characters are escaped as octal. */
export function literalString(text: string): PDFString {
  let body = ''
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i)
    body +=
      c > 0xff
        ? '?'
        : c < 0x20 && c !== 0x0a && c !== 0x0d
          ? `\\${c.toString(8).padStart(3, '0')}`
          : text[i]
  }
  return PDFString.of(escapeLiteral(body))
}

/** A PDF text string: PDFDocEncoding when it holds every character, else UTF-16BE with a BOM. */
export function textString(text: string): PDFString | PDFHexString {
  return isPdfDocSafe(text) ? PDFString.of(escapeLiteral(text)) : PDFHexString.fromText(text)
}

const hexDigit = (c: number) =>
  c >= 0x30 && c <= 0x39 ? c - 0x30 : (c |= 0x20) >= 0x61 && c <= 0x66 ? c - 0x57 : -1

/**
 * The bytes of a hex string in one pass over its digits; white space between
 * them is skipped and an odd last digit counts as followed by 0. (pdf-lib's
 * own `asBytes` cuts two-digit substrings out of a string that its parser and
 * `fromText` build a piece at a time; WebKit's engine walks such a string
 * anew for every substring, so a long one, like the stored annotations of a
 * page full of marks, took time growing with the square of its length.)
 */
export function hexStringBytes(obj: PDFHexString): Uint8Array {
  const hex = obj.asString()
  const bytes = new Uint8Array((hex.length + 1) >> 1)
  let count = 0
  let high = -1
  for (let i = 0; i < hex.length; i++) {
    const digit = hexDigit(hex.charCodeAt(i))
    if (digit < 0) continue
    if (high < 0) high = digit
    else {
      bytes[count++] = (high << 4) | digit
      high = -1
    }
  }
  if (high >= 0) bytes[count++] = high << 4
  return bytes.subarray(0, count)
}

/** The text of a string object (either form, either encoding), else undefined. */
export function decodeText(obj: PDFObject | undefined): string | undefined {
  if (obj instanceof PDFString) return obj.decodeText()
  if (obj instanceof PDFHexString) {
    const bytes = hexStringBytes(obj)
    return hasUtf16BOM(bytes) ? utf16Decode(bytes) : pdfDocEncodingDecode(bytes)
  }
  return undefined
}

const pad = (n: number, w = 2) => String(n).padStart(w, '0')

/** D:YYYYMMDDHHmmSS+00'00' in UTC. */
export function pdfDate(date: Date = new Date()): string {
  return (
    `D:${pad(date.getUTCFullYear(), 4)}${pad(date.getUTCMonth() + 1)}${pad(date.getUTCDate())}` +
    `${pad(date.getUTCHours())}${pad(date.getUTCMinutes())}${pad(date.getUTCSeconds())}+00'00'`
  )
}

/** A number for a content stream: plain decimal, at most four fraction digits. */
export function num(n: number): string {
  if (!Number.isFinite(n)) return '0'
  const text = (Math.round(n * 10000) / 10000).toFixed(4).replace(/\.?0+$/, '')
  return text === '-0' ? '0' : text
}

/**
 * Red, green and blue (0..1) of "#RRGGBB"; a three- or four-digit colour is
 * read as its doubled digits; anything unreadable is black.
 */
export function colorComponents(color: string | undefined): [number, number, number] {
  let hex = (color ?? '').replace(/^#/, '')
  if (!/^[0-9a-f]+$/i.test(hex)) return [0, 0, 0]
  if (hex.length === 3 || hex.length === 4) hex = [...hex.slice(0, 3)].map((c) => c + c).join('')
  if (hex.length < 6) return [0, 0, 0]
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255) as [number, number, number]
}

/** Standard Base64 of bytes. */
export function bytesToBase64(bytes: Uint8Array): string {
  let out = ''
  for (let i = 0; i < bytes.length; i += 0x8000)
    out += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  return btoa(out)
}

/** Bytes of a Base64 text; throws on text that is not Base64. */
export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text.replace(/\s+/g, ''))
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}

/** A copy of the bytes that a library may take over. */
export function copyBytes(bytes: Uint8Array): Uint8Array {
  return bytes.slice()
}
