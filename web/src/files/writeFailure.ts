/**
 * Why a file could not be written, in the catalogue's words: the system's
 * reason (read-only, no permission, full, folder gone) as the catalogue says
 * it, and the layers' own prefixes ("Failed to write file: ") left out, so a
 * box says what failed once.
 */
import { errorText } from '../shell/messages'

type T = (key: string) => string

const REASONS: Array<[RegExp, string]> = [
  [/read-only file system$/i, 'app.errors.writeReadOnly'],
  [/the file is read-only$/i, 'app.errors.writeFileReadOnly'],
  [/(permission denied|operation not permitted)$/i, 'app.errors.writePermission'],
  [/(no space left on device|disk quota exceeded|file too large)$/i, 'app.errors.writeNoSpace'],
  [/no such file or directory$/i, 'app.errors.writeNoFolder'],
  [/^could not take the replaced words out: /i, 'saving.coveredText.notSaved'],
]

const PREFIXES = /^(?:(?:Failed to save file|Failed to write file|Error saving file):\s*)+/i

export function writeFailureText(err: unknown, t: T): string {
  const text = errorText(err).replace(PREFIXES, '').trim()
  for (const [reason, key] of REASONS) if (reason.test(text)) return t(key)
  return text
}
