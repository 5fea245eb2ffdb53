/**
 * Rectangles, circles and arrows: a drag from the press to the release, one
 * record (one undo step) when it is large enough, in the tool settings' look.
 */
import { ref } from 'vue'
import type { AnnotationRecord, Point } from '../../../document/records'
import { arrowMark, boxMark } from '../shapes'
import { boxBetween } from '../../../viewer/pageFrame'
import type { PageTool, ToolContext, ToolPointer } from '../tool'

/** The look of a drawing from the tool settings. */
export function drawingStyle(ctx: ToolContext): Partial<AnnotationRecord> {
  const s = ctx.store.toolSettings
  return {
    color: s.color,
    opacity: s.opacity,
    strokeWidth: s.strokeWidth,
    fillStyle: s.fillStyle as AnnotationRecord['fillStyle'],
  }
}

/** A press-to-release span; `move` may bend the pointer (Shift, the page's edge). */
export function spanDrag(bend: (start: Point, at: ToolPointer) => Point = (_, at) => at.point) {
  const start = ref<Point | null>(null)
  const end = ref<Point | null>(null)
  return {
    get start(): Point | null {
      return start.value
    },
    get end(): Point | null {
      return end.value
    },
    press(at: ToolPointer): void {
      start.value = at.point
      end.value = at.point
    },
    move(at: ToolPointer): void {
      if (start.value) end.value = bend(start.value, at)
    },
    /** The span dragged, the drag over. */
    take(): [Point, Point] | null {
      const a = start.value
      const b = end.value
      start.value = null
      end.value = null
      return a && b ? [a, b] : null
    },
    cancel(): boolean {
      const had = start.value !== null
      start.value = null
      end.value = null
      return had
    },
  }
}

export function boxTool(kind: 'rectangle' | 'circle') {
  return (ctx: ToolContext): PageTool => {
    const span = spanDrag()
    return {
      press: span.press,
      move: span.move,
      release() {
        const got = span.take()
        if (!got) return
        const record = boxMark(kind, got[0], got[1], ctx.place(), drawingStyle(ctx))
        if (record) ctx.store.addAnnotation(ctx.docId, record)
      },
      key: (event) => event.key === 'Escape' && span.cancel(),
      cancel: () => void span.cancel(),
      get preview() {
        if (!span.start || !span.end) return null
        const color = ctx.store.toolSettings.color
        return { boxes: [{ box: boxBetween(span.start, span.end), kind, color }] }
      },
    }
  }
}

export function arrowTool(ctx: ToolContext): PageTool {
  const span = spanDrag()
  return {
    press: span.press,
    move: span.move,
    release() {
      const got = span.take()
      if (!got) return
      const record = arrowMark(got[0], got[1], ctx.place(), drawingStyle(ctx))
      if (record) ctx.store.addAnnotation(ctx.docId, record)
    },
    key: (event) => event.key === 'Escape' && span.cancel(),
    cancel: () => void span.cancel(),
    get preview() {
      if (!span.start || !span.end) return null
      const s = ctx.store.toolSettings
      return {
        line: { a: span.start, b: span.end, color: s.color, width: s.strokeWidth * ctx.zoom },
      }
    },
  }
}
