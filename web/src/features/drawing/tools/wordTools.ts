/**
 * The tools that make records carrying words: the text tool (a dragged box,
 * or a press on an existing box, handed on for editing; the tool becomes
 * "select") and the comment tool (a sticky note at the press, its editor
 * opened beside the pointer; the tool becomes "select").
 */
import { openNoteEditor } from '../../notes/noteEditorState'
import { findAnnotationAt } from '../../../viewer/annotations/annotationGeometry'
import { textBoxAt, textBoxRecord, textBoxSpan } from '../../textBoxes/textBox'
import { boxBetween } from '../../../viewer/pageFrame'
import type { PageTool, ToolContext } from '../tool'
import { spanDrag } from './shapeTools'

export function textBoxTool(ctx: ToolContext): PageTool {
  const span = spanDrag()
  return {
    press(at) {
      const hit = textBoxAt(ctx.records(), ctx.toPage(at.point), findAnnotationAt)
      if (!hit) return span.press(at)
      ctx.store.setTool('select')
      ctx.editText(hit)
    },
    move: span.move,
    release() {
      const got = span.take()
      if (!got) return
      const s = ctx.store.toolSettings
      const record = textBoxRecord(textBoxSpan(got[0], got[1], s.fontSize || 14), ctx.place(), s)
      if (!ctx.store.addAnnotation(ctx.docId, record)) return
      ctx.store.setTool('select')
      ctx.editText(record)
    },
    key: (event) => event.key === 'Escape' && span.cancel(),
    cancel: () => void span.cancel(),
    get preview() {
      return span.start && span.end ? { frame: boxBetween(span.start, span.end) } : null
    },
  }
}

export function commentTool(ctx: ToolContext): PageTool {
  return {
    press(at) {
      // A sticky note at the press, in the unrotated frame; the editor asks for its text.
      openNoteEditor(
        ctx.session.note,
        {
          docId: ctx.docId,
          pageNumber: ctx.pageNumber,
          target: { kind: 'anchor', anchor: ctx.toPage(at.point) },
        },
        { x: at.client.x + 10, y: at.client.y },
      )
      ctx.store.setTool('select')
    },
    move() {},
    release() {},
    key: () => false,
    cancel() {},
    preview: null,
  }
}
