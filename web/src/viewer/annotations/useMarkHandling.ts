/**
 * Handling marks under the select tool: a click selects a mark (or opens a
 * link, or edits a selected text box), a drag moves it and the eight handles
 * resize it. Each move or resize is one undo step, written without recording
 * while the pointer moves.
 */
import { ref, type Ref } from 'vue'
import type { AnnotationRecord } from '../../document/records'
import type { useAppStore } from '../../store/app'
import { dragCandidate, isSelectable, keepOnPage, resizeBox } from './annotationGeometry'
import { screenPointToDisplay } from '../pageFrame'

export const HANDLES = ['nw', 'ne', 'sw', 'se', 'n', 's', 'w', 'e'] as const

type Store = Pick<
  ReturnType<typeof useAppStore>,
  | 'editingTextAnnotationId'
  | 'updateAnnotation'
  | 'pushHistory'
  | 'attempt'
  | 'heldByOther'
  | 'refuseHeld'
  | 'setTool'
>

export interface MarkHandlingTargets {
  store: Store
  /** The layer's element: pointer positions are read against it. */
  layer: Ref<HTMLElement | null>
  docId: () => string
  zoom: () => number
  rotation: () => number
  tool: () => string
  selectedId: () => string | null
  isFrozen: (a: AnnotationRecord) => boolean
  /** The unrotated page in page units. */
  size: () => { W: number; H: number }
  select: (id: string | null) => void
  edit: (a: AnnotationRecord) => void
  openLink: (url: string) => void
  menu: (event: MouseEvent, a: AnnotationRecord) => void
}

function copy(a: AnnotationRecord): AnnotationRecord {
  return { ...a, points: a.points?.map((p) => ({ ...p })) }
}

function moved(a: AnnotationRecord, x: number, y: number): AnnotationRecord {
  const dx = x - a.x
  const dy = y - a.y
  return {
    ...a,
    x,
    y,
    points: a.points?.map((p) => ({ x: p.x + dx, y: p.y + dy })),
    updatedAt: new Date(),
  }
}

export function useMarkHandling(t: MarkHandlingTargets) {
  const { store } = t
  /** The record being dragged, for its look. */
  const dragging = ref<string | null>(null)
  let drag: {
    start: AnnotationRecord
    current: AnnotationRecord
    pointer: { x: number; y: number }
    begun: boolean
  } | null = null
  let resize: {
    start: AnnotationRecord
    handle: string
    pointer: { x: number; y: number }
    last: AnnotationRecord
  } | null = null
  let dragSuppressClick = false

  let origin: DOMRect | null = null
  function displayPoint(event: MouseEvent): { x: number; y: number } {
    const r = origin ?? t.layer.value!.getBoundingClientRect()
    return screenPointToDisplay(event, r, t.zoom())
  }

  /** The mark whose press was refused already (its click is not refused again). */
  let refusedPress: string | null = null

  function onPress(event: MouseEvent, a: AnnotationRecord): void {
    refusedPress = null
    if (event.button === 0 && t.isFrozen(a) && store.heldByOther(t.docId(), a.id)) {
      // Someone else is editing it: every press says who, a drag's as a click's.
      refusedPress = a.id
      store.refuseHeld(t.docId(), [a.id])
      return
    }
    if (event.button !== 0 || t.tool() !== 'select' || resize || t.isFrozen(a)) return
    if (store.editingTextAnnotationId === a.id) return
    event.stopPropagation()
    event.preventDefault()
    origin = t.layer.value?.getBoundingClientRect() ?? null
    drag = { start: copy(a), current: a, pointer: displayPoint(event), begun: false }
    document.addEventListener('mousemove', onDragMove)
    document.addEventListener('mouseup', onDragEnd)
  }

  function onDragMove(event: MouseEvent): void {
    if (!drag) return
    const p = displayPoint(event)
    const candidate = dragCandidate(
      drag.start,
      drag.current,
      { x: p.x - drag.pointer.x, y: p.y - drag.pointer.y },
      t.rotation(),
      drag.begun,
    )
    if (!candidate) return
    const size = t.size()
    const kept = keepOnPage(drag.start, candidate.x, candidate.y, size.W, size.H)
    drag.begun = true
    dragging.value = drag.start.id
    const next = moved(drag.start, kept.x, kept.y)
    if (store.updateAnnotation(t.docId(), next, false)) drag.current = next
  }

  function onDragEnd(): void {
    document.removeEventListener('mousemove', onDragMove)
    document.removeEventListener('mouseup', onDragEnd)
    const d = drag
    drag = null
    dragging.value = null
    origin = null
    if (!d || !d.begun) return
    if (d.current.x === d.start.x && d.current.y === d.start.y) return
    // One undo step for the whole drag.
    const start = copy(d.start)
    const final = copy(d.current)
    const docId = t.docId()
    store.pushHistory(docId, {
      type: 'annotation',
      label: { key: 'history.move', annotation: start.type },
      undo: () => store.attempt(() => store.updateAnnotation(docId, copy(start), false)),
      redo: () => store.attempt(() => store.updateAnnotation(docId, copy(final), false)),
    })
    dragSuppressClick = true
  }

  function onClick(event: MouseEvent, a: AnnotationRecord): void {
    if (dragSuppressClick) {
      dragSuppressClick = false
      event.stopPropagation()
      return
    }
    if (t.isFrozen(a)) {
      // Someone else is editing it: the office notice says who (once for a press
      // and its click).
      if (store.heldByOther(t.docId(), a.id)) {
        event.stopPropagation()
        if (refusedPress !== a.id) store.refuseHeld(t.docId(), [a.id])
      }
      refusedPress = null
      return
    }
    if (t.tool() !== 'select') return
    if (a.type === 'link' && a.linkUrl) {
      event.stopPropagation()
      t.openLink(a.linkUrl)
      return
    }
    if (isSelectable(a)) {
      event.stopPropagation()
      if (a.type === 'text' && a.id === t.selectedId()) t.edit(a)
      else t.select(a.id)
    }
  }

  function onHandlePress(event: MouseEvent, a: AnnotationRecord, handle: string): void {
    if (event.button !== 0) return
    event.stopPropagation()
    event.preventDefault()
    origin = t.layer.value?.getBoundingClientRect() ?? null
    resize = { start: copy(a), handle, pointer: displayPoint(event), last: a }
    t.select(a.id)
    document.addEventListener('mousemove', onResizeMove)
    document.addEventListener('mouseup', onResizeEnd)
  }

  function onResizeMove(event: MouseEvent): void {
    if (!resize) return
    const p = displayPoint(event)
    const o = resize.start
    const b = resizeBox(
      o,
      resize.handle,
      p.x - resize.pointer.x,
      p.y - resize.pointer.y,
      t.rotation(),
      o.type === 'arrow',
    )
    const next = { ...resize.last, ...b, updatedAt: new Date() }
    if (store.updateAnnotation(t.docId(), next, false)) resize.last = next
  }

  function onResizeEnd(): void {
    document.removeEventListener('mousemove', onResizeMove)
    document.removeEventListener('mouseup', onResizeEnd)
    const r = resize
    resize = null
    origin = null
    if (!r) return
    const o = r.start
    const n = r.last
    if (o.x === n.x && o.y === n.y && o.width === n.width && o.height === n.height) return
    const final = copy(n)
    store.updateAnnotation(t.docId(), copy(o), false)
    store.updateAnnotation(t.docId(), final, true)
  }

  function onDoubleClick(event: MouseEvent, a: AnnotationRecord): void {
    const tool = t.tool()
    if (a.type !== 'text' || (tool !== 'select' && tool !== 'text')) return
    event.preventDefault()
    event.stopPropagation()
    if (tool !== 'select') store.setTool('select')
    t.edit(a)
  }

  function onLayerClick(event: MouseEvent): void {
    if (event.target !== event.currentTarget) return
    t.select(null)
  }

  function onMenu(event: MouseEvent, a: AnnotationRecord): void {
    event.preventDefault()
    event.stopPropagation()
    t.menu(event, a)
  }

  /** Ends a move or resize under way (the layer is going). */
  function dispose(): void {
    onDragEnd()
    onResizeEnd()
  }

  return {
    dragging,
    onPress,
    onClick,
    onHandlePress,
    onDoubleClick,
    onLayerClick,
    onMenu,
    dispose,
  }
}
