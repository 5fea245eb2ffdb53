/**
 * Styled text of text boxes: runs to the editor's content and back. The
 * editor's content is built as DOM nodes (styles set property by property,
 * text as text nodes); HTML read back is parsed inertly (`DOMParser`, never
 * into the live document), so no script, handler, style sheet or picture of
 * it ever runs or loads. Only runs of text and their colour, size, family and
 * emphasis come out.
 */
import type { RichTextRun } from '../../document/records'

const STRIP = /[;:{}()"'<>\\]/g

export function safeColor(value: string | undefined, fallback = '#000000'): string {
  const v = (value ?? '').replace(STRIP, '')
  if (/^#[0-9a-fA-F]{3,8}$/.test(v) || /^rgba?[\d,.\s]*$/.test(v) || /^[a-zA-Z]+$/.test(v)) return v
  return fallback
}

export function safeFamily(value: string | undefined, fallback = 'Arial'): string {
  const v = (value ?? '').replace(STRIP, '')
  return /^[\p{L}\p{N}\s-]+$/u.test(v) ? v : fallback
}

/**
 * A CSS colour as the editor reports it ("rgb(r, g, b)" or "rgba(r, g, b, a)")
 * as a stored colour: "#rrggbb", with the opacity as a fourth pair
 * ("#rrggbbaa") when it is below 1; anything else unchanged.
 */
export function rgbToHex(text: string): string {
  const m = /^rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)$/.exec(text.trim())
  if (!m) return text
  const pair = (n: number) =>
    Math.round(Math.min(255, Math.max(0, n)))
      .toString(16)
      .padStart(2, '0')
  const alpha = m[4] === undefined ? 1 : Number(m[4])
  const hex =
    '#' +
    m
      .slice(1, 4)
      .map((n) => pair(Number(n)))
      .join('')
  return Number.isFinite(alpha) && alpha < 1 ? hex + pair(alpha * 255) : hex
}

export interface Base {
  color: string
  size: number
  family: string
  bold?: boolean
  italic?: boolean
}

/** The editor's content for runs: one span per run, line feeds as line breaks. */
export function richTextNodes(
  runs: RichTextRun[],
  base: Base,
  zoom: number,
  doc: Document = document,
): Node[] {
  return runs.map((run) => {
    const span = doc.createElement('span')
    span.style.color = safeColor(run.color ?? base.color)
    const size = Math.min(999, Math.max(1, run.fontSize ?? base.size))
    span.style.fontSize = `${size * zoom}px`
    span.style.fontFamily = safeFamily(run.fontFamily ?? base.family)
    if (run.bold !== undefined) span.style.fontWeight = run.bold ? 'bold' : 'normal'
    if (run.italic !== undefined) span.style.fontStyle = run.italic ? 'italic' : 'normal'
    if (run.underline) span.style.textDecoration = 'underline'
    run.text.split('\n').forEach((part, i) => {
      if (i > 0) span.appendChild(doc.createElement('br'))
      if (part) span.appendChild(doc.createTextNode(part))
    })
    return span
  })
}

interface Style {
  size: number
  color: string
  family: string
  bold: boolean
  italic: boolean
  underline: boolean
}

function firstFamily(text: string): string {
  return text.split(',')[0].replace(/["']/g, '').trim()
}

function applyElement(el: HTMLElement, s: Style): Style {
  const next = { ...s }
  const st = el.style
  if (st?.fontSize) {
    const n = parseFloat(st.fontSize)
    if (Number.isFinite(n)) next.size = n
  }
  if (st?.color) next.color = rgbToHex(st.color) || s.color
  const tag = el.tagName
  if (tag === 'FONT') {
    const c = el.getAttribute('color')
    if (c) next.color = c
    const face = el.getAttribute('face')
    if (face) next.family = firstFamily(face)
  }
  if (st?.fontFamily) next.family = firstFamily(st.fontFamily)
  if (tag === 'B' || tag === 'STRONG') next.bold = true
  if (tag === 'I' || tag === 'EM') next.italic = true
  if (tag === 'U') next.underline = true
  const weight = st?.fontWeight
  if (weight === 'bold' || Number(weight) >= 600) next.bold = true
  else if (weight === 'normal' || (weight && Number(weight) < 600)) next.bold = false
  if (st?.fontStyle === 'italic') next.italic = true
  else if (st?.fontStyle === 'normal') next.italic = false
  if (st?.textDecoration?.includes('underline') || st?.textDecorationLine?.includes('underline'))
    next.underline = true
  return next
}

/** Runs from the editor's HTML (or any HTML), parsed inertly. */
export function htmlToRichText(html: string, zoom: number, base: Base): RichTextRun[] {
  const parsed = new DOMParser().parseFromString(`<div id="root">${html}</div>`, 'text/html')
  const root = parsed.getElementById('root')
  if (!root) return []
  return nodesToRuns(root, zoom, base)
}

/** Runs from a detached element's content. */
export function nodesToRuns(root: Element, zoom: number, base: Base): RichTextRun[] {
  const z = zoom > 0 ? zoom : 1
  const start: Style = {
    size: base.size * z,
    color: base.color,
    family: base.family,
    bold: !!base.bold,
    italic: !!base.italic,
    underline: false,
  }
  const runs: RichTextRun[] = []
  const lineBreak = () => {
    const last = runs[runs.length - 1]
    if (last) last.text += '\n'
    else runs.push({ text: '\n' })
  }
  const walk = (node: Node, style: Style) => {
    for (const child of [...node.childNodes]) {
      if (child.nodeType === 3) {
        const text = child.textContent ?? ''
        if (!text) continue
        const run: RichTextRun = {
          text,
          color: safeColor(style.color, base.color),
          fontSize: Math.round(style.size / z) || base.size,
          fontFamily: safeFamily(style.family, base.family),
        }
        if (style.bold !== !!base.bold) run.bold = style.bold
        if (style.italic !== !!base.italic) run.italic = style.italic
        if (style.underline) run.underline = true
        runs.push(run)
      } else if (child.nodeType === 1) {
        const el = child as HTMLElement
        const tag = el.tagName
        if (tag === 'SCRIPT' || tag === 'STYLE' || tag === 'TEMPLATE' || tag === 'IMG') continue
        if (tag === 'BR') {
          lineBreak()
          continue
        }
        if (tag === 'DIV' || tag === 'P') {
          const last = runs[runs.length - 1]
          if (last && !last.text.endsWith('\n')) last.text += '\n'
        }
        walk(el, applyElement(el, style))
      }
    }
  }
  walk(root, start)
  const same = (a: RichTextRun, b: RichTextRun) =>
    a.color === b.color &&
    a.fontSize === b.fontSize &&
    a.fontFamily === b.fontFamily &&
    a.bold === b.bold &&
    a.italic === b.italic &&
    a.underline === b.underline
  const merged: RichTextRun[] = []
  for (const r of runs) {
    const last = merged[merged.length - 1]
    if (last && same(last, r)) last.text += r.text
    else merged.push({ ...r })
  }
  return merged
}

export function plainText(runs: RichTextRun[]): string {
  return runs
    .map((r) => r.text)
    .join('')
    .trim()
}

/**
 * Wraps what `range` holds in one span of `px` pixels (the size inside it
 * cleared from every span, so the new size holds throughout) and returns a
 * range over the span's content; null when the range is empty.
 */
export function wrapRangeInSize(range: Range, px: number): Range | null {
  if (range.collapsed) return null
  const doc = range.startContainer.ownerDocument ?? document
  const fragment = range.extractContents()
  for (const el of fragment.querySelectorAll<HTMLElement>('span')) el.style.fontSize = ''
  const span = doc.createElement('span')
  span.style.fontSize = `${px}px`
  span.appendChild(fragment)
  range.insertNode(span)
  const out = doc.createRange()
  out.selectNodeContents(span)
  return out
}

export const EDITOR_SELECTOR = '.text-annotation-editor'

/**
 * The last selection made inside a text box editor. Choosing a font or a size
 * in the toolbar takes the focus (and with it the selection) away from the
 * editor; the toolbar puts the kept range back before it applies the change.
 */
export class KeptSelection {
  private range: Range | null = null
  private editor: Element | null = null

  constructor(private doc: Document = document) {}

  /** Notes the document's selection when it lies inside an editor. */
  readonly note = (): void => {
    const sel = this.doc.getSelection()
    if (!sel || sel.rangeCount === 0) return
    const range = sel.getRangeAt(0)
    const node = range.commonAncestorContainer
    const el = node.nodeType === 1 ? (node as Element) : node.parentElement
    const editor = el?.closest(EDITOR_SELECTOR)
    if (!editor) return
    this.range = range.cloneRange()
    this.editor = editor
  }

  /** Focuses `editor` and selects the range kept in it; null when none is kept there. */
  restore(editor: HTMLElement): Range | null {
    const r = this.range
    if (!r || this.editor !== editor || !editor.isConnected) return null
    if (!editor.contains(r.startContainer) || !editor.contains(r.endContainer)) return null
    editor.focus()
    const sel = this.doc.getSelection()
    sel?.removeAllRanges()
    sel?.addRange(r)
    return r
  }

  /** Selects and keeps `range` (the result of a change). */
  keep(range: Range): void {
    const sel = this.doc.getSelection()
    sel?.removeAllRanges()
    sel?.addRange(range)
    this.note()
  }

  forget(): void {
    this.range = null
    this.editor = null
  }
}

/**
 * Applies a family or a size chosen elsewhere to the kept selection of
 * `editor`: the family through the editing command "fontName", the size by
 * wrapping (`px` pixels at the current zoom). The result stays selected and
 * kept. False when no selection is kept in that editor.
 */
export function applyToKeptSelection(
  kept: KeptSelection,
  editor: HTMLElement,
  change: { family?: string; px?: number },
): boolean {
  const range = kept.restore(editor)
  if (!range) return false
  const doc = editor.ownerDocument
  if (change.family) {
    doc.execCommand('styleWithCSS', false, 'false')
    doc.execCommand('fontName', false, safeFamily(change.family))
    const sel = doc.getSelection()
    if (sel && sel.rangeCount > 0) kept.keep(sel.getRangeAt(0).cloneRange())
  }
  if (change.px) {
    const current = doc.getSelection()
    const r = current && current.rangeCount > 0 ? current.getRangeAt(0) : range
    const wrapped = editor.contains(r.commonAncestorContainer)
      ? wrapRangeInSize(r, change.px)
      : null
    if (wrapped) kept.keep(wrapped)
  }
  return true
}
