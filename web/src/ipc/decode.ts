/**
 * Replies of the IPC channel, chosen by the reply's Content-Type:
 *
 * | Content-Type                       | result                                  |
 * | application/json                   | the parsed value (null allowed)         |
 * | application/octet-stream           | an ArrayBuffer (a binary reply)         |
 * | application/x-vellumo-bytes        | a Uint8Array over the bytes             |
 * | application/x-vellumo-json-bytes   | the value, byte arrays as Uint8Arrays   |
 * | application/x-vellumo-error+json   | rejected with the parsed value          |
 * | anything else                      | rejected with a descriptive text        |
 *
 * The error value is an English text, or a record {key, message, params}
 * for the sharing commands.
 */

import type { ChannelReply } from './channel'
import { rememberDocumentName } from './shelf'

export const REPLY_JSON = 'application/json'
export const REPLY_BINARY = 'application/octet-stream'
export const REPLY_BYTE_ARRAY = 'application/x-vellumo-bytes'
export const REPLY_ERROR = 'application/x-vellumo-error+json'
export const REPLY_JSON_WITH_BYTES = 'application/x-vellumo-json-bytes'

/**
 * A JSON value with byte arrays beside it: a 4-byte big-endian length N, N bytes
 * of UTF-8 JSON, then the binary parts. Every {"$bytes": [offset, length]} in
 * the JSON becomes a Uint8Array view of its part (no copy); a "$ref" beside it
 * is the back end's name for that document (shelf.ts).
 */
export function decodeJsonWithBytes(buffer: ArrayBuffer, command: string): unknown {
  if (buffer.byteLength < 4) throw `Invalid reply to ${command}: truncated`
  const n = new DataView(buffer).getUint32(0, false)
  if (n > buffer.byteLength - 4) throw `Invalid reply to ${command}: truncated`
  const text = new TextDecoder().decode(new Uint8Array(buffer, 4, n))
  const partsStart = 4 + n
  const partsLength = buffer.byteLength - partsStart
  return JSON.parse(text, (_key, value: unknown) => {
    if (value && typeof value === 'object' && !Array.isArray(value)) {
      const record = value as Record<string, unknown>
      const ref = record.$bytes
      const name = record.$ref
      const keys = Object.keys(value).length
      if (
        Array.isArray(ref) &&
        ref.length === 2 &&
        (keys === 1 || (keys === 2 && typeof name === 'string'))
      ) {
        const [offset, length] = ref as number[]
        if (offset + length > partsLength) throw `Invalid reply to ${command}: part out of range`
        const bytes = new Uint8Array(buffer, partsStart + offset, length)
        if (typeof name === 'string') rememberDocumentName(bytes, name)
        return bytes
      }
    }
    return value
  })
}

export function mediaType(header: string | null): string {
  return (header ?? '').split(';')[0].trim().toLowerCase()
}

function parseJson(text: string, command: string): unknown {
  try {
    return JSON.parse(text)
  } catch {
    throw `Invalid JSON in the reply to ${command}`
  }
}

export async function decodeReply(command: string, reply: ChannelReply): Promise<unknown> {
  const type = mediaType(reply.contentType)
  const text = () => new TextDecoder().decode(reply.body)
  switch (type) {
    case REPLY_JSON:
      return parseJson(text(), command)
    case REPLY_BINARY:
      return reply.body
    case REPLY_BYTE_ARRAY: {
      const bytes = new Uint8Array(reply.body)
      if (reply.ref) rememberDocumentName(bytes, reply.ref)
      return bytes
    }
    case REPLY_JSON_WITH_BYTES:
      return decodeJsonWithBytes(reply.body, command)
    case REPLY_ERROR: {
      const message = text()
      let value: unknown
      try {
        value = JSON.parse(message)
      } catch {
        value = message
      }
      throw value
    }
    default:
      throw `Unexpected reply to ${command}: HTTP ${reply.status}, content type "${type || 'none'}"`
  }
}
