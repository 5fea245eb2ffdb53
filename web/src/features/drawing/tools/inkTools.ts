/**
 * Freehand strokes (straight from the first point while Shift is held) and
 * the eraser. The eraser applies every pass at once without an undo step and
 * makes the whole gesture one step on release; it acts only on the page
 * where it was pressed, and only while the pointer is over that page.
 */
import { ref } from 'vue'
import type { AnnotationRecord, Point } from '../../../document/records'
import { EraserGesture, eraseAt } from '../eraser'
import { extendStroke, freehandMark } from '../shapes'
import type { PageTool, ToolContext } from '../tool'
import { drawingStyle } from './shapeTools'

export function freehandTool(ctx: ToolContext): PageTool {
  const stroke = ref<Point[] | null>(null)
  const drop = () => {
    const had = stroke.value !== null
    stroke.value = null
    return had
  }
  return {
    press(at) {
      stroke.value = [at.point]
    },
    move(at) {
      if (stroke.value) stroke.value = extendStroke(stroke.value, at.point, at.shiftKey)
    },
    release() {
      const points = stroke.value
      stroke.value = null
      if (!points) return
      const record = freehandMark(points, ctx.place(), drawingStyle(ctx))
      if (record) ctx.store.addAnnotation(ctx.docId, record)
    },
    key: (event) => event.key === 'Escape' && drop(),
    cancel: () => void drop(),
    get preview() {
      const points = stroke.value
      if (!points || points.length < 2) return null
      const s = ctx.store.toolSettings
      return { path: { points, color: s.color, width: s.strokeWidth * ctx.zoom } }
    },
  }
}

export function eraserTool(ctx: ToolContext): PageTool {
  let gesture: EraserGesture | null = null

  function erase(p: Point): void {
    if (!gesture) return
    const { store, docId } = ctx
    const records = ctx.records()
    const plan = eraseAt(records, ctx.toPage(p), (a) => ctx.isFrozen(a))
    const byId = new Map(records.map((a) => [a.id, a]))
    gesture.apply(plan, (aid) => byId.get(aid))
    for (const aid of plan.deleted) store.deleteAnnotation(docId, aid, false)
    for (const a of plan.updated) store.updateAnnotation(docId, a, false)
    for (const a of plan.added) store.addAnnotation(docId, a, false)
  }

  function finish(): void {
    const g = gesture
    gesture = null
    if (!g || g.empty) return
    const { store, docId } = ctx
    const before = g.before.map((a) => structuredClone(a))
    const after = g.after.map((a) => structuredClone(a))
    const swap = (out: AnnotationRecord[], back: AnnotationRecord[]) => () => {
      if (out.length)
        store.deleteAnnotations(
          docId,
          out.map((a) => a.id),
          false,
        )
      if (back.length)
        store.addAnnotations(
          docId,
          back.map((a) => structuredClone(a)),
          false,
        )
    }
    store.pushHistory(docId, {
      type: 'annotation',
      label: { key: 'history.delete', annotation: before[0]?.type ?? 'freehand' },
      undo: swap(after, before),
      redo: swap(before, after),
    })
  }

  return {
    press(at) {
      gesture = new EraserGesture()
      erase(at.point)
    },
    move(at) {
      if (at.onPage) erase(at.point)
    },
    release: finish,
    // Escape does not undo what a pass already erased: the gesture goes on to its release.
    key: (event) => event.key === 'Escape' && gesture !== null,
    cancel: finish,
    preview: null,
  }
}
