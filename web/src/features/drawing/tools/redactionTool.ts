/**
 * The redaction tool: a box dragged over what is to go, drawn black with a
 * red edge while dragged and stored as a redaction mark (black, opaque) when
 * large enough, one undo step. The first mark of a document brings the notice
 * that nothing is removed until the marks are applied.
 */
import { redactionNotice } from '../redactionNotices'
import { boxMark } from '../shapes'
import { boxBetween } from '../../../viewer/pageFrame'
import type { PageTool, ToolContext } from '../tool'
import { spanDrag } from './shapeTools'

export function redactionTool(ctx: ToolContext): PageTool {
  const span = spanDrag()
  return {
    press: span.press,
    move: span.move,
    release() {
      const got = span.take()
      if (!got) return
      const record = boxMark('redaction', got[0], got[1], ctx.place(), {})
      if (record && ctx.store.addAnnotation(ctx.docId, record)) redactionNotice.markAdded(ctx.docId)
    },
    key: (event) => event.key === 'Escape' && span.cancel(),
    cancel: () => void span.cancel(),
    get preview() {
      if (!span.start || !span.end) return null
      return { boxes: [{ box: boxBetween(span.start, span.end), kind: 'redact' }] }
    },
  }
}
