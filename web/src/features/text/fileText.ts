/**
 * The header's search reading the text the file holds: the back end reads a
 * document's pages with Poppler's pdftotext over ranges in parallel (a few
 * times faster than pdf.js's text of every page), and the hits found so are
 * placed from pdf.js's text of a page once the user steps to it.
 *
 * That route is taken only while the document shows just what its bytes hold
 * in the file's page order (`readsFileText`); otherwise, and whenever the
 * back end cannot read the bytes (a password it does not know, a damaged
 * file), pdf.js reads every page as before.
 */
import type { DocumentRecord } from '../../document/records'
import type { SearchResult } from '../../store/types'
import { isCoveringRectangle } from '../../viewer/text/textGeometry'
import {
  cancelExternalWork,
  closePageTexts,
  newWorkId,
  openPageTexts,
  readPageTexts,
} from '../../ipc/commands'
import type { CutPage, FileTextOpener } from './searchIndex'

/**
 * Whether the document's text is the file's: not changed in this session (no
 * content or paragraph edit, no find and replace, no page added, moved or
 * removed), no replacement box of the program's on it (a cover, a text box),
 * not an XFA form, and a back end to read it.
 */
export function readsFileText(
  doc: Pick<DocumentRecord, 'isModified' | 'isXfa' | 'pageCount' | 'pages'>,
  backEnd: boolean,
): boolean {
  if (!backEnd || doc.isModified || doc.isXfa) return false
  if (doc.pages.length !== doc.pageCount) return false
  for (let i = 0; i < doc.pages.length; i++) {
    const page = doc.pages[i]
    if (page.originalPageIndex !== i) return false
    for (const a of page.annotations) if (a.type === 'text' || isCoveringRectangle(a)) return false
  }
  return true
}

/** Ranges the back end reads at once. */
const PARALLEL = 6

/**
 * Opens the bytes' text in the back end (the bytes cross once, or by the
 * name the back end holds them under); rejects when the back end cannot read
 * them or counts other than `pages` pages.
 */
export function backEndFileText(pages: number): FileTextOpener {
  return async (bytes) => {
    const { id, pages: total } = await openPageTexts(bytes)
    if (total !== pages) {
      await closePageTexts(id)
      throw new Error('the file counts another number of pages')
    }
    const works = new Set<string>()
    let closed = false
    return {
      total,
      parallel: PARALLEL,
      read: async (first, last, query) => {
        if (closed) throw new Error('closed')
        const work = newWorkId()
        works.add(work)
        try {
          const { texts, cut } = await readPageTexts(id, first + 1, last + 1, {
            workId: work,
            query,
          })
          const pages = new Map<number, CutPage>()
          for (const c of cut)
            pages.set(c.page - 1, {
              count: c.count ?? 0,
              hits: (c.hits ?? []).map((h) => [h.text, h.count] as [string, number]),
            })
          return { texts, cut: pages }
        } finally {
          works.delete(work)
        }
      },
      close: async () => {
        closed = true
        // Ranges still read (a stopped search) end with their programs.
        for (const work of works) void cancelExternalWork(work).catch(() => {})
        await closePageTexts(id).catch(() => false)
      },
    }
  }
}

/**
 * The hits with page `pageIndex` (of the bytes) placed: its hits found in the
 * file's text give way to `placed`, pdf.js's of that page (the page's count
 * becomes pdf.js's), and the current hit is the one stepped to there, the
 * first (stepping forward) or last (backward) at the same place among the
 * page's hits. When pdf.js finds nothing there the step goes on to the next
 * hit in its direction, so no step lands on nothing. A current hit on another
 * page stays current.
 */
export function withPlacedPage(
  results: readonly SearchResult[],
  current: number,
  pageIndex: number,
  placed: readonly SearchResult[],
  step: 1 | -1,
): { results: SearchResult[]; current: number } {
  const onPage = (r: SearchResult) => (r.originalPageIndex ?? r.pageNumber - 1) === pageIndex
  const at = results.findIndex(onPage)
  if (at < 0) return { results: [...results], current }
  const count = results.filter(onPage).length
  const out: SearchResult[] = []
  for (let i = 0; i < results.length; i++) {
    if (i === at) out.push(...placed)
    if (!onPage(results[i])) out.push(results[i])
  }
  const hit = results[current]
  if (!hit || !onPage(hit)) {
    const kept = hit ? out.indexOf(hit) : -1
    return {
      results: out,
      current: kept >= 0 ? kept : Math.min(current, Math.max(0, out.length - 1)),
    }
  }
  if (out.length === 0) return { results: out, current: 0 }
  const offset = current - at
  if (placed.length > 0) {
    const inPage =
      step > 0 ? Math.min(offset, placed.length - 1) : Math.max(0, placed.length - (count - offset))
    return { results: out, current: at + inPage }
  }
  const next = step > 0 ? at : at - 1
  return { results: out, current: (next + out.length) % out.length }
}
