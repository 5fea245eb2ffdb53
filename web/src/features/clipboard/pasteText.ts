/**
 * Text from the clipboard list placed on a page as a new text box: its size
 * estimated from the text's length and the font size, its top a quarter of
 * the way down the part of the page that is in view, kept on the page.
 */
import type { AnnotationRecord } from '../../document/records'

export interface PasteView {
  /** The scrolling area's offset and visible height, in pixels; null when unknown. */
  scrollTop: number | null
  clientHeight: number | null
  /** The current page's rendered height in pixels; null when unknown. */
  pageHeight: number | null
  /** Where the current page starts in the scrolling area's content, in pixels (0 when unknown). */
  pageTop?: number | null
  zoom: number
}

export function pastedTextBox(
  text: string,
  fontSize: number,
  view: PasteView,
): { x: number; y: number; width: number; height: number } {
  const S = fontSize
  const x = 50
  let y = 50
  if (
    view.scrollTop !== null &&
    view.clientHeight !== null &&
    view.pageHeight !== null &&
    view.zoom > 0
  ) {
    const upper = view.pageHeight / view.zoom - 100
    const pageTop = view.pageTop ?? 0
    const shownTop = Math.max(0, view.scrollTop - pageTop)
    const shownBottom = Math.min(view.pageHeight, view.scrollTop + view.clientHeight - pageTop)
    const target = shownTop + Math.max(0, shownBottom - shownTop) / 4
    y = upper < 50 ? 50 : Math.min(upper, Math.max(50, target / view.zoom))
  }
  const chars = [...text].length
  const width = Math.min(400, Math.max(150, 8 * chars))
  const perLine = Math.max(1, Math.floor((width - 8) / (0.55 * S)))
  const lines = Math.ceil(chars / perLine)
  const height = Math.max(lines * 1.3 * S + 12, S + 16)
  return { x, y, width, height }
}

export function pastedTextRecord(
  text: string,
  pageNumber: number,
  settings: { fontSize: number; fontFamily: string },
  view: PasteView,
  newId: () => string = () => crypto.randomUUID(),
): AnnotationRecord {
  const now = new Date()
  return {
    id: newId(),
    type: 'text',
    pageNumber,
    ...pastedTextBox(text, settings.fontSize, view),
    color: '#000000',
    opacity: 1,
    content: text,
    fontSize: settings.fontSize,
    fontFamily: settings.fontFamily,
    strokeWidth: 2,
    createdAt: now,
    updatedAt: now,
  }
}

/** What "Paste from Clipboard" pastes: the newest item's text, if it has one. */
export function newestPastableText(items: Array<{ type: string; content: string }>): string | null {
  const item = items[0]
  if (!item) return null
  if (item.type === 'text' || (item.type === 'annotation' && item.content))
    return item.content || null
  return null
}
