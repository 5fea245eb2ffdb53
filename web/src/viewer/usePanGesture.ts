/**
 * Panning the page view by dragging it: with the hand tool, or while Space
 * is held. Space pressed and let go without a drag turns a screenful instead.
 */
import { computed, ref, type Ref } from 'vue'

export function usePanGesture(container: Ref<HTMLElement | null>, handTool: () => boolean) {
  const spacePanning = ref(false)
  const panning = ref(false)
  const panPossible = computed(() => handTool() || spacePanning.value)
  let panStart: { x: number; y: number; top: number; left: number } | null = null
  let spaceDragged = false

  /** Space went down: the view pans while it is held. */
  function holdSpace(): void {
    spacePanning.value = true
    spaceDragged = false
  }

  /**
   * Space was let go: without a drag it turns a screenful, as in any reader
   * (`back`, with Shift, the other way).
   */
  function releaseSpace(back: boolean): void {
    spacePanning.value = false
    const el = container.value
    if (!spaceDragged && el) el.scrollBy({ top: (back ? -1 : 1) * el.clientHeight * 0.9 })
  }

  function onPanStart(event: MouseEvent): void {
    if (!panPossible.value || event.button !== 0 || !container.value) return
    // The crop box takes the presses on its page.
    if ((event.target as Element | null)?.closest?.('.crop-overlay')) return
    event.preventDefault()
    event.stopPropagation()
    panStart = {
      x: event.clientX,
      y: event.clientY,
      top: container.value.scrollTop,
      left: container.value.scrollLeft,
    }
    panning.value = true
    window.addEventListener('mousemove', onPanMove)
    window.addEventListener('mouseup', endPan, { once: true })
  }

  function onPanMove(event: MouseEvent): void {
    if (!panStart || !container.value) return
    spaceDragged = true
    container.value.scrollTop = panStart.top - (event.clientY - panStart.y)
    container.value.scrollLeft = panStart.left - (event.clientX - panStart.x)
  }

  function endPan(): void {
    panStart = null
    panning.value = false
    window.removeEventListener('mousemove', onPanMove)
  }

  return { spacePanning, panning, panPossible, holdSpace, releaseSpace, onPanStart, endPan }
}

export type PanGesture = ReturnType<typeof usePanGesture>
