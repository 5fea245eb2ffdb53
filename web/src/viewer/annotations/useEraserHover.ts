/**
 * The eraser's look: the records a press at the pointer would erase. The
 * eraser's own layer lies above the marks and takes the presses, so the
 * pointer is followed on the page underneath both.
 */
import { ref, watch, type Ref } from 'vue'
import type { AnnotationRecord } from '../../document/records'
import { erasedAt } from '../../app/viewerContributions'
import { displayToPage, screenPointToDisplay } from '../pageFrame'

export interface EraserHoverTargets {
  /** The marks' layer; the page is its parent. */
  layer: Ref<HTMLElement | null>
  tool: () => string
  annotations: () => AnnotationRecord[]
  zoom: () => number
  rotation: () => number
  /** The unrotated page in page units. */
  size: () => { W: number; H: number }
  isFrozen: (a: AnnotationRecord) => boolean
}

export function useEraserHover(t: EraserHoverTargets) {
  const eraseHover = ref<ReadonlySet<string>>(new Set())
  let followed: HTMLElement | null = null

  function onEraserMove(event: MouseEvent): void {
    if (!t.layer.value) return
    const r = t.layer.value.getBoundingClientRect()
    const shown = screenPointToDisplay(event, r, t.zoom())
    const size = t.size()
    const at = displayToPage(shown, t.rotation(), { width: size.W, height: size.H })
    const hit = erasedAt(t.annotations(), at, t.isFrozen)
    const was = eraseHover.value
    if (hit.size !== was.size || [...hit].some((id) => !was.has(id))) eraseHover.value = hit
  }

  function onEraserLeave(): void {
    if (eraseHover.value.size > 0) eraseHover.value = new Set()
  }

  function followEraser(on: boolean): void {
    followed?.removeEventListener('mousemove', onEraserMove)
    followed?.removeEventListener('mouseleave', onEraserLeave)
    followed = null
    onEraserLeave()
    const page = on ? t.layer.value?.parentElement : null
    if (!page) return
    followed = page
    page.addEventListener('mousemove', onEraserMove)
    page.addEventListener('mouseleave', onEraserLeave)
  }

  watch([t.tool, t.layer], ([tool]) => followEraser(tool === 'eraser'), { immediate: true })

  return { eraseHover, dispose: () => followEraser(false) }
}
