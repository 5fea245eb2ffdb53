/**
 * The link tool: a drag over text rows, then the address entry; the rows
 * stay marked on the page while it is open. A confirmed address makes one
 * link record per row (one group), one undo step, and the tool becomes
 * "select"; a blank entry or Cancel makes nothing and keeps the tool.
 */
import { ref, shallowRef } from 'vue'
import LinkAddressEntry from '../../links/LinkAddressEntry.vue'
import type { Box } from '../../../viewer/pageFrame'
import { linkMarks } from '../shapes'
import type { PageTool, ToolContext } from '../tool'
import { rowBox, rowDrag, shownRows } from './textMarkTools'

export function linkTool(ctx: ToolContext): PageTool {
  const drag = rowDrag(ctx)
  // The rows waiting for their address (unrotated frame).
  const asking = shallowRef<Box[]>([])
  const entry = ref(0)

  function confirm(address: string): void {
    const rows = asking.value
    asking.value = []
    if (rows.length === 0 || address === '') return
    const x1 = Math.min(...rows.map((r) => r.x))
    const y1 = Math.min(...rows.map((r) => r.y))
    const x2 = Math.max(...rows.map((r) => r.x + r.width))
    const y2 = Math.max(...rows.map((r) => r.y + r.height))
    const target = { x: x1, y: y1, width: x2 - x1, height: y2 - y1 }
    const place = { pageNumber: ctx.pageNumber, rotation: 0, pageSize: ctx.size }
    ctx.store.addAnnotations(ctx.docId, linkMarks(address, rows, target, place))
    ctx.store.setTool('select')
  }

  return {
    press(at) {
      if (asking.value.length === 0) drag.press(at)
    },
    move: drag.move,
    release() {
      const rows = drag.take()
      if (!rows) return
      asking.value = rows.map(rowBox).filter((r) => r.width > 5)
      entry.value++
    },
    key: (event) => event.key === 'Escape' && drag.cancel(),
    cancel() {
      drag.cancel()
      asking.value = []
    },
    get preview() {
      const rows = drag.rows
      if (rows) {
        const color = ctx.store.toolSettings.color
        const boxes = shownRows(ctx, rows.map(rowBox)).map((box) => ({ box, kind: 'link', color }))
        return { boxes }
      }
      return asking.value.length > 0 ? { marks: shownRows(ctx, asking.value) } : null
    },
    get panel() {
      if (asking.value.length === 0) return null
      return {
        component: LinkAddressEntry,
        props: {
          key: entry.value,
          onConfirm: confirm,
          onCancel: () => (asking.value = []),
        },
      }
    },
  }
}
