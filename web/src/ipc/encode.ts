/**
 * Request bodies of the IPC channel.
 *
 * - no arguments: the JSON text "{}";
 * - raw bytes (Uint8Array or ArrayBuffer): the bytes themselves;
 * - an object without binary values: its JSON text;
 * - an object in which a top-level value, or an element of a top-level array,
 *   is binary: a framed body. It starts with the length of the UTF-8 JSON text
 *   as a 4-byte big-endian number, then the JSON text, then every binary part
 *   in order. In the JSON each binary value is replaced by
 *   {"$bytes": [offset, length]}, the offset counted from the first binary part.
 *
 * A Uint8Array that a reply brought with the back end's name for it goes as
 * {"$ref": name} instead of its bytes (shelf.ts), unless `byName` is false.
 *
 * A top-level text longer than LONG_TEXT (a document as Base64) travels the same
 * way, as {"$text": [offset, length]} over its UTF-8 bytes, so the back end does
 * not scan it as JSON.
 *
 * A framed body is assembled into one Uint8Array with TypedArray.set (a native
 * copy, no per-byte script work). The web view drops Blob request bodies on the
 * application's own scheme, so bodies are always array buffers or text.
 */

import { documentNameOf } from './shelf'

export type IpcArgs = Record<string, unknown> | Uint8Array | ArrayBuffer

export const CONTENT_JSON = 'application/json'
export const CONTENT_BYTES = 'application/octet-stream'
export const CONTENT_FRAMED_ARGS = 'application/x-vellumo-args'

export const LONG_TEXT = 64 * 1024

export interface EncodedBody {
  contentType: string
  body: string | Uint8Array
}

type Binary = Uint8Array | ArrayBuffer

export function isBinary(value: unknown): value is Binary {
  return value instanceof Uint8Array || value instanceof ArrayBuffer
}

function asBytes(value: Binary): Uint8Array {
  return value instanceof Uint8Array ? value : new Uint8Array(value)
}

export function encodeArgs(args?: IpcArgs, byName = true): EncodedBody {
  if (args === undefined) return { contentType: CONTENT_JSON, body: '{}' }
  if (isBinary(args)) return { contentType: CONTENT_BYTES, body: asBytes(args) }

  const parts: Binary[] = []
  let offset = 0
  const placeholder = (bytes: Binary) => {
    const name = byName && bytes instanceof Uint8Array ? documentNameOf(bytes) : undefined
    if (name) return { $ref: name }
    const ref = { $bytes: [offset, bytes.byteLength] }
    parts.push(bytes)
    offset += bytes.byteLength
    return ref
  }

  const textPlaceholder = (text: string) => {
    const bytes = new TextEncoder().encode(text)
    const ref = { $text: [offset, bytes.byteLength] }
    parts.push(bytes)
    offset += bytes.byteLength
    return ref
  }

  const shallow: Record<string, unknown> = {}
  for (const [key, value] of Object.entries(args)) {
    if (isBinary(value)) shallow[key] = placeholder(value)
    else if (typeof value === 'string' && value.length > LONG_TEXT) shallow[key] = textPlaceholder(value)
    else if (Array.isArray(value) && value.some(isBinary))
      shallow[key] = value.map((item) => (isBinary(item) ? placeholder(item) : item))
    else shallow[key] = value
  }

  const json = JSON.stringify(shallow)
  if (parts.length === 0) return { contentType: CONTENT_JSON, body: json }

  const jsonBytes = new TextEncoder().encode(json)
  const body = new Uint8Array(4 + jsonBytes.byteLength + offset)
  new DataView(body.buffer).setUint32(0, jsonBytes.byteLength, false)
  body.set(jsonBytes, 4)
  let at = 4 + jsonBytes.byteLength
  for (const part of parts) {
    body.set(asBytes(part), at)
    at += part.byteLength
  }
  return { contentType: CONTENT_FRAMED_ARGS, body }
}
