/**
 * Editing the printed text of a page: the old words are covered by a locked
 * rectangle in the page's own background colour and an editable text box
 * with the same words, in the old ink colour and the nearest standard font,
 * is laid over them. When the document is written, the characters under
 * the cover are taken out of the page's content (`document/coveredText`);
 * what cannot be taken out is told when the edit is made.
 *
 * One per viewer (its state is the viewer's): the text-editing tool, the
 * text menu's "Edit" and "Edit Whole Paragraph", and `replaceTextRun` for
 * find and replace. Boxes are in page units of the page's unrotated frame
 * (the frame of annotation records) unless said otherwise; a selection comes
 * in the frame of the page as shown and is carried over.
 */
import { computed, ref, watch } from 'vue'
import { pdfjsLib, type PDFDocumentProxy } from '../../pdfjs'
import type { AnnotationRecord, DocumentRecord, PageRecord } from '../../document/records'
import type { UndoStep } from '../../store/types'
import { DEFAULT_FONT_FACE, resolveFontFace, type FontFace } from '../../document/fontFaces'
import {
  TEXT_BOX_PADDING,
  fontMeasure,
  measureTextFit,
  keptLineSpacing,
  lineSpacingOf,
  textBoxHeight,
  wrapWords,
} from '../../document/textLayout'
import {
  displayBoxToPage,
  displayedSize,
  pageBoxToDisplay,
  pageToDisplay,
  frameOfViewport,
  type Box,
  type PageFrame,
} from '../../viewer/pageFrame'
import type { PageViewport, TextItem } from '../../viewer/viewCache'
import type { TextSelection } from '../../viewer/text/selection'
import {
  joinTextRuns,
  pageGlyphMeasure,
  readGlyphWidths,
  runTurn,
  shownPageRuns,
  uprightRect,
  type GlyphWidths,
  type PageTextRun,
} from '../text/pageText'
import { EDGE, matchRects } from '../redaction/redactionTargets'
import { glyphsTouched, isCoveringRectangle, selectedText } from '../../viewer/text/textGeometry'
import { detectParagraphs, type TextParagraph } from './layout'
import { withGlyphLetters } from './glyphNames'
import { cutUnderCovers } from './coveredRuns'
import {
  addPageFont,
  glyphsHold,
  hasPageFont,
  pageFontScope,
  pageFontText,
  type PageFontGlyph,
} from '../../viewer/annotations/pageFontFaces'
import { normaliseDrawnText } from '../../document/fonts'
import { dominantColors, type AreaColors } from './colors'
import { coverProblem } from '../../document/coveredText'
import { documentBytes } from '../../document/arriving'

/** A page's text runs as read for a paragraph, and its fonts' widths when known. */
interface ReadItems {
  items: TextItem[]
  widths?: GlyphWidths
}

const SAMPLE_MAX_SCALE = 3
const SAMPLE_MAX_PIXELS = 1600
const SAMPLE_MARGIN = 1
const SMALLEST_TEXT_SIZE = 8
const UNKNOWN_PAGE = { width: 612, height: 792 }
/** Room a measured line gets beyond its width, so that another measure's rounding keeps it on one line. */
const WIDTH_SLACK = 1.02

/** One run of page text to set again (find and replace). */
export interface TextRunReplacement {
  /** The page as the user sees it (1-based). */
  pageNumber: number
  /** The page's index in the bytes; finds the page when given. */
  originalPageIndex?: number
  /** Page units of the unrotated page, origin top-left (the frame of annotation records). */
  rect: Box
  /** The run's baseline (y of the same frame, or with `turn` of the page turned by it); else read from the rectangle. */
  baseline?: number
  /** The page rotation the run reads upright on, when not 0: its text box is set turned so. */
  turn?: 90 | 180 | 270
  /** The text box of an earlier replacement that shows the run: its text is changed instead. */
  annotationId?: string
  text: string
  fontSize: number
  fontName: string
}

/** A replacement: the box (what the cover hides) in the unrotated frame of page `pageNum`. */
export interface ReplacementRequest extends Box {
  pageNum: number
  text: string
  fontSize: number
  fontName: string
  /** The page's own font to draw the text in (its /BaseFont), with the measure of its advances. */
  pageFont?: { name: string; widthOf: WidthOf }
  /** The page rotation the text box reads upright on (0 when not given). */
  turn?: number
  /** Baseline to baseline, in page units (a paragraph's own); else the usual line advance. */
  leading?: number
}

/**
 * Where a text box holding `text` goes so that its first line starts at
 * (`left`, `baseline`) where the old text did, wide and tall enough for every
 * line of it (each measured with `widthOf`) and its descenders. `lines` is
 * the number of lines it wraps to when it is wrapped (a paragraph), else its
 * lines are its own; `spacing` its line spacing in sizes.
 */
export function textBoxOver(
  left: number,
  baseline: number,
  size: number,
  text: string,
  widthOf: WidthOf,
  least: { width: number; lines?: number; spacing?: number },
): Box {
  const own = text.split('\n')
  const lines = least.lines ?? own.length
  const widest = least.lines === undefined ? Math.max(0, ...own.map(widthOf)) * WIDTH_SLACK : 0
  return {
    x: left - TEXT_BOX_PADDING,
    y: baseline - TEXT_BOX_PADDING - size,
    width: Math.max(least.width, widest) + 2 * TEXT_BOX_PADDING,
    height: textBoxHeight(lines, size, least.spacing),
  }
}

export interface ParagraphFit {
  annotationId: string
  maxWidth: number
  leading: number
  maxHeight: number
  fontSize: number
  fontFamily: string
  bold: boolean
  italic: boolean
}

export interface ParagraphStore {
  addAnnotations(id: string, annotations: AnnotationRecord[]): boolean
  updateAnnotation(id: string, annotation: AnnotationRecord): boolean
  deleteAnnotations(id: string, annotationIds: string[]): boolean
  getDocumentHistory(id: string): { undoStack: UndoStep[] }
  pushHistory(id: string, step: UndoStep): void
  setTool(tool: string): void
}

export interface ParagraphHost {
  store: ParagraphStore
  document(): DocumentRecord
  /** The viewer's pdf.js document of the shown bytes, or null. */
  pdfDocument(): Promise<PDFDocumentProxy | null>
  textItems(originalPageIndex: number): TextItem[] | undefined
  viewport(originalPageIndex: number): PageViewport | undefined
  select(annotationId: string | null): void
  selectedId(): string | null
  /** Changes when the document's bytes change. */
  contentKey(): unknown
}

export type WidthOf = (text: string) => number

/** A measure of texts in a CSS font, by its own advances; without a 2D context, half an em a character. */
export function measureTextWidth(
  family: string,
  size: number,
  bold: boolean,
  italic: boolean,
): WidthOf {
  return fontMeasure(family, size, bold, italic)
}

/** The measure of texts in a text box's own font. */
function widthOfBox(box: AnnotationRecord): WidthOf {
  return measureTextWidth(
    box.fontFamily || 'Helvetica',
    box.fontSize,
    box.fontWeight === 'bold',
    box.fontStyle === 'italic',
  )
}

/** The font key a run names, or one of the page's keys with the same "_f<digits>" end. */
export function resolveFontKey(name: string, keys: Iterable<string>): string {
  const list = [...keys]
  if (!name || list.includes(name)) return name
  const end = /_f\d+$/.exec(name)?.[0]
  return (end && list.find((k) => k.endsWith(end))) || ''
}

function unionBox(a: Box, b: Box): Box {
  const x = Math.min(a.x, b.x)
  const y = Math.min(a.y, b.y)
  return {
    x,
    y,
    width: Math.max(a.x + a.width, b.x + b.width) - x,
    height: Math.max(a.y + a.height, b.y + b.height) - y,
  }
}

/** The paragraph box of `p` (PDF units) in the unrotated frame of `frame`. */
export function paragraphBox(p: TextParagraph, frame: PageFrame): Box {
  const s = p.fontSize
  const top = p.top + 0.9 * s
  return {
    x: p.left - frame.offsetX,
    y: frame.height + frame.offsetY - top,
    width: p.right - p.left,
    height: top - (p.bottom - 0.3 * s),
  }
}

/**
 * The paragraph under the centre of `box` (unrotated frame): the one with
 * a line whose letters hold it, else the one whose hit area does; null when
 * there is no such paragraph or more than one.
 */
export function paragraphAt(
  paragraphs: readonly TextParagraph[],
  box: Box,
  frame: PageFrame,
): TextParagraph | null {
  const X = box.x + box.width / 2 + frame.offsetX
  const Y = frame.height + frame.offsetY - (box.y + box.height / 2)
  // Paragraphs one line apart overlap in their hit areas; a line tells them apart.
  const onLine = paragraphs.filter((p) =>
    p.lines.some(
      (l) =>
        X >= l.left &&
        X <= l.right &&
        Y >= l.baseline - 0.3 * l.fontSize &&
        Y <= l.baseline + 0.9 * l.fontSize,
    ),
  )
  if (onLine.length === 1) return onLine[0]
  const hits = paragraphs.filter(
    (p) =>
      X >= p.left - 0.6 * p.fontSize &&
      X <= p.right + 0.6 * p.fontSize &&
      Y >= p.bottom - p.fontSize &&
      Y <= p.top + p.fontSize,
  )
  return hits.length === 1 ? hits[0] : null
}

/** Lines over the room a replaced paragraph had, for the text box's content. */
export function linesOverFit(fit: ParagraphFit, content: string, widthOf: WidthOf): number {
  return measureTextFit(
    { text: content, maxWidth: fit.maxWidth, leading: fit.leading, maxHeight: fit.maxHeight },
    widthOf,
  ).linesOver
}

export function useParagraphEditing(host: ParagraphHost) {
  const paragraphFit = ref<ParagraphFit | null>(null)
  /** What could not be done, for the user (a catalogue key). */
  const markProblem = ref<string | null>(null)
  const fontMaps = new Map<number, Map<string, FontFace>>()
  /** What is being typed into the replaced paragraph's box, over the content it started from. */
  const typing = ref<{ id: string; over: string; text: string } | null>(null)
  /** The text boxes this viewer set over page text. */
  const madeHere = new Set<string>()
  /** Those of them that hold a line (Edit, Find and Replace), not a paragraph. */
  const lineBoxes = new Set<string>()

  watch(
    () => [host.contentKey(), host.document().zoom],
    () => {
      fontMaps.clear()
      paragraphFit.value = null
    },
  )
  watch(
    () => host.selectedId(),
    (id) => {
      if (paragraphFit.value && id !== paragraphFit.value.annotationId) paragraphFit.value = null
    },
  )

  function recordOf(pageNum: number): PageRecord | undefined {
    return host.document().pages.find((p) => p.pageNumber === pageNum)
  }

  function pageInfo(pageNum: number) {
    const record = recordOf(pageNum)
    const index = record?.originalPageIndex ?? pageNum - 1
    const rotation = (((record?.rotation ?? 0) % 360) + 360) % 360
    const vp = host.viewport(index)
    const frame: PageFrame = vp
      ? frameOfViewport(vp, rotation, host.document().zoom)
      : { ...UNKNOWN_PAGE, offsetX: 0, offsetY: 0 }
    return { record, index, rotation, frame, known: !!vp }
  }

  /** The page's font keys matched to standard fonts; filled once, shared while it fills. */
  function pageFontMap(index: number): Promise<Map<string, FontFace>> {
    const known = fontMaps.get(index)
    if (known) return fillings.get(index) ?? Promise.resolve(known)
    const map = new Map<string, FontFace>()
    fontMaps.set(index, map)
    const filling = (async () => {
      try {
        const pdf = await host.pdfDocument()
        if (!pdf) return map
        const page = await pdf.getPage(index + 1)
        const content = await page.getTextContent()
        for (const [key, style] of Object.entries(content.styles)) {
          let font: { name?: string; bold?: boolean; italic?: boolean } | undefined
          try {
            if (page.commonObjs.has(key)) font = page.commonObjs.get(key)
          } catch {
            font = undefined
          }
          map.set(key, resolveFontFace(font?.name, style.fontFamily, font?.bold, font?.italic))
        }
      } catch {
        // What was read is kept.
      } finally {
        fillings.delete(index)
      }
      return map
    })()
    fillings.set(index, filling)
    return filling
  }
  const fillings = new Map<number, Promise<Map<string, FontFace>>>()

  /** The background and ink of an area of the unrotated page, or null. */
  async function sampleAreaColors(index: number, box: Box): Promise<AreaColors | null> {
    try {
      const pdf = await host.pdfDocument()
      if (!pdf || box.width <= 0 || box.height <= 0) return null
      const x0 = Math.max(0, box.x - SAMPLE_MARGIN)
      const y0 = Math.max(0, box.y - SAMPLE_MARGIN)
      const w = box.width + 2 * SAMPLE_MARGIN
      const h = box.height + 2 * SAMPLE_MARGIN
      const scale = Math.min(SAMPLE_MAX_SCALE, SAMPLE_MAX_PIXELS / Math.max(w, h))
      if (!(scale > 0)) return null
      const page = await pdf.getPage(index + 1)
      const canvas = document.createElement('canvas')
      canvas.width = Math.max(1, Math.round(w * scale))
      canvas.height = Math.max(1, Math.round(h * scale))
      const ctx = canvas.getContext('2d', { willReadFrequently: true })
      if (!ctx) return null
      ctx.fillStyle = '#ffffff'
      ctx.fillRect(0, 0, canvas.width, canvas.height)
      const viewport = page.getViewport({
        scale,
        rotation: 0,
        offsetX: -x0 * scale,
        offsetY: -y0 * scale,
      })
      await page.render({
        canvas,
        canvasContext: ctx,
        viewport,
        annotationMode: (await pdfjsLib()).AnnotationMode.DISABLE,
      }).promise
      const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height)
      canvas.width = canvas.height = 0
      return dominantColors(pixels.data, pixels.width, pixels.height)
    } catch {
      return null
    }
  }

  /**
   * Adds the cover and the text box for `request` as one undo step; the text
   * box, or null when the store refused. `place` gives the text box its own
   * box once its font is known (else it takes the cover's).
   */
  async function replaceWithEditableText(
    request: ReplacementRequest,
    place?: (textBox: AnnotationRecord, widthOf: WidthOf) => Box,
    absorbed: string[] = [],
  ): Promise<AnnotationRecord | null> {
    const { index } = pageInfo(request.pageNum)
    const box: Box = { x: request.x, y: request.y, width: request.width, height: request.height }
    const [colors, fonts] = await Promise.all([
      sampleAreaColors(index, box),
      request.fontName ? pageFontMap(index) : Promise.resolve(null),
    ])
    const face = (request.fontName && fonts?.get(request.fontName)) || DEFAULT_FONT_FACE
    const now = new Date()
    const base = {
      pageNumber: request.pageNum,
      ...box,
      opacity: 1,
      strokeWidth: 0,
      createdAt: now,
      updatedAt: now,
    }
    const cover: AnnotationRecord = {
      ...base,
      id: crypto.randomUUID(),
      type: 'rectangle',
      color: colors?.background || '#FFFFFF',
      fillStyle: 'solid',
      locked: true,
      content: '',
      fontSize: 0,
      fontFamily: '',
    }
    const textBox: AnnotationRecord = {
      ...base,
      id: crypto.randomUUID(),
      type: 'text',
      color: colors?.foreground || '#000000',
      content: request.text,
      fontSize: Math.max(SMALLEST_TEXT_SIZE, Math.round(request.fontSize)),
      fontFamily: face.family,
      turn: request.turn ?? 0,
      ...(face.bold ? { fontWeight: 'bold' as const } : {}),
      ...(face.italic ? { fontStyle: 'italic' as const } : {}),
    }
    if (request.pageFont) textBox.pageFont = request.pageFont.name
    if (request.leading && request.leading > 0) {
      // Kept as a multiple of the size, so that it follows a change of size.
      const spacing = keptLineSpacing(request.leading / textBox.fontSize)
      if (spacing !== undefined) textBox.lineSpacing = spacing
    }
    if (place) {
      const standard = widthOfBox(textBox)
      const own = request.pageFont?.widthOf
      Object.assign(textBox, place(textBox, own ? (t) => Math.max(standard(t), own(t)) : standard))
    }
    const id = host.document().id
    if (!host.store.addAnnotations(id, [cover, textBox])) return null
    madeHere.add(textBox.id)
    // Earlier text boxes whose words the new one holds go with the same step.
    if (absorbed.length && host.store.deleteAnnotations(id, absorbed)) {
      const [added, removed] = host.store.getDocumentHistory(id).undoStack.splice(-2)
      host.store.pushHistory(id, {
        type: 'annotation',
        ...(added.label ? { label: added.label } : {}),
        undo: () => {
          removed.undo()
          return added.undo()
        },
        redo: () => {
          added.redo()
          return removed.redo()
        },
      })
    }
    return textBox
  }

  /** A selection on the page as shown, as a box of the unrotated page; clamped to the page. */
  function selectionBox(selection: TextSelection, clamp: boolean) {
    const info = pageInfo(selection.pageNum)
    const shown = displayedSize(info.frame, info.rotation)
    let box: Box = {
      x: selection.x,
      y: selection.y,
      width: selection.width,
      height: selection.height,
    }
    if (clamp) {
      const x = Math.max(0, box.x)
      const y = Math.max(0, box.y)
      box = {
        x,
        y,
        width: Math.min(box.width, shown.width - x),
        height: Math.min(box.height, shown.height - y),
      }
    }
    return { info, box: displayBoxToPage(box, info.rotation, info.frame) }
  }

  function finish(textBox: AnnotationRecord | null): void {
    if (textBox) host.select(textBox.id)
    host.store.setTool('select')
  }

  /** Says so when saving cannot take out all the old words under a new cover. */
  async function tellWhatStays(pageNum: number, cover: Box): Promise<void> {
    const doc = host.document()
    const problem = await coverProblem(
      () => documentBytes(doc),
      [
        {
          pageIndex: pageInfo(pageNum).index,
          rects: [[cover.x, cover.y, cover.width, cover.height]],
        },
      ],
    )
    if (problem && !markProblem.value) markProblem.value = problem
  }

  /**
   * Where the selected characters lie, from the glyphs' own positions (the
   * page fonts' widths), spaces at either end left out: the cover over them
   * and where their first line starts (`left` and `baseline` in the frame of
   * the page turned by `turn`, where the text reads upright). Null when the
   * selection names no runs of the page's text layer set along the page's
   * sides, or runs of two turns.
   */
  async function selectedGlyphs(selection: TextSelection): Promise<{
    cover: Box
    left: number
    baseline: number
    size: number
    turn: 0 | 90 | 180 | 270
    text: string
  } | null> {
    const { index, frame } = pageInfo(selection.pageNum)
    const items = host.textItems(index)
    if (!selection.parts?.length || !items) return null
    const runs: PageTextRun[] = items.map((item) => ({ ...item, hasEOL: false }))
    const { runOf, charOf } = joinTextRuns(runs)
    const offsets: number[] = []
    let k = 0
    for (const run of runs) {
      offsets.push(k)
      k += run.str.length
    }
    const view = [
      frame.offsetX,
      frame.offsetY,
      frame.offsetX + frame.width,
      frame.offsetY + frame.height,
    ]
    const pdf = await host.pdfDocument()
    const page = pdf ? await pdf.getPage(index + 1).catch(() => null) : null
    const widths = page ? await readGlyphWidths(page).catch(() => undefined) : undefined
    // A drag along a line takes every glyph it touches, placed by the page
    // fonts' own widths (the text layer's spans only approximate them).
    const drag = selection.drag
    const touched = drag
      ? glyphsTouched(items, frame, drag.lineY, drag.a, drag.b, pageGlyphMeasure(widths))
      : []
    const parts = touched.length > 0 ? touched : selection.parts
    const text = touched.length > 0 ? selectedText(items, frame, touched).trim() : selection.text
    let cover: Box | null = null
    let first: { left: number; baseline: number; size: number } | null = null
    let turn: 0 | 90 | 180 | 270 | null = null
    for (const part of parts) {
      const run = runs[part.index]
      if (!run) return null
      const own = runTurn(run)
      if (own === null || (turn !== null && own !== turn)) return null
      turn = own
      const piece = run.str.slice(part.from, part.to)
      const from = part.from + (piece.length - piece.trimStart().length)
      const to = part.to - (piece.length - piece.trimEnd().length)
      if (to <= from) continue
      const start = offsets[part.index]
      const [rect] = matchRects(runs, runOf, charOf, start + from, start + to, view, widths)
      if (!rect) continue
      const h = run.height || Math.hypot(run.transform[2], run.transform[3])
      // Where the text reads upright: the run's start and the piece's box.
      const origin = pageToDisplay(
        { x: run.transform[4] - frame.offsetX, y: frame.height + frame.offsetY - run.transform[5] },
        own,
        frame,
      )
      const upright = pageBoxToDisplay(rect, own, frame)
      const runLeft = origin.x
      const left = Math.max(runLeft, upright.x + (upright.x > runLeft ? EDGE * h : 0))
      const baseline = origin.y
      if (
        !first ||
        baseline < first.baseline - 0.5 * h ||
        (Math.abs(baseline - first.baseline) <= 0.5 * h && left < first.left)
      )
        first = { left, baseline, size: h }
      cover = cover ? unionBox(cover, rect) : rect
    }
    return cover && first
      ? { cover, ...first, turn: turn ?? 0, text: text || selection.text }
      : null
  }

  /** Replaces a text selection by a text box ("Edit", and the text-editing tool). */
  async function editSelection(selection: TextSelection): Promise<AnnotationRecord | null> {
    const glyphs = await selectedGlyphs(selection).catch(() => null)
    const box = glyphs?.cover ?? selectionBox(selection, true).box
    const textBox = await replaceWithEditableText(
      {
        pageNum: selection.pageNum,
        ...box,
        text: glyphs?.text ?? selection.text,
        fontSize: glyphs?.size ?? selection.fontSize,
        fontName: selection.fontName,
        ...(glyphs?.turn ? { turn: glyphs.turn } : {}),
      },
      glyphs
        ? (tb, widthOf) =>
            displayBoxToPage(
              textBoxOver(glyphs.left, glyphs.baseline, tb.fontSize, tb.content, widthOf, {
                width: 0,
              }),
              glyphs.turn,
              pageInfo(selection.pageNum).frame,
            )
        : undefined,
    )
    if (textBox) lineBoxes.add(textBox.id)
    finish(textBox)
    if (textBox) void tellWhatStays(selection.pageNum, box)
    return textBox
  }

  /**
   * The page's text items as the page shows them: those under the program's
   * covers left out, its text boxes read as items of their own.
   */
  function shownItems(
    index: number,
    frame: PageFrame,
    read?: ReadItems,
  ): Array<TextItem & { annotationId?: string }> {
    const annotations = host
      .document()
      .pages.find((p) => p.originalPageIndex === index)?.annotations
    let items = read?.items ?? host.textItems(index) ?? []
    if (!annotations?.length) return items
    // Words set again earlier leave their runs where they were covered.
    items = cutUnderCovers(
      items,
      frame,
      annotations.filter(isCoveringRectangle),
      read?.widths ? pageGlyphMeasure(read.widths) : undefined,
    )
    const view = [
      frame.offsetX,
      frame.offsetY,
      frame.offsetX + frame.width,
      frame.offsetY + frame.height,
    ]
    const runs = items.map((item) => {
      const run: PageTextRun = { ...item, hasEOL: false }
      return { ...run, rect: uprightRect(run, view) }
    })
    return shownPageRuns({ pageIndex: index, runs, view }, annotations).runs.map((r) => ({
      str: r.str,
      transform: r.transform,
      width: r.width,
      height: r.height,
      fontName: r.fontName ?? '',
      ...(r.annotationId ? { annotationId: r.annotationId } : {}),
    }))
  }

  /** The paragraph under a box of the unrotated page, and the program's text boxes in it; or null. */
  function paragraphAround(index: number, box: Box, rotation = 0, read?: ReadItems) {
    const vp = host.viewport(index)
    if (!vp) return null
    const frame = frameOfViewport(vp, rotation, host.document().zoom)
    const items = shownItems(index, frame, read)
    if (!items.length) return null
    const paragraph = paragraphAt(detectParagraphs(items), box, frame)
    if (!paragraph) return null
    const s = paragraph.fontSize
    const boxes = items.filter(
      (i) =>
        i.annotationId &&
        i.transform[5] >= paragraph.bottom - 0.35 * s &&
        i.transform[5] <= paragraph.top + 0.35 * s &&
        i.transform[4] >= paragraph.left - s &&
        i.transform[4] <= paragraph.right,
    )
    return { paragraph, boxes: boxes.map((i) => i.annotationId!) }
  }

  /** The paragraph under a box of the unrotated page, or null. */
  function findParagraphAt(index: number, box: Box, rotation = 0): TextParagraph | null {
    return paragraphAround(index, box, rotation)?.paragraph ?? null
  }

  /**
   * The page's text runs with the letters of glyphs the text layer could
   * not read (ligatures of fonts that name their glyphs by code) put in (the
   * runs as they are when the page's drawing does not tell), and the page
   * fonts' widths that place their characters.
   */
  async function readTextItems(index: number): Promise<ReadItems | undefined> {
    const items = host.textItems(index)
    if (!items?.length) return undefined
    try {
      const pdf = await host.pdfDocument()
      if (!pdf) return { items }
      const page = await pdf.getPage(index + 1)
      const [read, widths] = await Promise.all([
        withGlyphLetters(page, items),
        readGlyphWidths(page).catch(() => undefined),
      ])
      return { items: read, widths }
    } catch {
      return { items }
    }
  }

  /** Replaces the paragraph around a selection by one text box as wide as it. */
  async function editWholeParagraph(selection: TextSelection): Promise<AnnotationRecord | null> {
    const { info, box } = selectionBox(selection, false)
    const read = await readTextItems(info.index)
    const found = paragraphAround(info.index, box, info.rotation, read)
    if (!found) {
      markProblem.value = 'viewer.noParagraphHere'
      return null
    }
    const { paragraph, boxes } = found
    const area = paragraphBox(paragraph, info.frame)
    const width = paragraph.right - paragraph.left
    // The text box starts where the paragraph's first line did, wraps at the
    // paragraph's width and is as tall as the lines its text wraps to.
    const textBox = await replaceWithEditableText(
      {
        pageNum: selection.pageNum,
        ...area,
        text: paragraph.text,
        fontSize: paragraph.fontSize,
        fontName: paragraph.fontName,
        ...(paragraph.lines.length > 1 ? { leading: paragraph.leading } : {}),
      },
      (tb, widthOf) =>
        textBoxOver(
          area.x,
          info.frame.height + info.frame.offsetY - paragraph.top,
          tb.fontSize,
          tb.content,
          widthOf,
          {
            width,
            spacing: lineSpacingOf(tb),
            lines: Math.max(
              paragraph.lines.length,
              wrapWords(tb.content, Math.max(width, 1), widthOf).length,
            ),
          },
        ),
      boxes,
    )
    if (textBox)
      paragraphFit.value = {
        annotationId: textBox.id,
        maxWidth: paragraph.right - paragraph.left,
        leading: paragraph.leading,
        maxHeight: (paragraph.lines.length - 1) * paragraph.leading,
        fontSize: paragraph.fontSize,
        fontFamily: textBox.fontFamily,
        bold: textBox.fontWeight === 'bold',
        italic: textBox.fontStyle === 'italic',
      }
    finish(textBox)
    if (textBox) void tellWhatStays(selection.pageNum, area)
    return textBox
  }

  /**
   * Makes the viewer's face of a page font (the font of key `fontKey`, or
   * the one named `name`) on page `index`: its program as pdf.js read it
   * and the glyphs the page shows in it. Null when pdf.js has no program.
   */
  async function pageFontFace(
    index: number,
    which: { key: string } | { name: string },
  ): Promise<{ name: string; scope: string; glyphs: Map<string, PageFontGlyph> } | null> {
    const pdf = await host.pdfDocument()
    if (!pdf) return null
    const page = await pdf.getPage(index + 1)
    const { OPS } = await pdfjsLib()
    const ops = await page.getOperatorList()
    type LoadedFont = {
      name?: string
      data?: Uint8Array
      type?: string
      subtype?: string
      composite?: boolean
      missingFile?: boolean
    }
    const fontOf = (key: string): LoadedFont | undefined => {
      try {
        return page.commonObjs.has(key) ? (page.commonObjs.get(key) as LoadedFont) : undefined
      } catch {
        return undefined
      }
    }
    let fontKey = 'key' in which ? which.key : ''
    if (!fontKey) {
      const keys = new Set<string>()
      for (let i = 0; i < ops.fnArray.length; i++)
        if (ops.fnArray[i] === OPS.setFont) keys.add(String(ops.argsArray[i]?.[0] ?? ''))
      fontKey = [...keys].find((k) => 'name' in which && fontOf(k)?.name === which.name) ?? ''
    }
    const font = fontKey ? fontOf(fontKey) : undefined
    // The kinds the saved file writes in again: embedded TrueType, and CID
    // fonts of TrueType or OpenType programs; others fall back there too.
    const usable =
      !!font &&
      !font.missingFile &&
      (font.composite
        ? font.type === 'CIDFontType2' ||
          (font.type === 'CIDFontType0' && font.subtype === 'OpenType')
        : font.type === 'TrueType')
    if (!usable || !font.name || !(font.data instanceof Uint8Array)) return null
    const glyphs = new Map<string, PageFontGlyph>()
    let current = ''
    for (let i = 0; i < ops.fnArray.length; i++) {
      const fn = ops.fnArray[i]
      if (fn === OPS.setFont) current = String(ops.argsArray[i]?.[0] ?? '')
      else if (fn === OPS.showText && current === fontKey)
        for (const g of (ops.argsArray[i]?.[0] ?? []) as unknown[]) {
          const glyph = g as Partial<PageFontGlyph> & { isInFont?: boolean; isSpace?: boolean }
          // A space draws nothing: one without an outline is kept all the same.
          if (
            typeof glyph === 'object' &&
            (glyph.isInFont !== false || glyph.isSpace || glyph.unicode === ' ') &&
            typeof glyph.unicode === 'string' &&
            [...glyph.unicode].length === 1 &&
            typeof glyph.fontChar === 'string' &&
            !glyphs.has(glyph.unicode)
          )
            glyphs.set(glyph.unicode, {
              unicode: glyph.unicode,
              fontChar: glyph.fontChar,
              width: Number(glyph.width) || 0,
            })
        }
    }
    const scope = pageFontScope(host.document().id, index)
    if (!(await addPageFont(scope, font.name, font.data, [...glyphs.values()]))) return null
    return { name: font.name, scope, glyphs }
  }

  /**
   * The page font of key `fontKey` on page `index` to draw `text` in, at
   * `size`: its name and measure, once its face is made for the viewer; null
   * when the page shows no glyph of it for some character of `text` (a
   * subset font holds only the characters the page uses) or pdf.js has no
   * program of it.
   */
  async function ownPageFont(
    index: number,
    fontKey: string,
    text: string,
    size: number,
  ): Promise<{ name: string; widthOf: WidthOf } | null> {
    try {
      const face = await pageFontFace(index, { key: fontKey })
      const drawn = normaliseDrawnText(text)
      if (!face || !glyphsHold(face.glyphs, drawn)) return null
      const own = pageFontText(face.scope, face.name, drawn)
      if (!own) return null
      return { name: face.name, widthOf: (t) => own.widthOf(t, size) }
    } catch {
      return null
    }
  }

  // Text boxes that name a page font (an opened file's, an undone step's)
  // get its face too.
  watch(
    () =>
      host
        .document()
        .pages.flatMap((p) =>
          p.annotations
            .filter((a) => a.type === 'text' && a.pageFont)
            .map((a) => `${p.originalPageIndex}\u0000${a.pageFont}`),
        )
        .join('\n'),
    (wanted) => {
      const id = host.document().id
      for (const entry of new Set(wanted.split('\n').filter(Boolean))) {
        const [index, name] = entry.split('\u0000')
        if (hasPageFont(pageFontScope(id, Number(index)), name)) continue
        void pageFontFace(Number(index), { name }).catch(() => null)
      }
    },
    { immediate: true },
  )

  /** Sets one run of page text again (find and replace); resolves when both marks are added. */
  async function replaceTextRun(run: TextRunReplacement): Promise<void> {
    const pages = host.document().pages
    const page: PageRecord | undefined =
      run.originalPageIndex !== undefined
        ? pages.find((p) => p.originalPageIndex === run.originalPageIndex)
        : pages[run.pageNumber - 1]
    if (!page) return
    const shown = run.annotationId && page.annotations.find((a) => a.id === run.annotationId)
    if (shown) {
      // An earlier replacement's box: its text changes, its box grows to hold it.
      const next: AnnotationRecord = { ...shown, content: run.text, updatedAt: new Date() }
      delete next.richContent
      const widthOf = widthOfBox(next)
      const size = next.fontSize
      if (!run.text.includes('\n') && Math.abs(next.height) < textBoxHeight(2, size)) {
        // A line set again stays one line.
        next.width = Math.max(next.width, widthOf(run.text) * WIDTH_SLACK + 2 * TEXT_BOX_PADDING)
      } else {
        const inner = Math.max(Math.abs(next.width) - 2 * TEXT_BOX_PADDING, 1)
        const lines = wrapWords(run.text, inner, widthOf).length
        next.height = Math.max(next.height, textBoxHeight(lines, size, lineSpacingOf(next)))
      }
      host.store.updateAnnotation(host.document().id, next)
      return
    }
    let fontName = ''
    if (run.fontName) {
      const fonts = await pageFontMap(page.originalPageIndex)
      fontName = resolveFontKey(run.fontName, fonts.keys())
    }
    const pageFont = fontName
      ? await ownPageFont(
          page.originalPageIndex,
          fontName,
          run.text,
          Math.max(SMALLEST_TEXT_SIZE, Math.round(run.fontSize)),
        )
      : null
    // Measured on the page turned so that the run reads upright; the
    // rectangle reaches 0.95 of its height above the baseline and 0.25 below.
    const turn = run.turn ?? 0
    const { frame } = pageInfo(page.pageNumber)
    const upright = pageBoxToDisplay(run.rect, turn, frame)
    const baseline = run.baseline ?? upright.y + (upright.height * 0.95) / 1.2
    const made = await replaceWithEditableText(
      {
        pageNum: page.pageNumber,
        ...run.rect,
        text: run.text,
        fontSize: run.fontSize,
        fontName,
        ...(pageFont ? { pageFont } : {}),
        ...(turn ? { turn } : {}),
      },
      (tb, widthOf) =>
        displayBoxToPage(
          withinPage(
            textBoxOver(upright.x, baseline, tb.fontSize, tb.content, widthOf, {
              width: upright.width,
            }),
            displayedSize(frame, turn).width,
            tb,
            widthOf,
          ),
          turn,
          frame,
        ),
    )
    if (made) lineBoxes.add(made.id)
  }

  /**
   * A line's box cut at the page's right edge (`right`, in the frame the
   * line reads upright in): its text then wraps there, and the box is as
   * tall as the lines it wraps to.
   */
  function withinPage(box: Box, right: number, tb: AnnotationRecord, widthOf: WidthOf): Box {
    const room = right - box.x
    if (box.width <= room || room <= 2 * TEXT_BOX_PADDING) return box
    const lines = wrapWords(tb.content, room - 2 * TEXT_BOX_PADDING, widthOf).length
    const height = textBoxHeight(lines, tb.fontSize, lineSpacingOf(tb))
    return { ...box, width: room, height: Math.max(box.height, height) }
  }

  /**
   * A text box, as typed: at least as tall as the lines its text now wraps
   * to (at its largest size), so that nothing typed is cut, in the window or
   * in other readers (for a box set over page text, the fit warning says when
   * it runs past the paragraph). Other records come back as they are.
   */
  function fitTyped(typed: AnnotationRecord): AnnotationRecord {
    if (typed.type !== 'text') return typed
    const text = typed.richContent?.length
      ? typed.richContent.map((r) => r.text).join('')
      : (typed.content ?? '')
    const size = madeHere.has(typed.id)
      ? typed.fontSize
      : Math.max(typed.fontSize, ...(typed.richContent ?? []).map((r) => r.fontSize ?? 0))
    // A line set upright grows along itself as it is typed, up to the page's edge.
    if (lineBoxes.has(typed.id) && !text.includes('\n') && !((typed.turn ?? 0) % 360)) {
      const need = widthOfBox(typed)(text) * WIDTH_SLACK + 2 * TEXT_BOX_PADDING
      const room = pageInfo(typed.pageNumber).frame.width - Math.min(typed.x, typed.x + typed.width)
      const width = Math.min(need, room)
      if (width > Math.abs(typed.width)) {
        const grown = { ...typed, width }
        // Past the edge it wraps there, as tall as its lines.
        const lines = wrapWords(
          text,
          Math.max(width - 2 * TEXT_BOX_PADDING, 1),
          widthOfBox(typed),
        ).length
        if (lines > 1)
          grown.height = Math.max(
            Math.abs(typed.height),
            textBoxHeight(lines, typed.fontSize, lineSpacingOf(typed)),
          )
        return grown
      }
      return typed
    }
    const inner = Math.max(Math.abs(typed.width) - 2 * TEXT_BOX_PADDING, 1)
    const lines = wrapWords(text, inner, widthOfBox({ ...typed, fontSize: size })).length
    const height = textBoxHeight(lines, size, lineSpacingOf(typed))
    return height > Math.abs(typed.height) ? { ...typed, height } : typed
  }

  /** The text box editor of `annotationId` now holds `text` (not yet in the store). */
  function noteTyping(annotationId: string, text: string, annotations: AnnotationRecord[]): void {
    const box = annotations.find((a) => a.id === annotationId)
    if (paragraphFit.value?.annotationId === annotationId && box)
      typing.value = { id: annotationId, over: box.content ?? '', text }
  }

  /** Lines the replaced paragraph's text box needs beyond the paragraph's own, as it is typed. */
  function linesOver(annotations: () => AnnotationRecord[]) {
    return computed(() => {
      const fit = paragraphFit.value
      if (!fit) return 0
      const box = annotations().find((a) => a.id === fit.annotationId)
      if (!box) return 0
      const content = box.content ?? ''
      const t = typing.value
      // Typing counts until the store's content moves on (committed, undone).
      const text = t && t.id === box.id && t.over === content ? t.text : content
      const widthOf = measureTextWidth(fit.fontFamily, fit.fontSize, fit.bold, fit.italic)
      return linesOverFit(fit, text, widthOf)
    })
  }

  return {
    paragraphFit,
    markProblem,
    pageFontMap,
    sampleAreaColors,
    replaceWithEditableText,
    editSelection,
    editWholeParagraph,
    findParagraphAt,
    replaceTextRun,
    linesOver,
    noteTyping,
    fitTyped,
  }
}
