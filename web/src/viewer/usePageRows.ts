/**
 * The page list's rows (one page each, or two in the two-page view) and
 * what each place in them shows: a page near the view, or one holding its
 * picture, is a component; a page away from the view only keeps its place,
 * at its drawn size or else its record's.
 */
import { computed } from 'vue'
import type { PageRecord } from '../document/records'
import { pageRows } from './layout'
import type { PageViewport } from './viewCache'
import { DEFAULT_PAGE_SIZE } from './zoom'

/** Positions in the page list; null is the empty place beside a lone page. */
export type Row = (number | null)[]

export interface PageRowsTargets {
  pages: () => PageRecord[]
  spread: () => boolean
  zoom: () => number
  /** Page numbers near the view. */
  near: ReadonlySet<number>
  /** Page indices that hold a picture. */
  pictures: ReadonlyMap<number, unknown>
  viewports: ReadonlyMap<number, PageViewport>
  /** What every row shows alike, for `rowMemo`. */
  shared: () => unknown[]
  /** The maps a page that is a component is given whole, for `rowMemo`. */
  replaced: () => unknown[]
}

export function usePageRows(t: PageRowsTargets) {
  const rows = computed(() => pageRows(t.pages().length, t.spread()))

  /**
   * A row's key: its pages themselves, not its place. A page's element, and the
   * picture in it, stays with the page when pages before it go or move; were
   * elements kept by place, each picture would move to another element, and a
   * canvas put into another element is not painted again until it is drawn anew.
   */
  function rowKey(row: Row): string {
    const pages = t.pages()
    return row.map((p) => (p === null ? '-' : pages[p]?.originalPageIndex)).join(',')
  }

  /** The page numbers of a row, for its observer entry. */
  function rowPages(row: Row): string {
    const pages = t.pages()
    return row
      .filter((p): p is number => p !== null)
      .map((p) => pages[p]?.pageNumber)
      .join(',')
  }

  /** A page that is a component: near the view, or still holding its picture. */
  function mountedPage(position: number): boolean {
    const page = t.pages()[position]
    return t.near.has(page.pageNumber) || t.pictures.has(page.originalPageIndex)
  }

  /** The size of a page that is not a component: its drawn size, else its record's. */
  function slotSize(position: number): { width: string; height: string } {
    const page = t.pages()[position]
    const vp = t.viewports.get(page.originalPageIndex)
    const zoom = t.zoom()
    const width = vp ? vp.width : (page.width || DEFAULT_PAGE_SIZE.width) * zoom
    const height = vp ? vp.height : (page.height || DEFAULT_PAGE_SIZE.height) * zoom
    return { width: `${width}px`, height: `${height}px` }
  }

  /** The width of the empty place beside a lone page: that page's. */
  function spacerWidth(row: Row): string {
    const pos = row.find((p) => p !== null)
    if (pos === undefined || pos === null) return '0px'
    const page = t.pages()[pos]
    const vp = t.viewports.get(page.originalPageIndex)
    return `${vp ? vp.width : (page.width || DEFAULT_PAGE_SIZE.width) * t.zoom()}px`
  }

  /**
   * What a row shows, for `v-memo`: a row is built again only when one of these
   * changes, so that a picture, a page coming near the view or a page's size
   * read in the background does not build the rows of a thousand pages again.
   * A page that is a component follows its own state itself (its record, the
   * pictures, viewports and near pages it is given); it only needs the maps
   * that are replaced as a whole.
   */
  function rowMemo(row: Row): unknown[] {
    const memo: unknown[] = [row, t.spread(), ...t.shared()]
    for (const position of row) {
      if (position === null) {
        memo.push(spacerWidth(row))
        continue
      }
      const page = t.pages()[position]
      memo.push(page, page.pageNumber)
      if (mountedPage(position)) memo.push(true, ...t.replaced())
      else {
        const size = slotSize(position)
        memo.push(false, size.width, size.height)
      }
    }
    return memo
  }

  return { rows, rowKey, rowPages, mountedPage, slotSize, spacerWidth, rowMemo }
}
