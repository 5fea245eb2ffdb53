/**
 * The search hit stepped to is scrolled into the middle of the view, the word
 * itself (not the top of its page), once its page shows its highlight; a newer
 * step takes over from one still waiting.
 */
import { watch, type Ref } from 'vue'
import type { SearchResult } from '../store/types'

export function useSearchHitScroll(
  store: { searchResults: SearchResult[]; currentSearchIndex: number },
  container: Ref<HTMLElement | null>,
  destroyed: () => boolean,
): void {
  // The search hit stepped to is scrolled into the middle of the view, the word
  // itself (not the top of its page), once its page shows its highlight; a newer
  // step takes over from one still waiting.
  let hitShown = 0
  async function showCurrentHit(): Promise<void> {
    const mine = ++hitShown
    const hit = store.searchResults[store.currentSearchIndex]
    if (!hit) return
    const selector = `.pdf-page-wrapper[data-page="${hit.pageNumber}"] .search-highlight.current`
    for (let frame = 0; frame < 300 && mine === hitShown && !destroyed(); frame++) {
      const box = container.value?.querySelector<HTMLElement>(selector)
      if (box) {
        box.scrollIntoView({ block: 'center', inline: 'center' })
        return
      }
      await new Promise((done) => requestAnimationFrame(done))
    }
  }
  // The hit stepped to, not the list: a search still reading adds hits without
  // pulling the view back to the current one.
  watch(
    () => {
      const hit = store.searchResults[store.currentSearchIndex]
      return hit ? `${hit.pageNumber} ${hit.x} ${hit.y}` : ''
    },
    () => void showCurrentHit(),
    // After the highlights show which hit is current.
    { flush: 'post' },
  )
}
