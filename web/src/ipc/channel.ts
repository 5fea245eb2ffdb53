/**
 * The way a request reaches the back end. The page itself never holds the
 * window's token: the shell keeps it in a script world of its own, which takes
 * requests the top frame posts to its own window, each with a port for the
 * reply, and ignores those posted from any other frame. Its reply carries the
 * response's status, content type, document name and body (an ArrayBuffer
 * handed over, not copied).
 */

export interface ChannelReply {
  status: number
  contentType: string | null
  ref: string | null
  body: ArrayBuffer
}

type Answer = ChannelReply | { failed: string }

import { CONTENT_FRAMED_ARGS } from './encode'

export const CHANNEL_KEY = '__vellumoIpc'

export function request(
  name: string,
  contentType: string,
  body: string | Uint8Array,
): Promise<ChannelReply> {
  const { port1, port2 } = new MessageChannel()
  return new Promise<ChannelReply>((resolve, reject) => {
    port1.onmessage = (e: MessageEvent<Answer>) => {
      port1.close()
      const answer = e.data
      if ('failed' in answer) reject(new Error(answer.failed))
      else resolve(answer)
    }
    // A view over part of a larger buffer would take the whole buffer along:
    // only its bytes go. A buffer made here (a framed body, that copy) is
    // handed over rather than copied; the caller's own buffer is copied.
    let owned = contentType === CONTENT_FRAMED_ARGS
    if (body instanceof Uint8Array && body.byteLength !== body.buffer.byteLength) {
      body = body.slice()
      owned = true
    }
    const transfer: Transferable[] = [port2]
    if (owned && body instanceof Uint8Array) transfer.push(body.buffer as ArrayBuffer)
    window.postMessage({ [CHANNEL_KEY]: { name, contentType, body } }, location.origin, transfer)
  })
}

/** The same reply read from a fetch response (tests, and callers holding one). */
export async function replyOf(response: Response): Promise<ChannelReply> {
  return {
    status: response.status,
    contentType: response.headers.get('Content-Type'),
    ref: response.headers.get('X-Vellumo-Ref'),
    body: await response.arrayBuffer(),
  }
}
