/**
 * The words the text editors replaced leave the file: the characters under
 * their covers (the locked rectangles that Edit, Edit Whole Paragraph and
 * Find and Replace lay over the old words) are taken out of the pages'
 * content by the back end when the document is written. The covers and the
 * new text boxes stay as records and annotations.
 */
import { isIpcAvailable } from '../ipc'
import * as commands from '../ipc/commands'
import type { PageCovers } from '../ipc/commands'
import type { AnnotationRecord, PageRecord } from './records'
import { annotationPageEntries, type AnnotationPages } from './storedAnnotations'

/** A text editor's cover: a solid rectangle nobody can move or take away but by undo. */
export function isLockedCover(a: AnnotationRecord): boolean {
  return a.type === 'rectangle' && a.fillStyle !== 'outline' && a.locked === true
}

/**
 * The covers of the pages by their index in the bytes (`written` false: the
 * bytes as read) or in the document written from the records (`written`: the
 * records' own order). A page of the bytes shown more than once (a repeated
 * page) is left out: its content is shared by copies whose covers differ.
 */
export function editorCovers(
  pages: readonly PageRecord[],
  annotationsByPage: AnnotationPages,
  { written = false }: { written?: boolean } = {},
): PageCovers[] {
  const records = new Map(annotationPageEntries(annotationsByPage))
  const uses = new Map<number, number>()
  for (const page of pages)
    uses.set(page.originalPageIndex, (uses.get(page.originalPageIndex) ?? 0) + 1)
  const covers: PageCovers[] = []
  pages.forEach((page, position) => {
    if (uses.get(page.originalPageIndex) !== 1) return
    const rects = (records.get(page.pageNumber) ?? [])
      .filter(isLockedCover)
      .map((a): [number, number, number, number] => [a.x, a.y, a.width, a.height])
    if (rects.length) covers.push({ pageIndex: written ? position : page.originalPageIndex, rects })
  })
  return covers
}

/**
 * The bytes with the characters under the editors' covers taken out, or the
 * bytes themselves when there are no covers or no back end. Fails with the
 * back end's error (beginning as `isCoveredTextFailure` knows) when they
 * cannot be taken out: the caller tells the person, never writes the old
 * words unasked.
 */
export async function withoutCoveredText(
  bytes: Uint8Array,
  pages: readonly PageRecord[],
  annotationsByPage: AnnotationPages,
): Promise<Uint8Array> {
  const covers = editorCovers(pages, annotationsByPage)
  if (!covers.length || !isIpcAvailable()) return bytes
  try {
    return await commands.removeCoveredText(bytes, covers)
  } catch (err) {
    throw coveredTextFailure(err)
  }
}

/** What the back end's errors begin with when the replaced words could not be taken out. */
const COVERED_TEXT_FAILURE = 'Could not take the replaced words out: '

/** Whether the error says the characters under the covers could not be taken out. */
export function isCoveredTextFailure(err: unknown): boolean {
  const text = err instanceof Error ? err.message : String(err)
  return text.startsWith(COVERED_TEXT_FAILURE)
}

function coveredTextFailure(err: unknown): Error {
  const text = err instanceof Error ? err.message : String(err)
  return new Error(text.startsWith(COVERED_TEXT_FAILURE) ? text : COVERED_TEXT_FAILURE + text)
}

/**
 * The covers still to be taken out of bytes written from records, by the
 * command that writes them to a file (the document crosses to the back end
 * once). Only the file writers read it (`files/coveredWrite`).
 */
const coversLeft = new WeakMap<Uint8Array, PageCovers[]>()

/**
 * Marks the bytes written from these records as holding the words under
 * their covers still: the command that writes them takes them out.
 * Answers the bytes.
 */
export function leaveCoversToWriter(
  bytes: Uint8Array,
  pages: readonly PageRecord[],
  annotationsByPage: AnnotationPages,
): Uint8Array {
  const covers = editorCovers(pages, annotationsByPage, { written: true })
  if (covers.length && isIpcAvailable()) coversLeft.set(bytes, covers)
  return bytes
}

/** The covers the writer of these bytes has to take out, if any. */
export function coversToTakeOut(bytes: Uint8Array): PageCovers[] | undefined {
  return coversLeft.get(bytes)
}

/** What the covers hold that saving cannot take out: the catalogue key that says so. */
export type CoverProblem = 'viewer.coverKeepsPicture' | 'viewer.coverKeepsText'

/**
 * Whether saving can take out everything under the covers; else which of
 * the two things it leaves (a picture inside the content first). Changes
 * nothing; null without a back end or when the check fails.
 */
export async function coverProblem(
  bytes: () => Promise<Uint8Array>,
  covers: readonly PageCovers[],
): Promise<CoverProblem | null> {
  if (!covers.length || !isIpcAvailable()) return null
  try {
    const report = await commands.checkCoveredText(await bytes(), covers)
    if (report.some((r) => r.inlineImages > 0)) return 'viewer.coverKeepsPicture'
    if (report.some((r) => r.unknownFonts > 0 || r.formsWithText > 0))
      return 'viewer.coverKeepsText'
  } catch (err) {
    console.warn('Could not tell whether the replaced words can leave the page:', err)
  }
  return null
}
