/**
 * The selection in the text layers: which layer holds which runs (so a DOM
 * selection can be read back as the page's text, line by line), the last
 * selection made on a page, the text context menu's state and copying to the
 * clipboard list and the system clipboard.
 */
import { ref } from 'vue'
import { clip, selectedText, type RunPart } from './textGeometry'
import type { PageFrame } from '../pageFrame'
import type { TextItem } from '../viewCache'
import { isTypingTarget } from '../../components/typingTarget'

export interface LayerText {
  items: TextItem[]
  frame: PageFrame
}

/** Each text layer's frame element → the runs its spans stand for. */
const layers = new WeakMap<Element, LayerText>()

export function registerLayer(frame: Element, text: LayerText): void {
  layers.set(frame, text)
}

export function unregisterLayer(frame: Element): void {
  layers.delete(frame)
}

export interface TextSelection {
  pageNum: number
  text: string
  x: number
  y: number
  width: number
  height: number
  fontSize: number
  fontName: string
  /** The characters selected, by run of the page's text layer (when it lies in one layer). */
  parts?: RunPart[]
  /** The drag along one line that made the selection (unrotated page units), when one did. */
  drag?: GlyphDrag
}

/** A drag along a line of text: the line's top and the two x the pointer went between. */
export interface GlyphDrag {
  lineY: number
  a: number
  b: number
}

/** The last selection a drag made, and the range it set, to know it again. */
let lastDrag: { drag: GlyphDrag; range: [Node, number, Node, number] } | null = null

/** Notes that a drag set the document's selection to what it touches. */
export function noteGlyphDrag(drag: GlyphDrag | null): void {
  const range = drag ? document.getSelection()?.getRangeAt(0) : null
  lastDrag =
    drag && range
      ? {
          drag,
          range: [range.startContainer, range.startOffset, range.endContainer, range.endOffset],
        }
      : null
}

function dragOf(range: Range): GlyphDrag | undefined {
  const r = lastDrag?.range
  return r &&
    r[0] === range.startContainer &&
    r[1] === range.startOffset &&
    r[2] === range.endContainer &&
    r[3] === range.endOffset
    ? lastDrag!.drag
    : undefined
}

function elementOf(node: Node | null): Element | null {
  if (!node) return null
  return node.nodeType === 1 ? (node as Element) : node.parentElement
}

/** The text-layer span a node lies in, if any. */
export function spanOf(node: Node | null): HTMLElement | null {
  return (elementOf(node)?.closest('.text-layer-item') as HTMLElement | null) ?? null
}

/** The runs a range covers, by layer, in document order. */
function partsOfRange(range: Range): Array<{ layer: LayerText; parts: RunPart[] }> {
  const root = range.commonAncestorContainer
  const scope = elementOf(root)
  if (!scope) return []
  const startSpan = spanOf(range.startContainer)
  const endSpan = spanOf(range.endContainer)
  const spans: HTMLElement[] =
    startSpan && startSpan === endSpan
      ? [startSpan]
      : [...(scope.querySelectorAll('.text-layer-item') as NodeListOf<HTMLElement>)].filter((s) =>
          range.intersectsNode(s),
        )
  const out: Array<{ layer: LayerText; parts: RunPart[] }> = []
  let current: { frame: Element; entry: { layer: LayerText; parts: RunPart[] } } | null = null
  for (const span of spans) {
    const frame = span.parentElement
    const layer = frame ? layers.get(frame) : undefined
    const index = Number(span.dataset.textIndex)
    if (!frame || !layer || !layer.items[index]) continue
    const length = layer.items[index].str.length
    const from = span === startSpan && range.startContainer !== span ? range.startOffset : 0
    const to = span === endSpan && range.endContainer !== span ? range.endOffset : length
    if (!current || current.frame !== frame) {
      current = { frame, entry: { layer, parts: [] } }
      out.push(current.entry)
    }
    current.entry.parts.push({ index, from: Math.min(from, length), to: Math.min(to, length) })
  }
  return out
}

/**
 * The text of a selection: from the text layers, line by line as the page
 * shows it; elsewhere, what the browser gives.
 */
export function textOfSelection(selection: Selection | null): string {
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return ''
  const range = selection.getRangeAt(0)
  const pages = partsOfRange(range)
  if (pages.length === 0) return selection.toString()
  return pages.map((p) => selectedText(p.layer.items, p.layer.frame, p.parts)).join('\n')
}

/** The selection as a record of its page, when it starts in a text layer of a numbered page. */
export function describeSelection(selection: Selection | null, zoom: number): TextSelection | null {
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null
  const text = textOfSelection(selection).trim()
  if (text === '') return null
  const range = selection.getRangeAt(0)
  const span = spanOf(range.startContainer)
  const wrapper = span?.closest('.pdf-page-wrapper') as HTMLElement | null
  const pageNum = Number(wrapper?.dataset.page)
  if (!span || !wrapper || !Number.isInteger(pageNum) || pageNum < 1) return null
  const base = wrapper.getBoundingClientRect()
  let left = Infinity
  let top = Infinity
  let right = -Infinity
  let bottom = -Infinity
  for (const r of range.getClientRects()) {
    left = Math.min(left, r.left)
    top = Math.min(top, r.top)
    right = Math.max(right, r.right)
    bottom = Math.max(bottom, r.bottom)
  }
  if (!Number.isFinite(left)) {
    const r = range.getBoundingClientRect()
    ;({ left, top, right, bottom } = r)
  }
  const z = zoom > 0 ? zoom : 1
  const size = parseFloat(getComputedStyle(span).fontSize)
  const frame = span.parentElement
  const layer = frame ? layers.get(frame) : undefined
  const pages = partsOfRange(range)
  const parts = pages.length === 1 && pages[0].layer === layer ? pages[0].parts : undefined
  const drag = parts ? dragOf(range) : undefined
  return {
    pageNum,
    text,
    x: (left - base.left) / z,
    y: (top - base.top) / z,
    width: (right - left) / z,
    height: (bottom - top) / z,
    fontSize: size > 0 ? size / z : 14,
    fontName: layer?.items[Number(span.dataset.textIndex)]?.fontName ?? '',
    ...(parts ? { parts } : {}),
    ...(drag ? { drag } : {}),
  }
}

export interface ClipboardSink {
  addToClipboard(item: { type: 'text'; content: string; preview: string }): void
}

/**
 * Copies a text: into the clipboard list, and to the system clipboard (called
 * inside the user's gesture; a failure is only logged).
 */
export function copyText(store: ClipboardSink, text: string): void {
  store.addToClipboard({ type: 'text', content: text, preview: clip(text, 100) })
  try {
    const pending = navigator.clipboard?.writeText(text)
    if (!pending) throw new Error('The system clipboard is not available')
    pending.catch((err: unknown) => console.error('Failed to copy to system clipboard:', err))
  } catch (err) {
    console.error('Failed to copy to system clipboard:', err)
  }
}

/** The text context menu: at the pointer, holding one selection. */
export interface TextMenu {
  x: number
  y: number
  selection: TextSelection
}

export function useTextSelection(store: ClipboardSink, zoom: () => number) {
  const lastTextSelection = ref<TextSelection | null>(null)
  const textContextMenu = ref<TextMenu | null>(null)

  function onSelectionChange(): void {
    const found = describeSelection(document.getSelection(), zoom())
    if (found) lastTextSelection.value = found
  }

  /** Ctrl+C outside fields: the selection's text, trimmed, when there is one. */
  function copySelectedText(event?: KeyboardEvent): boolean {
    if (event && isTypingTarget(event.target)) return false
    const text = textOfSelection(document.getSelection()).trim()
    if (text === '') return false
    copyText(store, text)
    return true
  }

  /** The browser's own copy of a text-layer selection carries the page's lines. */
  function onCopy(event: ClipboardEvent): void {
    if (isTypingTarget(event.target)) return
    const selection = document.getSelection()
    if (!selection || selection.rangeCount === 0) return
    if (!spanOf(selection.getRangeAt(0).startContainer)) return
    const text = textOfSelection(selection).trim()
    if (text === '' || !event.clipboardData) return
    event.clipboardData.setData('text/plain', text)
    event.preventDefault()
  }

  function openMenu(event: MouseEvent): void {
    const current = describeSelection(document.getSelection(), zoom())
    const selection = current ?? lastTextSelection.value
    if (!selection) return
    textContextMenu.value = { x: event.clientX, y: event.clientY, selection }
  }

  function closeMenu(): void {
    textContextMenu.value = null
    lastTextSelection.value = null
  }

  function copyFromMenu(): void {
    const menu = textContextMenu.value
    if (!menu) return
    copyText(store, menu.selection.text)
    document.getSelection()?.removeAllRanges()
    closeMenu()
  }

  function attach(): void {
    document.addEventListener('selectionchange', onSelectionChange)
    document.addEventListener('copy', onCopy)
  }

  function detach(): void {
    document.removeEventListener('selectionchange', onSelectionChange)
    document.removeEventListener('copy', onCopy)
  }

  return {
    lastTextSelection,
    textContextMenu,
    copySelectedText,
    openMenu,
    closeMenu,
    copyFromMenu,
    attach,
    detach,
  }
}
