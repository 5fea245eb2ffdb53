/**
 * The standard PDF annotations written beside the stored records on every
 * save, so that other readers show the program's annotations. Each carries
 * /NM "vellumo-" + the record's id and a ready appearance stream; every save
 * removes the earlier ones by that name and writes them anew from the records.
 *
 * Records are in page view space; `geometry.ts` places them on the page.
 */
import { PDFArray, PDFDict, PDFName, PDFRef, PDFDocument, createPdf } from './pdfLib'
import type { PDFContext, PDFFont, PDFImage, PDFPage } from 'pdf-lib'
import { pageFontFor, type PageFont } from './pageFonts'
import {
  embedFontsForRuns,
  loadFontkit,
  fontsWithFallback,
  missingCharacters,
  normaliseDrawnText,
  textSegments,
  textWidth,
  type FontResolver,
} from './fonts'
import {
  pageViewBox,
  recordBoxToPdf,
  recordPointToPdf,
  type PdfRect,
  type ViewBox,
} from './geometry'
import { measureLabelAnchor, realUnitsPerPoint } from './measure'
import { colorComponents, decodeText, num, pdfDate, textString } from './pdfValues'
import { parseDataUrl, pictureForPdf } from './pictures'
import type { AnnotationRecord, PageRecord, Point } from './records'
import { annotationPageEntries, type AnnotationPages } from './storedAnnotations'
import {
  OWN_ANNOTATION_PREFIX,
  ownAnnotsArray,
  readOwnAnnotationsAside,
  refName,
  type OwnAnnotations,
} from './ownAnnotations'
import { quarterTurnOrZero } from './pageSizes'
import { keptAsChangedElsewhere, sealAnnotation } from './sharedAnnotations'
import { parsedIfRead, parsedOnce } from './parsedRecords'
import {
  LINE_ADVANCE,
  TEXT_BOX_PADDING,
  layoutRuns,
  lineBaselines,
  lineSpacingOf,
  textRunsOf,
  textRunsOfAnnotations,
  underlineStrokes,
  uniformRun,
  wrapWords,
  type LaidOutLine,
  type TextRun,
} from './textLayout'

export { OWN_ANNOTATION_PREFIX }

/**
 * Thickness and drop of an underline under a text line of height h: the
 * 2-point line the window draws, right under the line's box (and the same
 * thickness for a strike-through), so that other readers show what the
 * window shows.
 */
export function underlineMetrics(_h: number): { thickness: number; drop: number } {
  return { thickness: 2, drop: 2 }
}

/** Height of a strike line above the bottom of a text line of height h. */
export function strikeOffset(h: number, ascent?: number): number {
  if (ascent !== undefined && ascent > 0 && ascent <= h) return h - ascent + ascent / 3
  return 0.32 * h
}

/** The trimmed link target when it is a mail, web or secure web address, else nothing. */
export function safeLinkUrl(url: string | undefined): string | undefined {
  const target = (url ?? '').trim()
  return /^(mailto|https?):/i.test(target) ? target : undefined
}

/** An own annotation taken off its page: its object, for the record's new one to take over. */
export interface RemovedOwnAnnotation {
  ref: PDFRef
  /** Its popup (another program may have given it one), kept with it. */
  popup?: PDFRef
}

/**
 * Removes every annotation named "vellumo-…" from every page but those that
 * another program changed beyond what their records hold
 * (`keptAsChangedElsewhere`). Answers the removed ones by page index and
 * record id. `known` is the file's own annotations as read already from the
 * bytes `doc` was parsed from (pages and objects as they were): an annotation
 * found there is judged by what that read found, not read again.
 */
export function removeOwnStandardAnnotations(
  doc: PDFDocument,
  known?: OwnAnnotations,
): Map<number, Map<string, RemovedOwnAnnotation>> {
  const removed = new Map<number, Map<string, RemovedOwnAnnotation>>()
  doc.getPages().forEach((page, index) => {
    const annots = ownAnnotsArray(page)
    if (!annots) return
    let view: ViewBox | undefined
    const read = known && new Map((known.get(index) ?? []).map((own) => [own.ref, own]))
    for (let i = annots.size() - 1; i >= 0; i--) {
      try {
        const entry = annots.lookup(i)
        if (!(entry instanceof PDFDict)) continue
        const name = decodeText(entry.lookup(PDFName.of('NM')))
        if (!name?.startsWith(OWN_ANNOTATION_PREFIX)) continue
        const ref = annots.get(i)
        const own = ref instanceof PDFRef ? read?.get(refName(ref)) : undefined
        if (own && own.id === name.slice(OWN_ANNOTATION_PREFIX.length)) {
          if (own.changed && !own.fields) continue
        } else {
          view ??= pageViewBox(page)
          if (keptAsChangedElsewhere(entry, view)) continue
        }
        annots.remove(i)
        if (!(ref instanceof PDFRef)) continue
        const popup = entry.get(PDFName.of('Popup'))
        let onPage = removed.get(index)
        if (!onPage) removed.set(index, (onPage = new Map()))
        onPage.set(name.slice(OWN_ANNOTATION_PREFIX.length), {
          ref,
          popup: popup instanceof PDFRef ? popup : undefined,
        })
      } catch {
        // An entry that cannot be read is not ours to judge.
      }
    }
  })
  return removed
}

/** The page's own /Annots array, made direct so that no other page shares it. */
function annotsForWriting(page: PDFPage): PDFArray {
  const context = page.doc.context
  const raw = page.node.get(PDFName.of('Annots'))
  const current = ownAnnotsArray(page)
  if (current && !(raw instanceof PDFRef)) return current
  const copy = context.obj([]) as PDFArray
  if (current) for (let i = 0; i < current.size(); i++) copy.push(current.get(i))
  page.node.set(PDFName.of('Annots'), copy)
  return copy
}

interface Resources {
  fonts?: Array<{ ref: PDFRef }>
  /** A graphics state /GS0 of this opacity, for the content to set where it needs it. */
  opacity?: number
  /** The opacity of the whole appearance (the annotation's /CA), set before anything is drawn. */
  alpha?: number
  images?: Record<string, PDFImage>
}

/** The opacity of a record's appearance, from 0 to 1. */
const alphaOf = (record: AnnotationRecord) => Math.min(1, Math.max(0, record.opacity ?? 1))

class Writer {
  readonly context: PDFContext
  private readonly opacityStates = new Map<number, PDFRef>()
  private readonly pictures = new Map<string, Promise<PDFImage>>()

  constructor(
    readonly doc: PDFDocument,
    readonly fontFor: FontResolver,
    /** fontkit, when some text box asks for a page's own font. */
    readonly fontkit?: Awaited<ReturnType<typeof loadFontkit>>,
  ) {
    this.context = doc.context
  }

  /** The page's own font a text box asks to be drawn in, when it holds all of `text`. */
  pageFont(record: AnnotationRecord, page: PDFPage | undefined, text: string): PageFont | null {
    if (!record.pageFont || !page || !this.fontkit) return null
    return pageFontFor(page, record.pageFont, text, this.fontkit)
  }

  opacityState(v: number): PDFRef {
    let ref = this.opacityStates.get(v)
    if (!ref) {
      ref = this.context.register(this.context.obj({ ca: v, CA: v }))
      this.opacityStates.set(v, ref)
    }
    return ref
  }

  /** Fonts named /F1, /F2, … in the order given. */
  fontNames<F extends { ref: PDFRef }>(fonts: readonly F[]): Map<F, string> {
    const names = new Map<F, string>()
    for (const font of fonts) if (!names.has(font)) names.set(font, `F${names.size + 1}`)
    return names
  }

  appearance(
    content: string,
    bbox: [number, number],
    resources: Resources,
    matrix?: number[],
  ): PDFRef {
    const res: Record<string, unknown> = {}
    if (resources.fonts?.length) {
      const fonts: Record<string, PDFRef> = {}
      this.fontNames(resources.fonts).forEach((name, font) => (fonts[name] = font.ref))
      res.Font = fonts
    }
    const states: Record<string, PDFRef> = {}
    if (resources.opacity !== undefined) states.GS0 = this.opacityState(resources.opacity)
    if (resources.alpha !== undefined && resources.alpha < 1) {
      // Readers paint the appearance as it is: the annotation's /CA alone does not make it see-through.
      states.GSa = this.opacityState(resources.alpha)
      content = `/GSa gs\n${content}`
    }
    if (Object.keys(states).length) res.ExtGState = states
    if (resources.images) {
      const images: Record<string, PDFRef> = {}
      for (const [name, image] of Object.entries(resources.images)) images[name] = image.ref
      res.XObject = images
    }
    const dict: Record<string, unknown> = {
      Type: 'XObject',
      Subtype: 'Form',
      BBox: [0, 0, bbox[0], bbox[1]],
      Resources: res,
    }
    if (matrix) dict.Matrix = matrix
    return this.context.register(this.context.stream(content, dict as never))
  }

  picture(url: string): Promise<PDFImage> {
    let image = this.pictures.get(url)
    if (!image) {
      image = (async () => {
        const parsed = parseDataUrl(url)
        if (!parsed || !parsed.mimeType.startsWith('image/'))
          throw new Error('The picture is not a readable data URL')
        const picture = await pictureForPdf(parsed.bytes, parsed.mimeType)
        return picture.kind === 'png'
          ? this.doc.embedPng(picture.bytes)
          : this.doc.embedJpg(picture.bytes)
      })()
      this.pictures.set(url, image)
    }
    return image
  }
}

/** When the record last changed (now when it does not say). */
function changedAt(record: AnnotationRecord): Date {
  const when = new Date(record.updatedAt)
  return Number.isNaN(when.getTime()) ? new Date() : when
}

function commonEntries(
  record: AnnotationRecord,
  subtype: string,
  rect: PdfRect,
): Record<string, unknown> {
  const entries: Record<string, unknown> = {
    Type: 'Annot',
    Subtype: subtype,
    Rect: rect,
    F: 4,
    NM: textString(OWN_ANNOTATION_PREFIX + record.id),
    M: textString(pdfDate(changedAt(record))),
    CA: alphaOf(record),
    C: colorComponents(record.color),
  }
  // What a reader's comment list shows: the mark's note and who made it.
  if (record.comment) entries.Contents = textString(record.comment)
  if (record.author) entries.T = textString(record.author)
  return entries
}

const rgb = (color: string) => colorComponents(color).map(num).join(' ')

/** Show-text operators for `text` in `font` at `size`, switching to the fallback font where needed. */
function showText(names: Map<PDFFont, string>, font: PDFFont, size: number, text: string): string {
  return textSegments(font, text)
    .map((seg) => `/${names.get(seg.font)} ${num(size)} Tf\n${seg.font.encodeText(seg.text)} Tj`)
    .join('\n')
}

function warnUndrawable(record: AnnotationRecord, font: PDFFont, text: string): void {
  const missing = missingCharacters(font, text)
  if (missing.length)
    console.warn(
      `Annotation ${record.id} holds characters no embedded font can draw (shown as \uFFFD):`,
      missing.join(''),
    )
}

function resourceFontName(font: { name: string }): string {
  const name = font.name.replace(/^[A-Z]{6}\+/, '').replace(/[^A-Za-z0-9]/g, '')
  return name || 'Helv'
}

function normalisedRuns(record: AnnotationRecord): TextRun[] {
  return textRunsOf(record).map((run) => ({ ...run, text: normaliseDrawnText(run.text) }))
}

function underlineOps(
  lines: LaidOutLine[],
  left: number,
  top: number,
  spacing = LINE_ADVANCE,
): string[] {
  return underlineStrokes(lines, spacing).flatMap((s) => [
    `${rgb(s.color)} RG`,
    `${num(s.thickness)} w`,
    `${num(left + s.x)} ${num(top - s.y)} m`,
    `${num(left + s.x + s.width)} ${num(top - s.y)} l`,
    'S',
  ])
}

/**
 * A text box reads upright on the page turned by its own `turn`; one that
 * does not say reads upright on the page as it is turned now (`rotation`).
 */
function writeFreeText(
  w: Writer,
  record: AnnotationRecord,
  view: ViewBox,
  rotation: number,
  page?: PDFPage,
) {
  const runs = normalisedRuns(record)
  const uniform = uniformRun(runs)
  const main = uniform ?? runs.find((r) => r.text.trim() !== '') ?? runs[0]
  const mainFont = w.fontFor(main.choice)
  const p = TEXT_BOX_PADDING
  const rect = recordBoxToPdf(view, record.x, record.y, record.width, record.height)
  const plain = normaliseDrawnText(
    record.richContent?.length
      ? record.richContent.map((r) => r.text).join('')
      : (record.content ?? ''),
  )
  const r = quarterTurnOrZero(record.turn ?? rotation)
  const turned = r === 90 || r === 270
  const D = turned ? record.height : record.width
  const E = turned ? record.width : record.height
  const matrix =
    r === 90
      ? [0, 1, -1, 0, 0, 0]
      : r === 180
        ? [-1, 0, 0, -1, 0, 0]
        : r === 270
          ? [0, -1, 1, 0, 0, 0]
          : undefined
  const M = Math.max(D - 2 * p, 10)
  const widthOf = (font: PDFFont, text: string, size: number) => textWidth(font, text, size)
  const spacing = lineSpacingOf(record)

  const own =
    uniform && !uniform.underline ? w.pageFont(record, page, plain.replace(/\n/g, '')) : null
  let content: string[]
  let fonts: Array<{ ref: PDFRef }>
  if (uniform && own) {
    // The page's own font: its widths break the lines, its codes show them.
    const size = uniform.size
    fonts = [own]
    const lines = wrapWords(plain, M, (s) => own.widthOf(s, size))
    content = [
      'q',
      'BT',
      `/F1 ${num(size)} Tf`,
      `${rgb(uniform.color)} rg`,
      `${num(spacing * size)} TL`,
      `${num(p)} ${num(E - p - size)} Td`,
      `${own.encode(lines[0]) ?? '<>'} Tj`,
    ]
    for (const line of lines.slice(1)) content.push('T*', `${own.encode(line) ?? '<>'} Tj`)
    content.push('ET', 'Q')
  } else if (uniform) {
    const size = uniform.size
    const used = fontsWithFallback(mainFont)
    fonts = used
    const names = w.fontNames(used)
    const lines = wrapWords(plain, M, (s) => textWidth(mainFont, s, size))
    content = [
      'q',
      'BT',
      `/F1 ${num(size)} Tf`,
      `${rgb(uniform.color)} rg`,
      `${num(spacing * size)} TL`,
      `${num(p)} ${num(E - p - size)} Td`,
      showText(names, mainFont, size, lines[0]),
    ]
    for (const line of lines.slice(1)) content.push('T*', showText(names, mainFont, size, line))
    content.push('ET')
    if (uniform.underline)
      content.push(
        ...underlineOps(
          layoutRuns([{ ...uniform, text: plain }], w.fontFor, M, widthOf),
          p,
          E - p,
          spacing,
        ),
      )
    content.push('Q')
    warnUndrawable(record, mainFont, plain)
  } else {
    const lines = layoutRuns(runs, (c) => w.fontFor(c), M, widthOf)
    const baselines = lineBaselines(lines, spacing)
    const used: PDFFont[] = []
    for (const line of lines)
      for (const run of line.runs)
        for (const seg of textSegments(run.font, run.text))
          if (!used.includes(seg.font)) used.push(seg.font)
    if (!used.length) used.push(mainFont)
    fonts = used
    const names = w.fontNames(used)
    content = ['q']
    lines.forEach((line, i) => {
      for (const run of line.runs) {
        content.push(
          'BT',
          `${rgb(run.color)} rg`,
          `${num(p + run.x)} ${num(E - p - baselines[i])} Td`,
          showText(names, run.font, run.size, run.text),
          'ET',
        )
        warnUndrawable(record, run.font, run.text)
      }
    })
    content.push(...underlineOps(lines, p, E - p, spacing), 'Q')
  }

  const ap = w.appearance(content.join('\n'), [D, E], { fonts, alpha: alphaOf(record) }, matrix)
  const daName = own ? resourceFontName(own) : resourceFontName(mainFont)
  return {
    ...commonEntries(record, 'FreeText', rect),
    DA: textString(`/${daName} ${num(main.size)} Tf ${rgb(main.color)} rg`),
    Contents: textString(plain),
    Q: 0,
    AP: { N: ap },
    DR: { Font: { [daName]: (own ?? mainFont).ref } },
    BS: { W: 0 },
  }
}

function writeTextMarkup(w: Writer, record: AnnotationRecord, view: ViewBox) {
  const [x1, bottom, x2, top] = recordBoxToPdf(
    view,
    record.x,
    record.y,
    record.width,
    record.height,
  )
  const width = x2 - x1
  const h = top - bottom
  const c = rgb(record.color)
  let subtype = 'Highlight'
  let rect: PdfRect = [x1, bottom, x2, top]
  let content: string
  let bbox: [number, number] = [width, h]
  let opacity: number | undefined
  if (record.type === 'underline') {
    const { thickness, drop } = underlineMetrics(h)
    subtype = 'Underline'
    rect = [x1, bottom - drop, x2, top]
    bbox = [width, h + drop]
    content = [
      'q',
      `${c} RG`,
      `${num(thickness)} w`,
      `0 ${num(drop / 2)} m`,
      `${num(width)} ${num(drop / 2)} l`,
      'S',
      'Q',
    ].join('\n')
  } else if (record.type === 'strikethrough') {
    subtype = 'StrikeOut'
    const t = underlineMetrics(h).thickness
    const s = strikeOffset(h, record.textAscent)
    content = [
      'q',
      `${c} RG`,
      `${num(t)} w`,
      `0 ${num(s)} m`,
      `${num(width)} ${num(s)} l`,
      'S',
      'Q',
    ].join('\n')
  } else {
    opacity = Math.min(record.opacity ?? 1, 0.4)
    content = ['q', '/GS0 gs', `${c} rg`, `0 0 ${num(width)} ${num(h)} re`, 'f', 'Q'].join('\n')
  }
  const dict: Record<string, unknown> = {
    ...commonEntries(record, subtype, rect),
    QuadPoints: [x1, top, x2, top, x1, bottom, x2, bottom],
  }
  if (record.type === 'comment' && record.comment) {
    dict.Contents = textString(record.comment)
    if (record.author) dict.T = textString(record.author)
    dict.Open = false
  }
  // A highlight's fill carries its own opacity; an underline or strike-out
  // is a solid line, as the window draws it (at half opacity a pale colour
  // all but vanished in other readers).
  const solidLine = record.type === 'underline' || record.type === 'strikethrough'
  if (solidLine) dict.CA = 1
  const alpha = opacity === undefined ? (solidLine ? 1 : alphaOf(record)) : undefined
  dict.AP = { N: w.appearance(content, bbox, { opacity, alpha }) }
  return dict
}

function writeLink(w: Writer, record: AnnotationRecord, view: ViewBox) {
  const target = safeLinkUrl(record.linkUrl)
  if (!target) return undefined
  const rect = recordBoxToPdf(view, record.x, record.y, record.width, record.height)
  const width = rect[2] - rect[0]
  const content = [
    'q',
    `${rgb(record.color)} RG`,
    '1 w',
    '0 0.5 m',
    `${num(width)} 0.5 l`,
    'S',
    'Q',
  ]
  return {
    ...commonEntries(record, 'Link', rect),
    CA: 1,
    A: { S: 'URI', URI: textString(target) },
    Border: [0, 0, 0],
    AP: { N: w.appearance(content.join('\n'), [width, rect[3] - rect[1]], {}) },
  }
}

function writeNote(record: AnnotationRecord, view: ViewBox) {
  const [x, top] = recordPointToPdf(view, record.x, record.y)
  const dict: Record<string, unknown> = {
    ...commonEntries(record, 'Text', [x, top - 24, x + 24, top]),
    Name: 'Comment',
  }
  if (record.comment) dict.Contents = textString(record.comment)
  if (record.author) dict.T = textString(record.author)
  dict.Open = false
  return dict
}

function writeShape(w: Writer, record: AnnotationRecord, view: ViewBox) {
  const rect = recordBoxToPdf(view, record.x, record.y, record.width, record.height)
  const wd = rect[2] - rect[0]
  const h = rect[3] - rect[1]
  const sw = record.strokeWidth || 2
  const solid = record.fillStyle === 'solid'
  const c = rgb(record.color)
  const ops = ['q', `${c} RG`, `${num(sw)} w`]
  if (solid) ops.push(`${c} rg`)
  if (record.type === 'rectangle') {
    ops.push(`${num(sw / 2)} ${num(sw / 2)} ${num(wd - sw)} ${num(h - sw)} re`)
  } else {
    const cx = wd / 2
    const cy = h / 2
    const a = (wd - sw) / 2
    const b = (h - sw) / 2
    const k = 0.5522847498
    const pt = (x: number, y: number) => `${num(x)} ${num(y)}`
    ops.push(
      `${pt(cx, cy + b)} m`,
      `${pt(cx + a * k, cy + b)} ${pt(cx + a, cy + b * k)} ${pt(cx + a, cy)} c`,
      `${pt(cx + a, cy - b * k)} ${pt(cx + a * k, cy - b)} ${pt(cx, cy - b)} c`,
      `${pt(cx - a * k, cy - b)} ${pt(cx - a, cy - b * k)} ${pt(cx - a, cy)} c`,
      `${pt(cx - a, cy + b * k)} ${pt(cx - a * k, cy + b)} ${pt(cx, cy + b)} c`,
    )
  }
  ops.push(solid ? 'B' : 'S', 'Q')
  const dict: Record<string, unknown> = {
    ...commonEntries(record, record.type === 'rectangle' ? 'Square' : 'Circle', rect),
    BS: { W: sw, S: 'S' },
  }
  if (solid) dict.IC = colorComponents(record.color)
  dict.AP = { N: w.appearance(ops.join('\n'), [wd, h], { alpha: alphaOf(record) }) }
  return dict
}

function boundsOf(points: Array<[number, number]>): PdfRect {
  const xs = points.map((p) => p[0])
  const ys = points.map((p) => p[1])
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)]
}

const grow = (r: PdfRect, by: number): PdfRect => [r[0] - by, r[1] - by, r[2] + by, r[3] + by]

function writeInk(w: Writer, record: AnnotationRecord, view: ViewBox) {
  const points = record.points ?? []
  if (points.length < 2) return undefined
  const sw = record.strokeWidth || 2
  const page = points.map((p) => recordPointToPdf(view, p.x, p.y))
  const rect = grow(boundsOf(page), sw + 2)
  const local = page.map(([x, y]) => `${num(x - rect[0])} ${num(y - rect[1])}`)
  const ops = [
    'q',
    `${rgb(record.color)} RG`,
    `${num(sw)} w`,
    '1 J',
    '1 j',
    `${local[0]} m`,
    ...local.slice(1).map((p) => `${p} l`),
    'S',
    'Q',
  ]
  return {
    ...commonEntries(record, 'Ink', rect),
    BS: { W: sw, S: 'S' },
    InkList: [page.flat()],
    AP: {
      N: w.appearance(ops.join('\n'), [rect[2] - rect[0], rect[3] - rect[1]], {
        alpha: alphaOf(record),
      }),
    },
  }
}

function writeMeasurement(w: Writer, record: AnnotationRecord, view: ViewBox) {
  const points = record.points ?? []
  if (points.length < 2 || !record.measure) return undefined
  const kind = record.measure.kind
  const sw = record.strokeWidth || 1.5
  const label = normaliseDrawnText(record.content ?? '')
  const size = 9
  const font = w.fontFor({ generic: 'sans-serif' })
  const tw = label ? textWidth(font, label, size) : 0
  const anchor = measureLabelAnchor(points, kind)
  const [ax, ay] = recordPointToPdf(view, anchor.x, anchor.y)
  const page = points.map((p: Point) => recordPointToPdf(view, p.x, p.y))
  const labelBox: Array<[number, number]> = [
    [ax - tw / 2 - 3, ay - 9],
    [ax + tw / 2 + 3, ay + 9],
  ]
  const rect = grow(boundsOf([...page, ...labelBox]), sw + 6)
  const [X0, Y0] = rect
  const local = page.map(([x, y]) => [x - X0, y - Y0] as [number, number])
  const path = [
    `${num(local[0][0])} ${num(local[0][1])} m`,
    ...local.slice(1).map(([x, y]) => `${num(x)} ${num(y)} l`),
  ]
  const c = rgb(record.color)
  const ops = ['q']
  const area = kind === 'area' && points.length > 2
  if (area) ops.push('q', '/GS0 gs', `${c} rg`, ...path, 'h', 'f', 'Q')
  ops.push(`${c} RG`, `${num(sw)} w`, '1 J', '1 j', ...path, kind === 'distance' ? 'S' : 'h S')
  if (kind === 'distance') {
    const [sx, sy] = local[0]
    const [ex, ey] = local[local.length - 1]
    const len = Math.hypot(ex - sx, ey - sy) || 1
    const ux = (ex - sx) / len
    const uy = (ey - sy) / len
    const nx = -4 * uy
    const ny = 4 * ux
    for (const [px, py] of [local[0], local[local.length - 1]])
      ops.push(`${num(px - nx)} ${num(py - ny)} m`, `${num(px + nx)} ${num(py + ny)} l`, 'S')
  }
  const fonts = fontsWithFallback(font)
  if (label) {
    const names = w.fontNames(fonts)
    const lx = ax - X0 - tw / 2
    const ly = ay - Y0 - size * 0.35
    ops.push(
      '1 1 1 rg',
      `${num(lx - 2)} ${num(ly - 2)} ${num(tw + 4)} 13 re`,
      'f',
      'BT',
      `/F1 ${size} Tf`,
      `${c} rg`,
      `${num(lx)} ${num(ly)} Td`,
      showText(names, font, size, label),
      'ET',
    )
    warnUndrawable(record, font, label)
  }
  ops.push('Q')
  const subtype = kind === 'distance' ? 'Line' : kind === 'perimeter' ? 'PolyLine' : 'Polygon'
  const dict: Record<string, unknown> = {
    ...commonEntries(record, subtype, rect),
    IT:
      kind === 'distance'
        ? 'LineDimension'
        : kind === 'perimeter'
          ? 'PolyLineDimension'
          : 'PolygonDimension',
    Contents: textString(record.content ?? ''),
    BS: { W: sw },
  }
  if (kind === 'distance') dict.L = [...page[0], ...page[page.length - 1]]
  else dict.Vertices = page.flat()
  dict.Measure = measureDictionary(record.measure)
  dict.AP = {
    N: w.appearance(ops.join('\n'), [rect[2] - rect[0], rect[3] - rect[1]], {
      fonts,
      opacity: area ? 0.15 * alphaOf(record) : undefined,
      alpha: alphaOf(record),
    }),
  }
  return dict
}

/**
 * The standard measure dictionary of a scale: a rectilinear measure whose X
 * format turns points into the real unit, its distances in that unit and its
 * areas in its square, so that other readers measure with the same scale.
 */
function measureDictionary(m: NonNullable<AnnotationRecord['measure']>): Record<string, unknown> {
  const { scale } = m
  const unit = scale.realUnit
  const format = (u: string, c: number) => ({
    Type: 'NumberFormat',
    U: textString(u),
    C: c,
    D: 100,
  })
  return {
    Type: 'Measure',
    Subtype: 'RL',
    R: textString(`${num(scale.paper)} ${scale.paperUnit} = ${num(scale.real)} ${unit}`),
    X: [format(unit, realUnitsPerPoint(scale))],
    D: [format(unit, 1)],
    A: [format(`sq ${unit}`, 1)],
  }
}

function writeArrow(w: Writer, record: AnnotationRecord, view: ViewBox) {
  const sw = record.strokeWidth || 2
  const S = recordPointToPdf(view, record.x, record.y)
  const T = recordPointToPdf(view, record.x + record.width, record.y + record.height)
  const rect = grow(boundsOf([S, T]), 15)
  const loc = ([x, y]: [number, number]) => `${num(x - rect[0])} ${num(y - rect[1])}`
  const theta = Math.atan2(T[1] - S[1], T[0] - S[0])
  const barb = (angle: number): [number, number] => [
    T[0] - 12 * Math.cos(angle),
    T[1] - 12 * Math.sin(angle),
  ]
  const ops = [
    'q',
    `${rgb(record.color)} RG`,
    `${num(sw)} w`,
    '1 J',
    `${loc(S)} m`,
    `${loc(T)} l`,
    'S',
    `${loc(T)} m`,
    `${loc(barb(theta - Math.PI / 6))} l`,
    'S',
    `${loc(T)} m`,
    `${loc(barb(theta + Math.PI / 6))} l`,
    'S',
    'Q',
  ]
  return {
    ...commonEntries(record, 'Line', rect),
    L: [...S, ...T],
    LE: [PDFName.of('None'), PDFName.of('OpenArrow')],
    BS: { W: sw, S: 'S' },
    AP: {
      N: w.appearance(ops.join('\n'), [rect[2] - rect[0], rect[3] - rect[1]], {
        alpha: alphaOf(record),
      }),
    },
  }
}

async function writePicture(w: Writer, record: AnnotationRecord, view: ViewBox) {
  if (!record.imageData) return undefined
  const image = await w.picture(record.imageData)
  const rect = recordBoxToPdf(view, record.x, record.y, record.width, record.height)
  const wd = rect[2] - rect[0]
  const h = rect[3] - rect[1]
  const ops = ['q', `${num(wd)} 0 0 ${num(h)} 0 0 cm`, '/Img Do', 'Q']
  return {
    ...commonEntries(record, 'Stamp', rect),
    // What a reader's comment list shows and its search finds: a stamp's word.
    Contents: textString(
      record.type === 'signature'
        ? 'Signature'
        : record.type === 'stamp'
          ? record.content?.trim() || record.comment || 'Stamp'
          : record.comment || 'Image',
    ),
    AP: {
      N: w.appearance(ops.join('\n'), [wd, h], {
        images: { Img: image },
        alpha: alphaOf(record),
      }),
    },
  }
}

async function annotationFor(
  w: Writer,
  record: AnnotationRecord,
  view: ViewBox,
  rotation: number,
  page?: PDFPage,
): Promise<Record<string, unknown> | undefined> {
  switch (record.type) {
    case 'text':
      return writeFreeText(w, record, view, rotation, page)
    case 'highlight':
    case 'underline':
    case 'strikethrough':
      return writeTextMarkup(w, record, view)
    case 'comment':
      return record.content ? writeTextMarkup(w, record, view) : writeNote(record, view)
    case 'rectangle':
    case 'circle':
      return writeShape(w, record, view)
    case 'freehand':
      return writeInk(w, record, view)
    case 'measure':
      return writeMeasurement(w, record, view)
    case 'arrow':
      return writeArrow(w, record, view)
    case 'link':
      return writeLink(w, record, view)
    case 'image':
    case 'signature':
    case 'stamp':
      return writePicture(w, record, view)
    default:
      return undefined
  }
}

function skipped(record: AnnotationRecord): boolean {
  // Drawings and measurements take their extent from their points.
  if (record.type === 'freehand' || record.type === 'measure') return false
  if (record.type === 'arrow') return record.width === 0 && record.height === 0
  return record.width <= 0 && record.height <= 0
}

/**
 * Writes one standard annotation per record into the pages' /Annots after
 * removing the earlier ones. `pages` are the page records in output order,
 * `pageIndexes` the index in `doc` of each. A record's annotation takes over
 * the object of its earlier one on the same page, so that replies (/IRT) and
 * popups (/Parent) that point at it stay attached. Answers the ids of the
 * records written. Raises only when the fonts cannot be prepared; one
 * record's failure is logged and the others follow. `known`: the own
 * annotations read already from the bytes `doc` was parsed from, unchanged
 * (see `removeOwnStandardAnnotations`).
 */
export async function writeStandardAnnotations(
  doc: PDFDocument,
  annotations: AnnotationPages,
  pages: readonly PageRecord[],
  pageIndexes: readonly number[],
  known?: OwnAnnotations,
): Promise<Set<string>> {
  const earlier = removeOwnStandardAnnotations(doc, known)
  const drawn = new Set<string>()
  const entries = annotationPageEntries(annotations)
  if (entries.length === 0) return drawn

  const all = entries.flatMap(([, records]) => records)
  const labels = all
    .filter((r) => r.type === 'measure' && r.content)
    .map((r) => ({ text: r.content, choice: { generic: 'sans-serif' as const } }))
  const fontFor = await embedFontsForRuns(doc, [...textRunsOfAnnotations(all), ...labels])
  const fontkit = all.some((r) => r.type === 'text' && r.pageFont) ? await loadFontkit() : undefined
  const writer = new Writer(doc, fontFor, fontkit)
  const docPages = doc.getPages()

  for (const [pageNumber, records] of entries) {
    const position = pages.findIndex((p) => p.pageNumber === pageNumber)
    if (position < 0) continue
    const index = pageIndexes[position]
    if (index === undefined || index < 0 || index >= docPages.length) continue
    const page = docPages[index]
    const view = pageViewBox(page)
    const rotation = pages[position].rotation ?? 0
    let annots: PDFArray | undefined
    for (const record of records) {
      if (skipped(record)) continue
      try {
        const dict = await annotationFor(writer, record, view, rotation, page)
        if (!dict) continue
        const written = writer.context.obj(dict as never) as unknown as PDFDict
        sealAnnotation(written, record.type)
        written.set(PDFName.of('P'), page.ref)
        const before = earlier.get(index)?.get(record.id)
        let ref: PDFRef
        if (before) {
          earlier.get(index)!.delete(record.id)
          if (before.popup && writer.context.lookup(before.popup) instanceof PDFDict)
            written.set(PDFName.of('Popup'), before.popup)
          writer.context.assign(before.ref, written)
          ref = before.ref
        } else ref = writer.context.register(written)
        annots ??= annotsForWriting(page)
        annots.push(ref)
        drawn.add(record.id)
      } catch (err) {
        console.warn(`Could not write standard annotation ${record.id} (${record.type}):`, err)
      }
    }
  }
  return drawn
}

/**
 * The program's own standard annotations in the bytes that stand for records
 * it holds (and draws itself), by page index, as pdf.js names annotations
 * ("12R", or "12R1" for generation 1). `recordIds` lists the record ids of
 * each page index; nothing is read when there are none. An own annotation
 * whose record is gone is left out: a reader paints it from its appearance.
 */
export async function ownAnnotationIdsOf(
  bytes: Uint8Array,
  recordIds: Map<number, string[]>,
): Promise<Map<number, string[]>> {
  const out = new Map<number, string[]>()
  if (![...recordIds.values()].some((ids) => ids.length > 0)) return out
  const own = await ownAnnotationsOfBytes(bytes)
  for (const [index, ids] of recordIds) {
    const named = own.get(index)
    if (!named || ids.length === 0) continue
    const wanted = new Set(ids)
    const found = named.filter((n) => wanted.has(n.id)).map((n) => n.ref)
    if (found.length) out.set(index, found)
  }
  return out
}

/**
 * The own annotations of the bytes, read once per document bytes (see
 * parsedRecords.ts): the opening starts the read early, to compare the
 * records with the file, and the viewer, the page thumbnails and the save ask
 * for the same bytes. A read that fails is tried again.
 */
export function ownAnnotationsOfBytes(bytes: Uint8Array): Promise<OwnAnnotations> {
  return parsedOnce(bytes, OWN_ANNOTATIONS_READ, () => readOwnAnnotationsAside(bytes))
}

/** The own annotations of the bytes when they were read already (or are being read), else nothing. */
export function ownAnnotationsIfRead(bytes: Uint8Array): Promise<OwnAnnotations> | undefined {
  return parsedIfRead<OwnAnnotations>(bytes, OWN_ANNOTATIONS_READ)
}

const OWN_ANNOTATIONS_READ = 'own annotations'

/**
 * A one-page document holding only the records' standard annotations, on a
 * blank page of the view box `view` ([x0, y0, x1, y1], as pdf.js gives a
 * page's `view`): the records as a reader draws them, to be laid over a
 * picture of their page.
 */
export async function recordsOnlyPage(
  view: readonly number[],
  page: PageRecord,
  records: readonly AnnotationRecord[],
): Promise<Uint8Array> {
  const doc = await createPdf({ updateMetadata: false })
  const [x0, y0, x1, y1] = view
  const blank = doc.addPage([Math.max(1, x1 - x0), Math.max(1, y1 - y0)])
  blank.setMediaBox(x0, y0, Math.max(1, x1 - x0), Math.max(1, y1 - y0))
  await writeStandardAnnotations(doc, new Map([[page.pageNumber, [...records]]]), [page], [0])
  return doc.save({ useObjectStreams: false })
}
