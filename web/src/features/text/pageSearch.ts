/**
 * A search of a document's pages run from a dialog (Find and Replace, Find
 * and Redact): one at a time, showing the page it has reached, cancelled by
 * `stop`, dropped when the document changes or closes or the dialog closes,
 * and its hits listed by page, each ticked or not. `PageSearchForm.vue` shows
 * it; the dialog says what is searched and what its hits are.
 */
import { computed, ref, shallowRef, watch } from 'vue'
import { documentBytes } from '../../document/arriving'
import type { DocumentRecord } from '../../document/records'
import { errorText } from '../../shell/messages'
import { ReadCancelled } from './pageText'

/** A hit on a shown page (0: on no page, a document string). */
export interface PageHit {
  pageNumber: number
}

/** What a search's read of the pages is given: its cancel and its progress. */
export interface PageReading {
  signal: AbortSignal
  onPage: (page: number, pages: number) => void
}

export interface PageSearchOptions<R, H extends PageHit> {
  isOpen: () => boolean
  document: () => DocumentRecord | null
  /** The hits of a result, in the order they are listed. */
  hitsOf: (result: R) => H[]
  keyOf: (hit: H) => string
  /** Whether a hit can be ticked (every hit when not given); a found hit starts ticked. */
  tickable?: (hit: H) => boolean
  /** What a failed search says. */
  failed: (error: string) => string
}

export function usePageSearch<R, H extends PageHit>(options: PageSearchOptions<R, H>) {
  const tickable = options.tickable ?? (() => true)
  const result = shallowRef<R | null>(null)
  const ticked = ref(new Set<string>())
  const failure = ref('')
  const progress = ref<{ page: number; pages: number } | null>(null)
  let running: AbortController | null = null

  const searching = computed(() => progress.value !== null)
  const hits = computed(() => (result.value === null ? [] : options.hitsOf(result.value)))
  const groups = computed(() => {
    const byPage = new Map<number, H[]>()
    for (const hit of hits.value) {
      const list = byPage.get(hit.pageNumber) ?? []
      list.push(hit)
      byPage.set(hit.pageNumber, list)
    }
    return [...byPage].sort((a, b) => a[0] - b[0])
  })
  const chosen = computed(() =>
    hits.value.filter((h) => tickable(h) && ticked.value.has(options.keyOf(h))),
  )

  function stop(): void {
    running?.abort()
    running = null
    progress.value = null
  }

  watch(
    options.isOpen,
    (open) => {
      stop()
      if (!open) return
      result.value = null
      ticked.value = new Set()
      failure.value = ''
    },
    { immediate: true },
  )

  // A search belongs to the document it started on.
  watch(
    () => [options.document()?.id, options.document()?.data] as const,
    () => {
      if (running) stop()
    },
  )

  /**
   * Runs `work` over the document's bytes; its result is shown, every hit
   * that can be ticked ticked, unless the search was stopped or the document
   * changed meanwhile.
   */
  async function run(
    work: (doc: DocumentRecord, bytes: Uint8Array, reading: PageReading) => Promise<R>,
  ): Promise<void> {
    const doc = options.document()
    if (!doc || searching.value) return
    const controller = new AbortController()
    running = controller
    failure.value = ''
    result.value = null
    progress.value = { page: 0, pages: doc.pageCount }
    try {
      const found = await work(doc, await documentBytes(doc), {
        signal: controller.signal,
        onPage: (page, pages) => {
          if (running === controller) progress.value = { page, pages }
        },
      })
      if (running !== controller || options.document()?.id !== doc.id) return
      result.value = found
      ticked.value = new Set(options.hitsOf(found).filter(tickable).map(options.keyOf))
    } catch (err) {
      if (running !== controller || err instanceof ReadCancelled) return
      failure.value = options.failed(errorText(err))
    } finally {
      if (running === controller) {
        running = null
        progress.value = null
      }
    }
  }

  function toggle(key: string, on: boolean): void {
    const next = new Set(ticked.value)
    if (on) next.add(key)
    else next.delete(key)
    ticked.value = next
  }

  function tickAll(on: boolean): void {
    ticked.value = new Set(on ? hits.value.filter(tickable).map(options.keyOf) : [])
  }

  return {
    result,
    hits,
    groups,
    ticked,
    chosen,
    failure,
    progress,
    searching,
    tickable,
    keyOf: options.keyOf,
    run,
    stop,
    toggle,
    tickAll,
  }
}

export type PageSearch<R, H extends PageHit> = ReturnType<typeof usePageSearch<R, H>>
