/**
 * The only module that talks to the back end.
 *
 * A command is a POST of its arguments to "/__ipc/<name>", made for the page
 * by the shell's channel (channel.ts), which alone holds the window's token;
 * see encode.ts for the bodies and decode.ts for the replies.
 * Window events arrive through the bridge object the shell injects
 * (bridge.ts) and are delivered by `listen`.
 */
import { getBridge, IPC_UNAVAILABLE } from './bridge'
import { request, type ChannelReply } from './channel'
import { decodeReply } from './decode'
import { encodeArgs, type IpcArgs } from './encode'
import { isDocumentGone } from './shelf'

export type { IpcArgs } from './encode'
export { listen } from './events'
export { IPC_UNAVAILABLE, isAutomation } from './bridge'

/** True inside the program's window, false in a plain browser or a test. */
export function isIpcAvailable(): boolean {
  return getBridge() !== undefined
}

/**
 * Runs the back-end command `name`. Resolves with its result; rejects with
 * the command's error value (an English text or a sharing error record), or
 * with a descriptive text when the request itself fails.
 */
export async function invoke<T = unknown>(name: string, args?: IpcArgs): Promise<T> {
  try {
    return await send<T>(name, args, true)
  } catch (err) {
    // A document named instead of sent is no longer held: send its bytes.
    if (isDocumentGone(err)) return send<T>(name, args, false)
    throw err
  }
}

async function send<T>(name: string, args: IpcArgs | undefined, byName: boolean): Promise<T> {
  if (!getBridge()) throw IPC_UNAVAILABLE

  const { contentType, body } = encodeArgs(args, byName)
  let reply: ChannelReply
  try {
    reply = await request(name, contentType, body)
  } catch (err) {
    throw `IPC request ${name} failed: ${err instanceof Error ? err.message : String(err)}`
  }
  return (await decodeReply(name, reply)) as T
}
