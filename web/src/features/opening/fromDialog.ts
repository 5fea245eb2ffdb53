/**
 * The Open dialog's file, sorted for the hub: a document to open (its bytes,
 * or a large file in parts, for the same road as a recent file), or a
 * picture to make a PDF of. A file named like a picture is a picture unless
 * its first bytes say it is a PDF; a large picture's whole bytes are read
 * here, for it takes the pictures' road whole.
 */
import * as fileService from '../../files/fileService'
import { looksLikePdf } from '../../files/fileService'
import { isPictureName } from '../../files/fileNames'
import * as commands from '../../ipc/commands'
import type { ChosenToOpen } from '../../app/extensions'
import { readHeldRange } from './openInParts'

export type { ChosenToOpen }

/** How far into a file "%PDF" is looked for. */
const HEAD = 1024

/** Shows the Open dialog; what was chosen, sorted, or null when cancelled. */
export async function chooseFileToOpen(
  read: typeof commands.readDocumentRange = commands.readDocumentRange,
): Promise<ChosenToOpen | null> {
  const file = await fileService.openFileToOpen()
  if (!file) return null
  const { data, name, path } = file
  if (!isPictureName(name)) return { kind: 'document', data, name, path }
  if (data instanceof Uint8Array)
    return looksLikePdf(data)
      ? { kind: 'document', data, name, path }
      : { kind: 'picture', data, name, path }
  const head = await readHeldRange(data.name, 0, Math.min(data.length, HEAD), read)
  if (looksLikePdf(head)) return { kind: 'document', data, name, path }
  return { kind: 'picture', data: await readHeldRange(data.name, 0, data.length, read), name, path }
}
