/**
 * Highlight, underline and strike-through: a drag snapped to the page's text
 * lines; on release one record per row (what a mark of the type already
 * covers skipped), one undo step.
 */
import { ref } from 'vue'
import type { AnnotationRecord } from '../../../document/records'
import { pageBoxToDisplay, type Box } from '../../../viewer/pageFrame'
import {
  moveMarkDrag,
  rowsToRecords,
  startMarkDrag,
  type LineLookup,
  type MarkDrag,
  type MarkRow,
} from '../textMarks'
import type { PageTool, ToolContext, ToolPointer } from '../tool'

const noLines: LineLookup = { findLineAt: () => null, linesBetween: () => [] }

/** A drag over text rows, shared by the text marks and the link tool. */
export function rowDrag(ctx: ToolContext) {
  const drag = ref<MarkDrag | null>(null)
  return {
    get rows(): MarkRow[] | null {
      return drag.value?.rows ?? null
    },
    press(at: ToolPointer): void {
      window.getSelection()?.removeAllRanges()
      drag.value = startMarkDrag(ctx.lookup ?? noLines, ctx.toPage(at.point))
    },
    move(at: ToolPointer): void {
      if (drag.value)
        drag.value = moveMarkDrag(ctx.lookup ?? noLines, drag.value, ctx.toPage(at.point))
    },
    /** The rows dragged, the drag over. */
    take(): MarkRow[] | null {
      const rows = drag.value?.rows ?? null
      drag.value = null
      return rows
    },
    cancel(): boolean {
      const had = drag.value !== null
      drag.value = null
      return had
    },
  }
}

/** Rows of the unrotated frame as boxes of the page as shown. */
export function shownRows(ctx: ToolContext, rows: readonly Box[]): Box[] {
  return rows.map((r) => pageBoxToDisplay(r, ctx.rotation, ctx.size))
}

export const rowBox = (r: MarkRow): Box => ({
  x: Math.min(r.startX, r.endX),
  y: r.y,
  width: Math.abs(r.endX - r.startX),
  height: r.height,
})

export function textMarkTool(type: 'highlight' | 'underline' | 'strikethrough') {
  return (ctx: ToolContext): PageTool => {
    const drag = rowDrag(ctx)
    return {
      press: drag.press,
      move: drag.move,
      release(): void {
        const rows = drag.take()
        if (!rows) return
        const s = ctx.store.toolSettings
        const records = rowsToRecords(rows, {
          type: type as AnnotationRecord['type'],
          pageNumber: ctx.pageNumber,
          rotation: 0,
          pageSize: ctx.size,
          color: s.color,
          opacity: s.opacity,
          existing: ctx.records(),
        })
        // The strike-through line crosses the letters where the window draws it.
        for (const r of records) {
          const line = ctx.lookup?.findLineAt(r.y + r.height / 2, r.y, r.x + r.width / 2)
          const ascent = line?.ascent
          if (
            line &&
            ascent &&
            Math.abs(line.y - r.y) <= 2 &&
            Math.abs(line.height - r.height) <= 2 &&
            ascent <= r.height
          )
            r.textAscent = ascent
        }
        if (records.length > 0) ctx.store.addAnnotations(ctx.docId, records)
      },
      key: (event) => event.key === 'Escape' && drag.cancel(),
      cancel: () => void drag.cancel(),
      get preview() {
        const rows = drag.rows
        if (!rows) return null
        const color = ctx.store.toolSettings.color
        return {
          boxes: shownRows(ctx, rows.map(rowBox)).map((box) => ({ box, kind: type, color })),
        }
      },
    }
  }
}
