/**
 * The hand-over of a text selection to the comment, link and text-mark
 * tools, and the opening of existing comments. A selection counts when it is
 * not collapsed and starts in a text-layer span of a numbered page (for a
 * link: starts or ends in one). Its rectangles are measured on the page as
 * shown and stored in the page's unrotated frame.
 */
import type { AnnotationRecord, AnnotationType } from '../../document/records'
import type { TextLine } from '../../viewer/text/textGeometry'
import { spanOf, textOfSelection, type TextMenu } from '../../viewer/text/selection'
import {
  displayBoxToPage,
  displayToPage,
  pageBoxToScreen,
  roundToQuarterTurn,
  screenPointToDisplay,
  unrotatedSize,
  type PagePlacement,
  type PageSize,
  type ScreenRect,
} from '../../viewer/pageFrame'
import { openNoteEditor, type NoteSlot } from '../notes/noteEditorState'
import type { PendingLinkSlot } from '../links/pendingLink'
import { boundsOf, linkRows, selectionBox } from './selectionGeometry'
import { selectionMarks, TEXT_MARK_TOOLS } from './markup'

/** How a page is shown: its rotation and its unrotated size in page units. */
export interface ShownPage {
  rotation: number
  size: PageSize
}

/** What the hand-over needs of the viewer. */
export interface HandOverContext {
  docId(): string
  zoom(): number
  /** The shown page of a page number, or null while it has no size yet. */
  shownPage(pageNumber: number): ShownPage | null
  setTool(tool: string): void
  /** The viewer's note editor and its link waiting for an address. */
  note: NoteSlot
  link: PendingLinkSlot
  /** The window's size, for placing the note editor. */
  view?(): { width: number; height: number }
  /** What text marks from a selection need of the document. */
  marks?: MarkTarget
}

/** The document side of text marks made from a selection. */
export interface MarkTarget {
  /** The page's text lines in the unrotated frame. */
  lines(pageNumber: number): readonly TextLine[]
  records(pageNumber: number): readonly AnnotationRecord[]
  settings(): { color: string; opacity: number }
  /** Adds the records as one undo step; false when the store refuses. */
  add(records: AnnotationRecord[]): boolean
}

interface SelectedOnPage {
  pageNumber: number
  wrapper: HTMLElement
  text: string
  rects: ScreenRect[]
}

function wrapperOf(el: Element | null): { wrapper: HTMLElement; pageNumber: number } | null {
  const wrapper = el?.closest('.pdf-page-wrapper') as HTMLElement | null
  const pageNumber = Number(wrapper?.dataset.page)
  if (!wrapper || !Number.isInteger(pageNumber) || pageNumber < 1) return null
  return { wrapper, pageNumber }
}

/** The selection on its page, or null when it does not count. */
function selectedOnPage(selection: Selection | null, startOrEnd: boolean): SelectedOnPage | null {
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null
  const range = selection.getRangeAt(0)
  const span = spanOf(range.startContainer) ?? (startOrEnd ? spanOf(range.endContainer) : null)
  const page = wrapperOf(span)
  if (!page) return null
  const rects = [...range.getClientRects()].map((r) => ({
    left: r.left,
    top: r.top,
    width: r.width,
    height: r.height,
  }))
  return { ...page, text: textOfSelection(selection), rects }
}

function placement(ctx: HandOverContext, page: SelectedOnPage): PagePlacement | null {
  const shown = ctx.shownPage(page.pageNumber)
  if (!shown) return null
  const origin = page.wrapper.getBoundingClientRect()
  return {
    origin: { left: origin.left, top: origin.top },
    zoom: ctx.zoom(),
    rotation: shown.rotation,
    size: shown.size,
  }
}

/**
 * The comment tool over a selection: the note editor opens for a comment on
 * the selected text (its text as selected), right of the selection's first
 * rectangle; the selection is cleared and the tool becomes "select". False
 * when there is no selection to comment on.
 */
export function commentOnSelection(
  ctx: HandOverContext,
  selection = document.getSelection(),
): boolean {
  const found = selectedOnPage(selection, false)
  if (!found || found.text.trim() === '') return false
  const place = placement(ctx, found)
  const box = place && selectionBox(found.rects, place)
  if (!box) return false
  const first = found.rects.find((r) => r.width > 0 && r.height > 0)!
  openNoteEditor(
    ctx.note,
    {
      docId: ctx.docId(),
      pageNumber: found.pageNumber,
      target: { kind: 'selection', selection: { ...box, text: found.text } },
    },
    { x: first.left + first.width + 10, y: first.top },
    ctx.view?.(),
  )
  selection?.removeAllRanges()
  ctx.setTool('select')
  return true
}

/**
 * The text menu's "Comment": a comment on the menu's selection (its box is
 * in the page as shown, relative to the page), the editor at the menu's
 * place. The tool does not change; the caller closes the menu.
 */
export function commentFromMenu(ctx: HandOverContext, menu: TextMenu): boolean {
  const s = menu.selection
  const shown = ctx.shownPage(s.pageNum)
  if (!shown || s.text === '') return false
  const box = displayBoxToPage(
    { x: s.x, y: s.y, width: s.width, height: s.height },
    shown.rotation,
    shown.size,
  )
  openNoteEditor(
    ctx.note,
    {
      docId: ctx.docId(),
      pageNumber: s.pageNum,
      target: { kind: 'selection', selection: { ...box, text: s.text } },
    },
    { x: menu.x, y: menu.y },
    ctx.view?.(),
  )
  document.getSelection()?.removeAllRanges()
  return true
}

/**
 * The comment tool without a selection: a sticky note anchored where the
 * pointer is (in the unrotated frame); the tool becomes "select".
 */
export function openNoteAt(ctx: HandOverContext, event: MouseEvent): boolean {
  const page = wrapperOf(event.target instanceof Element ? event.target : null)
  const shown = page && ctx.shownPage(page.pageNumber)
  if (!page || !shown) return false
  const r = page.wrapper.getBoundingClientRect()
  const shownPoint = screenPointToDisplay(event, r, ctx.zoom())
  openNoteEditor(
    ctx.note,
    {
      docId: ctx.docId(),
      pageNumber: page.pageNumber,
      target: { kind: 'anchor', anchor: displayToPage(shownPoint, shown.rotation, shown.size) },
    },
    { x: event.clientX + 10, y: event.clientY },
    ctx.view?.(),
  )
  ctx.setTool('select')
  return true
}

/**
 * Opens an existing comment or sticky note in the note editor, beside `at`
 * (the window rectangle of its box or mark).
 */
export function openComment(
  openNote: NoteSlot,
  docId: string,
  record: AnnotationRecord,
  at: { right: number; top: number },
  view?: { width: number; height: number },
): void {
  if (record.type !== 'comment') return
  openNoteEditor(
    openNote,
    {
      docId,
      pageNumber: record.pageNumber,
      target: { kind: 'existing', annotationId: record.id },
      text: record.comment ?? '',
    },
    { x: at.right + 10, y: at.top },
    view,
  )
}

/**
 * A link from the selection: its rectangles grouped into rows, the address
 * entry opened for them. False when nothing counts (no selection on a page,
 * or no row wider than 2).
 */
export function linkFromSelection(
  ctx: HandOverContext,
  selection = document.getSelection(),
): boolean {
  const found = selectedOnPage(selection, true)
  if (!found) return false
  const place = placement(ctx, found)
  const rows = place ? linkRows(found.rects, place) : []
  const target = boundsOf(rows)
  if (!place || !target) return false
  ctx.link.value = {
    docId: ctx.docId(),
    pageNumber: found.pageNumber,
    rows,
    target,
    marks: rows.map((r) => pageBoxToScreen(r, place)),
  }
  selection?.removeAllRanges()
  return true
}

/**
 * A text-mark tool chosen over a selection: the selection's rows become marks
 * of `type` (rows wider than 5, what a mark of the type already covers
 * skipped), added as one undo step, and the selection is cleared. False, the
 * selection kept, when it gives no row (or the store refuses the marks).
 */
export function markupFromSelection(
  ctx: HandOverContext,
  type: AnnotationType,
  selection = document.getSelection(),
): boolean {
  const target = ctx.marks
  const found = target ? selectedOnPage(selection, false) : null
  const place = found && placement(ctx, found)
  if (!target || !found || !place) return false
  const { rows, records } = selectionMarks(found.rects, {
    type,
    pageNumber: found.pageNumber,
    place,
    lines: target.lines(found.pageNumber),
    existing: target.records(found.pageNumber),
    ...target.settings(),
  })
  if (rows.length === 0) return false
  if (records.length > 0 && !target.add(records)) return false
  selection?.removeAllRanges()
  return true
}

/** A mouse release in a page's text layer, handed to the current tool. */
export function releaseInTextLayer(ctx: HandOverContext, tool: string, event: MouseEvent): void {
  if (tool !== 'comment' || event.button !== 0) return
  if (!commentOnSelection(ctx)) openNoteAt(ctx, event)
}

/** The current tool changed while text may be selected. */
export function toolChanged(ctx: HandOverContext, tool: string, previous: string): void {
  if (tool === 'comment') commentOnSelection(ctx)
  else if (tool === 'link' && previous === 'select') linkFromSelection(ctx)
  else if (TEXT_MARK_TOOLS.includes(tool)) markupFromSelection(ctx, tool as AnnotationType)
}

/** The shown page of a page record, from its rendered size in pixels. */
export function shownPageOf(
  rotation: number,
  rendered: { width: number; height: number } | undefined,
  zoom: number,
): ShownPage | null {
  if (!rendered) return null
  const z = zoom > 0 ? zoom : 1
  const shown = { width: rendered.width / z, height: rendered.height / z }
  return { rotation: roundToQuarterTurn(rotation), size: unrotatedSize(shown, rotation) }
}
