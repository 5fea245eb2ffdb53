/**
 * A document changed only by page turns. When the records of an open
 * document are those of its bytes but for the pages' rotations (no
 * annotation records, form values, designed fields or outline entries, the
 * pages in the file's order), what `savePDF` would write is the file with
 * those pages' /Rotate set and the modification date: the back end can write
 * that from the bytes it holds (`write_turned_pdf_file`), without the page
 * reading and writing the whole document on its thread and sending it back.
 */
import { quarterTurnOrZero } from './pageSizes'
import type { DocumentRecord } from './records'
import type { PageTurnsArg } from '../ipc/commands'

/** The pages' rotations as `write_turned_pdf_file` takes them. */
export type PageTurns = PageTurnsArg

/** The turns of a document whose records differ from its bytes by nothing else; null otherwise. */
export function pageTurnsOnly(doc: Pick<DocumentRecord, 'pages' | 'outline'>): PageTurns | null {
  if (doc.outline.length > 0) return null
  const rotations: number[] = []
  const provisional: number[] = []
  for (const [i, page] of doc.pages.entries()) {
    if (page.originalPageIndex !== i || page.annotations.length > 0) return null
    if (page.formFields.length > 0 || (page.designerFields?.length ?? 0) > 0) return null
    if (page.provisional) {
      provisional.push(i + 1)
      rotations.push(quarterTurnOrZero(page.rotation - page.provisional.rotation))
    } else rotations.push(page.rotation)
  }
  return rotations.length > 0 ? { rotations, provisional } : null
}
