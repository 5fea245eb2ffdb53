/**
 * Placing a stamp, a signature or a picture at a press. A stamp press opens
 * the stamp picker; the stamp chosen is placed centred on that press. The
 * signature tool places the signature the window handed the viewer; the picture tool asks for a
 * picture file. Each placement is one undo step and the tool becomes "select".
 */
import { computed, shallowRef } from 'vue'
import type { AnnotationRecord, Point } from '../../../document/records'
import { displayedSize, pageBoxToDisplay } from '../../../viewer/pageFrame'
import type { SavedStamp } from '../../../store/types'
import { compressImage, openImageFile, uint8ArrayToBase64 } from '../../../files/fileService'
import { showError } from '../../../shell/messages'
import { mediaTypeOf } from '../../signatures/signatures'
import StampPicker from '../../stamps/StampPicker.vue'
import { builtInLayout, stampRecord, textStampLayout, type BuiltInStamp } from '../../stamps/stamps'
import { signingPlacement } from '../../signatures/signingPlace'
import {
  SIGNATURE_HEIGHT,
  SIGNATURE_WIDTH,
  pictureSizeOnPage,
  placePicture,
  placedBox,
} from '../placing'
import type { PageTool, ToolContext, ToolPreview } from '../tool'

/** How far an arrow key moves the place (page units), and with Shift. */
export const PLACING_STEP = 10
export const PLACING_LONG_STEP = 50

/**
 * The one placing gesture of the tools that put a thing at a press: a press
 * places at it; with the keys alone, on the page the document is at, the
 * arrows move the place (from the page's centre; Shift for longer steps),
 * Enter or Space places there and Escape gives the tool up. While the pointer
 * is over the page, or once a key has moved the place, the box the thing
 * will take (`shown`, as the page is shown) is drawn there, kept inside the
 * page as the placed thing is.
 */
export function placingGesture(
  ctx: ToolContext,
  shown: () => { width: number; height: number } | null,
  placeAt: (point: Point) => void,
): Pick<PageTool, 'press' | 'move' | 'release' | 'key' | 'cancel' | 'preview'> {
  const hover = shallowRef<Point | null>(null)
  const shownPage = () => displayedSize(ctx.size, ctx.rotation)
  const isCurrentPage = () => {
    const doc = ctx.store.activeDocument
    return doc?.id === ctx.docId && (doc.currentPage || 1) === ctx.pageNumber
  }
  const preview = computed<ToolPreview | null>(() => {
    const at = hover.value
    const size = shown()
    if (!at || !size) return null
    const box = placedBox(size.width, size.height, { ...ctx.place(), point: at })
    return { boxes: [{ box: pageBoxToDisplay(box, ctx.rotation, ctx.size), kind: 'placing' }] }
  })
  return {
    press: (at) => placeAt(at.point),
    move: (at) => (hover.value = at.onPage ? at.point : null),
    release() {},
    key(event) {
      if (!isCurrentPage() || event.ctrlKey || event.altKey || event.metaKey) return false
      if (event.key === 'Escape') {
        hover.value = null
        ctx.store.setTool('select')
        return true
      }
      const page = shownPage()
      const from = hover.value ?? { x: page.width / 2, y: page.height / 2 }
      if (event.key === 'Enter' || event.key === ' ') {
        placeAt(from)
        return true
      }
      const step = event.shiftKey ? PLACING_LONG_STEP : PLACING_STEP
      const moves: Record<string, [number, number]> = {
        ArrowLeft: [-step, 0],
        ArrowRight: [step, 0],
        ArrowUp: [0, -step],
        ArrowDown: [0, step],
      }
      const move = moves[event.key]
      if (!move) return false
      const clamp = (v: number, max: number) => Math.min(Math.max(v, 0), max)
      hover.value = {
        x: clamp(from.x + move[0], page.width),
        y: clamp(from.y + move[1], page.height),
      }
      return true
    },
    cancel: () => (hover.value = null),
    get preview() {
      return preview.value
    },
  }
}

export function stampTool(ctx: ToolContext): PageTool {
  // The press the picker places at, while it is open.
  const spot = shallowRef<Point | null>(null)
  const session = ctx.session

  function place(make: (at: Point) => AnnotationRecord | undefined): void {
    const at = spot.value
    spot.value = null
    if (!at) return
    const record = make(at)
    if (record) ctx.store.addAnnotation(ctx.docId, record)
    ctx.store.setTool('select')
  }
  const where = (point: Point) => ({ ...ctx.place(), point })
  const onText = (text: string, color: string) => {
    const layout = textStampLayout(text)
    if (layout) place((at) => stampRecord(layout, color, text, where(at)))
  }

  return {
    press(at) {
      spot.value = at.point
    },
    move() {},
    release() {},
    key: () => false,
    cancel() {
      spot.value = null
    },
    preview: null,
    get panel() {
      if (!spot.value) return null
      return {
        component: StampPicker,
        props: {
          color: session.stampColor.value,
          'onUpdate:color': (c: string) => (session.stampColor.value = c),
          savedStamps: ctx.store.savedStamps,
          onBuiltIn: (stamp: BuiltInStamp) =>
            place((at) => stampRecord(builtInLayout(stamp), stamp.color, stamp.text, where(at))),
          onText,
          onCreate: (stamp: SavedStamp) => {
            ctx.store.addSavedStamp(stamp)
            onText(stamp.text, stamp.color)
          },
          onRemove: (index: number) => ctx.store.removeSavedStamp(index),
          onCancel: () => (spot.value = null),
        },
      }
    },
  }
}

export function signatureTool(ctx: ToolContext): PageTool {
  async function placeAt(point: Point): Promise<void> {
    const signature = ctx.session.signature.pending()
    if (!signature) return
    try {
      const record = await placePicture(
        'signature',
        signature.imageData,
        SIGNATURE_WIDTH,
        SIGNATURE_HEIGHT,
        { ...ctx.place(), point },
      )
      ctx.store.addAnnotation(ctx.docId, record)
      ctx.session.signature.placed()
      ctx.store.setTool('select')
    } catch {
      showError(ctx.t('signature.unreadablePicture'))
    }
  }
  return placingGesture(
    ctx,
    () =>
      ctx.session.signature.pending() ? { width: SIGNATURE_WIDTH, height: SIGNATURE_HEIGHT } : null,
    (point) => void placeAt(point),
  )
}

/**
 * The certificate signature's stamp, placed as a picture is: the press (or
 * Enter) hands the signing waiting in `signingPlacement` its page and box.
 */
export function signingStampTool(ctx: ToolContext): PageTool {
  return placingGesture(
    ctx,
    () => {
      const waiting = signingPlacement.waiting
      return waiting?.docId === ctx.docId ? waiting.size : null
    },
    (point) => {
      const waiting = signingPlacement.waiting
      if (waiting?.docId !== ctx.docId) return
      const box = placedBox(waiting.size.width, waiting.size.height, { ...ctx.place(), point })
      signingPlacement.place(ctx.pageNumber, box)
    },
  )
}

export function imageTool(ctx: ToolContext): PageTool {
  async function placeAt(point: Point): Promise<void> {
    const spot = { ...ctx.place(), point }
    const file = await openImageFile()
    if (!file) return
    try {
      const asRead = `data:${mediaTypeOf(file.name)};base64,${uint8ArrayToBase64(file.data)}`
      const prepared = await compressImage(asRead, 1200, 0.8)
      const img = await new Promise<HTMLImageElement>((resolve, reject) => {
        const image = new Image()
        image.onload = () => resolve(image)
        image.onerror = () => reject(new Error('unreadable'))
        image.src = prepared
      })
      const shown = pictureSizeOnPage(img.naturalWidth, img.naturalHeight)
      const record = await placePicture('image', prepared, shown.width, shown.height, spot)
      ctx.store.addAnnotation(ctx.docId, record)
      ctx.store.setTool('select')
    } catch {
      showError(ctx.t('signature.unreadablePicture'))
    }
  }
  return placingGesture(
    ctx,
    () => null,
    (point) => void placeAt(point),
  )
}
