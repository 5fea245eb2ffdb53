/**
 * The measuring tools. A distance (or the calibration line) is dragged, its
 * end kept on the page where it was pressed and straightened while Shift is
 * held; a perimeter or an area is an outline of presses, finished by a
 * double click or Enter and dropped by Escape or a change of tool. While
 * drawn, the value so far follows the pointer in the current scale.
 */
import { ref } from 'vue'
import type { Point } from '../../../document/records'
import { calibrationHooks } from '../../measuring/calibration'
import { liveMeasureLabel } from '../../measuring/liveLabel'
import {
  MIN_LINE,
  finishOutline,
  measureColour,
  measurementRecord,
  straightenLine,
} from '../../measuring/measuring'
import { measureLocale, measureScaleState } from '../../measuring/scaleState'
import { displayedSize } from '../../../viewer/pageFrame'
import type { PageTool, ToolContext, ToolPointer } from '../tool'
import { spanDrag } from './shapeTools'

const CALIBRATION_COLOUR = '#c01c28'

/** `p` moved onto the page as shown, if it is off it. */
function onPage(ctx: ToolContext, p: Point): Point {
  const shown = displayedSize(ctx.size, ctx.rotation)
  return {
    x: Math.min(Math.max(p.x, 0), shown.width),
    y: Math.min(Math.max(p.y, 0), shown.height),
  }
}

function scale(ctx: ToolContext) {
  return { ...ctx.place(), scale: measureScaleState.value, locale: measureLocale() }
}

export function lineMeasureTool(tool: 'measure-distance' | 'measure-calibrate') {
  return (ctx: ToolContext): PageTool => {
    const span = spanDrag((start: Point, at: ToolPointer) =>
      onPage(ctx, at.shiftKey ? straightenLine(start, at.point) : at.point),
    )
    return {
      press: span.press,
      move: span.move,
      release() {
        const got = span.take()
        if (!got) return
        const [a, b] = got
        const length = Math.hypot(b.x - a.x, b.y - a.y)
        if (length < MIN_LINE) return
        if (tool === 'measure-calibrate') calibrationHooks.lineDrawn(length)
        else ctx.store.addAnnotation(ctx.docId, measurementRecord([a, b], 'distance', scale(ctx)))
      },
      key: (event) => event.key === 'Escape' && span.cancel(),
      cancel: () => void span.cancel(),
      get preview() {
        const { start, end } = span
        if (!start || !end) return null
        const calibrating = tool === 'measure-calibrate'
        const label = liveMeasureLabel({
          tool,
          start,
          end,
          outline: [],
          pointer: null,
          scale: measureScaleState.value,
          locale: measureLocale(),
          zoom: ctx.zoom,
        })
        return {
          line: {
            a: start,
            b: end,
            color: calibrating ? CALIBRATION_COLOUR : measureColour,
            width: 1.5,
            dash: calibrating ? '6 4' : undefined,
          },
          label: label ?? undefined,
        }
      },
    }
  }
}

export function outlineMeasureTool(tool: 'measure-perimeter' | 'measure-area') {
  const kind = tool === 'measure-area' ? 'area' : 'perimeter'
  return (ctx: ToolContext): PageTool => {
    // The outline's points and the pointer that follows it over its page.
    const outline = ref<Point[]>([])
    const hover = ref<Point | null>(null)
    const drop = () => {
      const had = outline.value.length > 0
      outline.value = []
      hover.value = null
      return had
    }
    function finish(): void {
      const points = finishOutline(outline.value, kind)
      drop()
      if (points) ctx.store.addAnnotation(ctx.docId, measurementRecord(points, kind, scale(ctx)))
    }
    return {
      press(at) {
        // The second press of a double click finishes the outline with its point once.
        if (at.detail >= 2) finish()
        else {
          outline.value = [...outline.value, at.point]
          hover.value = at.point
        }
      },
      move(at) {
        if (outline.value.length > 0 && at.onPage) hover.value = at.point
      },
      release() {},
      key(event) {
        if (outline.value.length === 0) return false
        if (event.key === 'Enter') finish()
        else if (event.key === 'Escape') drop()
        else return false
        return true
      },
      cancel: () => void drop(),
      get preview() {
        if (outline.value.length === 0) return null
        const label = liveMeasureLabel({
          tool,
          start: null,
          end: null,
          outline: outline.value,
          pointer: hover.value,
          scale: measureScaleState.value,
          locale: measureLocale(),
          zoom: ctx.zoom,
        })
        const points = [...outline.value, ...(hover.value ? [hover.value] : [])]
        return { outline: { points, closed: kind === 'area' }, label: label ?? undefined }
      },
    }
  }
}
