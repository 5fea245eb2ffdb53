/**
 * Writing bytes whose replaced words are still under the editors' covers
 * (`savePDF` with `coversToWriter`): the command that writes the file takes
 * them out, so the document crosses to the back end once. When they cannot be
 * taken out nothing is written and the person is asked: save with the old
 * words still readable under the covers, or keep the document as it is, not
 * saved (the answer offered first). Keeping it fails with the catalogue's
 * words, so that the save says it did not happen.
 */
import type { PageCovers } from '../ipc/commands'
import * as commands from '../ipc/commands'
import { i18n } from '../i18n'
import { askYesNo } from '../shell/messages'
import { coversToTakeOut, isCoveredTextFailure } from '../document/coveredText'

/**
 * Runs `write` with the covers the bytes still hold (undefined when none),
 * and, when they could not be taken out, again without them if the person
 * says so. Fails with `write`'s other errors.
 */
export async function writingCovered<T>(
  bytes: Uint8Array,
  write: (covers: PageCovers[] | undefined) => Promise<T>,
): Promise<T> {
  const covers = coversToTakeOut(bytes)
  if (!covers) return write(undefined)
  try {
    return await write(covers)
  } catch (err) {
    if (!isCoveredTextFailure(err)) throw err
    console.warn('The replaced words could not be taken out of the pages:', err)
    const { t } = i18n.global
    const anyway = await askYesNo(t('saving.coveredText.question'), {
      title: t('saving.coveredText.title'),
      kind: 'warning',
      yesLabel: t('saving.coveredText.saveAnyway'),
      noLabel: t('saving.coveredText.keep'),
    })
    if (!anyway) throw new Error(t('saving.coveredText.notSaved'))
    return write(undefined)
  }
}

/**
 * The bytes with the words under their covers taken out, for a writer that
 * cannot take them out itself (encryption); asked as `writingCovered` asks.
 */
export function coversTakenOut(bytes: Uint8Array): Promise<Uint8Array> {
  return writingCovered(bytes, async (covers) =>
    covers ? commands.removeCoveredText(bytes, covers) : bytes,
  )
}
