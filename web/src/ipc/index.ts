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

// What a command's answer waits for before the page sees it: set only by the
// automation handle (testing/hooks.ts), where a window test holds an answer back.
let answerHold: ((name: string) => Promise<void> | null) | null = null

/** Under automation only: `hold(name)` answers what the command's answer waits for, or null. */
export function holdAnswers(hold: ((name: string) => Promise<void> | null) | null): void {
  answerHold = hold
}

async function send<T>(name: string, args: IpcArgs | undefined, byName: boolean): Promise<T> {
  const held = answerHold?.(name)
  if (!held) return sendNow<T>(name, args, byName)
  const answer = await sendNow<T>(name, args, byName).then(
    (value) => ({ value }),
    (error: unknown) => ({ error }),
  )
  await held
  if ('error' in answer) throw answer.error
  return answer.value
}

async function sendNow<T>(name: string, args: IpcArgs | undefined, byName: boolean): Promise<T> {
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
