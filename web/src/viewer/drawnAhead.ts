/**
 * Page 1 drawn ahead: while a document's checks (encryption, security scan)
 * are under way and its record is being finished, page 1 is drawn off screen
 * as soon as pdf.js has parsed the bytes, at the zoom and pixel ratio the
 * viewer will show it at. The viewer takes the picture for its first render
 * when it was drawn for the same state (`takeDrawnAhead`); otherwise it draws
 * the page itself. Nothing is shown before the checks pass: an opening held
 * behind a prompt or given up leaves its picture unclaimed, and an unclaimed
 * picture gives its pixels back after `UNCLAIMED_MS`.
 *
 * Drawing runs no document script (pdf.js's scripting is never enabled); a
 * document that carries the program's own annotation records is not drawn
 * ahead (the picture would have to leave out their annotations, which only
 * the record reading finds).
 */
import type { PDFDocumentProxy } from '../pdfjs'
import { noteDiagnostic } from '../document/diagnostics'
import { inputWidgetIds } from './forms/useFormFields'
import { releasePicture, renderPagePicture, type CanvasFactory, type PagePicture } from './render'

/** How long a picture drawn ahead waits for the viewer before its pixels are given back. */
export const UNCLAIMED_MS = 20_000

/** The state a picture is drawn for; the viewer takes it only for the same. */
export interface AheadState {
  zoom: number
  rotation: number
  pixelRatio: number
  /** The annotation ids left out of the picture, in pdf.js's order. */
  hidden: string[]
}

interface Ahead {
  index: number
  state: Promise<AheadState | null>
  picture: Promise<PagePicture | null>
  timer: ReturnType<typeof setTimeout> | null
}

const ahead = new WeakMap<PDFDocumentProxy, Ahead>()

function pixelRatio(): number {
  return typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1
}

/**
 * Starts drawing page 1 of `doc` at `zoom` (the viewer's opening zoom), with
 * the page's own rotation, leaving out the form widgets shown as inputs. The
 * drawing is the first thing asked of pdf.js's worker for the page. Answers
 * once the drawing has been asked of pdf.js (or could not be), so that the
 * caller asks the worker for nothing else before it.
 */
export function drawAhead(
  doc: PDFDocumentProxy,
  zoom: number,
  { index = 0, createCanvas }: { index?: number; createCanvas?: CanvasFactory } = {},
): Promise<void> {
  if (ahead.has(doc) || !(zoom > 0) || index >= doc.numPages) return Promise.resolve()
  noteDiagnostic('view/drawn-ahead', 'started')
  let settle!: (state: AheadState | null) => void
  const state = new Promise<AheadState | null>((resolve) => (settle = resolve))
  let onAsked!: () => void
  const asked = new Promise<void>((resolve) => (onAsked = resolve))
  const picture = (async () => {
    const page = await doc.getPage(index + 1)
    const annotations = await page.getAnnotations()
    const hidden = inputWidgetIds(annotations)
    const drawn: AheadState = {
      zoom,
      rotation: ((page.rotate % 360) + 360) % 360,
      pixelRatio: pixelRatio(),
      hidden,
    }
    settle(drawn)
    const made = await renderPagePicture(page, zoom, drawn.rotation, {
      pixelRatio: drawn.pixelRatio,
      immediate: true,
      onAsked,
      createCanvas,
      hidden: hidden.length ? { storage: doc.annotationStorage, ids: hidden } : undefined,
    })
    noteDiagnostic('view/drawn-ahead', 'drawn')
    return made
  })().catch((err: unknown) => {
    settle(null)
    onAsked()
    // A document closed meanwhile (an opening held or given up) cancels it.
    if ((err as { name?: string } | null)?.name !== 'RenderingCancelledException')
      console.warn('Could not draw page 1 ahead:', err)
    return null
  })
  const entry: Ahead = { index, state, picture, timer: null }
  ahead.set(doc, entry)
  void picture.then((made) => {
    if (!made || ahead.get(doc) !== entry) return
    entry.timer = setTimeout(() => {
      if (ahead.get(doc) !== entry) return
      ahead.delete(doc)
      releasePicture(made)
    }, UNCLAIMED_MS)
  })
  return asked
}

function sameState(a: AheadState, b: AheadState): boolean {
  return (
    a.zoom === b.zoom &&
    a.rotation === b.rotation &&
    a.pixelRatio === b.pixelRatio &&
    a.hidden.length === b.hidden.length &&
    a.hidden.every((id, i) => id === b.hidden[i])
  )
}

/** True while a picture of page `index` of `doc` is drawn ahead or waits to be taken. */
export function isDrawnAhead(doc: PDFDocumentProxy, index: number): boolean {
  return ahead.get(doc)?.index === index
}

/**
 * The picture of page `index` drawn ahead for `doc` in state `wanted`, once
 * drawn; null when there is none or it was drawn for another state (its
 * pixels then given back). Taken once: the caller keeps the picture.
 */
export async function takeDrawnAhead(
  doc: PDFDocumentProxy,
  index: number,
  wanted: AheadState,
): Promise<PagePicture | null> {
  const entry = ahead.get(doc)
  if (!entry || entry.index !== index) return null
  ahead.delete(doc)
  if (entry.timer) clearTimeout(entry.timer)
  const state = await entry.state
  if (!state || !sameState(state, wanted)) {
    void entry.picture.then((made) => releasePicture(made ?? undefined))
    return null
  }
  return entry.picture
}
