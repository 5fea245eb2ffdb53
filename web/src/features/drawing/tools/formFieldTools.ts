/**
 * The five form-field placing tools: a drag draws the new field's box (a
 * dashed blue preview), which becomes a designed field when it is larger
 * than 5 page units; its properties dialog opens at once. The drag ends on
 * the release or as soon as the pointer leaves the page. The tool stays
 * chosen, so that further fields can be placed.
 */
import type { AnnotationRecord } from '../../../document/records'
import { dispatchRegisteredAction } from '../../../app/actions'
import { boxBetween, displayBoxToPage } from '../../../viewer/pageFrame'
import { DESIGN_COLOUR, newFieldDefaults, type PlacingTool } from '../../formDesign/formDesign'
import { MIN_SHAPE } from '../shapes'
import type { PageTool, ToolContext, ToolPointer } from '../tool'
import { spanDrag } from './shapeTools'

export function formFieldTool(tool: PlacingTool) {
  return (ctx: ToolContext): PageTool => {
    const span = spanDrag()
    let defaults: ReturnType<typeof newFieldDefaults> | null = null

    function finish(): void {
      const got = span.take()
      const fields = defaults
      defaults = null
      if (!got || !fields) return
      const shown = boxBetween(got[0], got[1])
      if (!(shown.width > MIN_SHAPE || shown.height > MIN_SHAPE)) return
      const box = displayBoxToPage(shown, ctx.rotation, ctx.size, 1)
      const now = new Date()
      const record = {
        id: crypto.randomUUID(),
        type: 'formfield',
        pageNumber: ctx.pageNumber,
        ...box,
        color: DESIGN_COLOUR,
        opacity: 1,
        ...fields,
        createdAt: now,
        updatedAt: now,
      } as AnnotationRecord
      if (ctx.store.addAnnotation(ctx.docId, record))
        dispatchRegisteredAction('edit-form-field', record)
    }

    return {
      press(at: ToolPointer) {
        const doc = ctx.store.documents.find((d) => d.id === ctx.docId)
        defaults = newFieldDefaults(tool, ctx.pageNumber, doc?.pages ?? [])
        span.press(at)
      },
      move(at: ToolPointer) {
        if (!span.start) return
        if (!at.onPage) finish()
        else span.move(at)
      },
      release(at: ToolPointer) {
        if (span.start && at.onPage) span.move(at)
        finish()
      },
      key: (event) => event.key === 'Escape' && span.cancel(),
      cancel: () => void span.cancel(),
      get preview() {
        if (!span.start || !span.end) return null
        return { boxes: [{ box: boxBetween(span.start, span.end), kind: 'formfield-preview' }] }
      },
    }
  }
}
