/**
 * Placing a stamp, a signature or a picture at a press. A stamp press opens
 * the stamp picker; the stamp chosen is placed centred on that press. The
 * signature tool places the signature the window handed the viewer; the picture tool asks for a
 * picture file. Each placement is one undo step and the tool becomes "select".
 */
import { shallowRef } from 'vue'
import type { AnnotationRecord, Point } from '../../../document/records'
import type { SavedStamp } from '../../../store/types'
import { compressImage, openImageFile, uint8ArrayToBase64 } from '../../../files/fileService'
import { showError } from '../../../shell/messages'
import { mediaTypeOf } from '../../signatures/signatures'
import StampPicker from '../../stamps/StampPicker.vue'
import { builtInLayout, stampRecord, textStampLayout, type BuiltInStamp } from '../../stamps/stamps'
import { SIGNATURE_HEIGHT, SIGNATURE_WIDTH, pictureSizeOnPage, placePicture } from '../placing'
import type { PageTool, ToolContext } from '../tool'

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
  return {
    press: (at) => void placeAt(at.point),
    move() {},
    release() {},
    key: () => false,
    cancel() {},
    preview: null,
  }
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
  return {
    press: (at) => void placeAt(at.point),
    move() {},
    release() {},
    key: () => false,
    cancel() {},
    preview: null,
  }
}
