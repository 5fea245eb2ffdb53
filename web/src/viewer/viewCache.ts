/**
 * What the page viewer had built for recently viewed documents (page
 * pictures, text items, page sizes, form fields and their values), so that
 * coming back to a document shows its pages at once, and where its view was
 * left. In memory only.
 *
 * An entry belongs to one version of the document's bytes: the very byte
 * array it was made from, not merely one of the same length. Pictures are
 * held within a byte budget over all entries.
 */

export interface PageViewport {
  width: number
  height: number
  offsetX?: number
  offsetY?: number
}

export interface TextItem {
  str: string
  transform: number[]
  width: number
  height: number
  fontName: string
}

interface PdfTextItem {
  str?: string
  transform?: number[]
  width?: number
  height?: number
  fontName?: string
}

/** The page's text runs with a non-empty text, as the text layer reads them. */
export function textItemsOf(items: unknown[]): TextItem[] {
  const out: TextItem[] = []
  for (const raw of items as PdfTextItem[]) {
    if (!raw.str) continue
    const transform = raw.transform ?? [1, 0, 0, 1, 0, 0]
    const fontSize = Math.abs(transform[0]) || 12
    const h = raw.height ?? 0
    out.push({
      str: raw.str,
      transform,
      width: raw.width ?? 0,
      height: h > 0 && h < 3 * fontSize ? h : fontSize,
      fontName: raw.fontName ?? '',
    })
  }
  return out
}

export type PageMap<T> = Map<number, T>

/** A web link of a page, in page units of the page as shown. */
export interface CachedLink {
  url: string
  x: number
  y: number
  width: number
  height: number
}

export interface CachedView {
  renderedPages: PageMap<string>
  textLayers: PageMap<TextItem[]>
  /** Links travel with the pages, so a restored page is clickable at once. */
  documentLinks: PageMap<CachedLink[]>
  pageViewports: PageMap<PageViewport>
  formFields: PageMap<unknown[]>
  formFieldValues: Record<string, unknown>
  zoom: number
  dataIdentity: number
  /** Characters of picture data the entry holds. */
  size: number
  timestamp: number
}

export const CACHE_LIFETIME_MS = 300_000
export const MAX_ENTRIES = 10
export const MAX_PAGES_PER_ENTRY = 50
/** Picture data all entries together may hold (data URLs, one byte per character). */
export const CACHE_BUDGET = 128 * 1024 * 1024

const identities = new WeakMap<object, number>()
let nextIdentity = 1

/** A number that names this very byte array (or content key) for as long as it lives. */
export function bytesIdentity(data: object): number {
  let id = identities.get(data)
  if (id === undefined) {
    id = nextIdentity++
    identities.set(data, id)
  }
  return id
}

const entries = new Map<string, CachedView>()
let now: () => number = () => Date.now()

/** Tests: a clock of their own. */
export function setCacheClock(clock: () => number): void {
  now = clock
}

function expired(entry: CachedView, at: number): boolean {
  return at - entry.timestamp > CACHE_LIFETIME_MS
}

export function readCachedView(docId: string, zoom: number, data: object): CachedView | null {
  const entry = entries.get(docId)
  if (!entry) return null
  if (expired(entry, now())) {
    entries.delete(docId)
    return null
  }
  if (entry.zoom !== zoom) return null
  if (entry.dataIdentity !== bytesIdentity(data)) {
    entries.delete(docId)
    return null
  }
  return entry
}

export interface ViewToStore {
  renderedPages: PageMap<string>
  textLayers: PageMap<TextItem[]>
  documentLinks?: PageMap<CachedLink[]>
  pageViewports: PageMap<PageViewport>
  formFields: PageMap<unknown[]>
  formFieldValues: Record<string, unknown>
}

function oldestEntry(except: string): string | null {
  let oldest: string | null = null
  let at = Infinity
  for (const [id, e] of entries)
    if (id !== except && e.timestamp < at) {
      oldest = id
      at = e.timestamp
    }
  return oldest
}

function totalSize(): number {
  let size = 0
  for (const e of entries.values()) size += e.size
  return size
}

export function storeCachedView(
  docId: string,
  zoom: number,
  data: object,
  view: ViewToStore,
): void {
  const at = now()
  for (const [id, e] of entries) if (expired(e, at)) entries.delete(id)
  entries.delete(docId)
  if (entries.size >= MAX_ENTRIES) {
    const oldest = oldestEntry(docId)
    if (oldest) entries.delete(oldest)
  }

  // The pages with the lowest indices, as many as the page limit and the
  // budget allow.
  const kept = new Map<number, string>()
  let size = 0
  for (const index of [...view.renderedPages.keys()].sort((a, b) => a - b)) {
    if (kept.size >= MAX_PAGES_PER_ENTRY) break
    const url = view.renderedPages.get(index)!
    if (size + url.length > CACHE_BUDGET) break
    kept.set(index, url)
    size += url.length
  }
  const cut = kept.size < view.renderedPages.size
  const textLayers = cut
    ? new Map([...view.textLayers].filter(([index]) => kept.has(index)))
    : new Map(view.textLayers)

  while (entries.size > 0 && totalSize() + size > CACHE_BUDGET) {
    const oldest = oldestEntry(docId)
    if (!oldest) break
    entries.delete(oldest)
  }

  entries.set(docId, {
    renderedPages: kept,
    textLayers,
    documentLinks: new Map(view.documentLinks ?? []),
    pageViewports: new Map(view.pageViewports),
    formFields: new Map(view.formFields),
    formFieldValues: { ...view.formFieldValues },
    zoom,
    dataIdentity: bytesIdentity(data),
    size,
    timestamp: at,
  })
}

export function updateCachedFormValues(docId: string, values: Record<string, unknown>): void {
  const entry = entries.get(docId)
  if (!entry) return
  entry.formFieldValues = { ...values }
  entry.timestamp = now()
}

/**
 * Where a document's view was left: the page being read, how far the view's
 * top lies down it (a fraction of its height; below 0 when the page starts
 * lower in the view) and how far across the view was scrolled.
 */
export interface ViewPosition {
  page: number
  within: number
  left: number
}

const positions = new Map<string, ViewPosition>()

export function rememberViewPosition(docId: string, position: ViewPosition): void {
  positions.set(docId, position)
}

export function viewPositionOf(docId: string): ViewPosition | undefined {
  return positions.get(docId)
}

export function forgetCachedView(docId: string): void {
  entries.delete(docId)
  positions.delete(docId)
}

/** Tests: the number of entries and the picture data they hold. */
export function cacheStats(): { entries: number; size: number } {
  return { entries: entries.size, size: totalSize() }
}

export function clearViewCache(): void {
  entries.clear()
  positions.clear()
}
