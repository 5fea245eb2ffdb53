/**
 * Headers and footers drawn into the page content, and the band drawing that
 * Bates labels share. Bands are measured on the page as it is shown: its
 * visible box (the crop box within the media box, wherever it starts) turned
 * by the page's rotation, so text lands inside cropped and offset pages and
 * reads upright on turned ones. Plain TypeScript over pdf-lib.
 */
import { rgb } from '../../document/pdfLib'
import type { PDFFont, PDFPage, RGB } from 'pdf-lib'
import { drawTextInFonts } from '../../document/drawnText'
import { embedFontsForRuns, normaliseDrawnText, textWidth } from '../../document/fonts'
import type { GenericFamily } from '../../document/fontFaces'
import { pageViewBox, recordPointToPdf } from '../../document/geometry'
import { quarterTurnOrZero } from '../../document/pageSizes'
import { displayedSize, displayToPage } from '../../viewer/pageFrame'
import { headerVersion, loadPdfDocument } from '../../document/pdfLoader'
import { saveAsEdited } from '../../document/saveDocument'

export const TOKENS = ['{page}', '{pages}', '{date}', '{title}', '{filename}'] as const

export const BAND_SIDE_MARGIN = 24
export const BAND_EDGE_MARGIN = 20

export type Band = 'header' | 'footer'
export type Place = 'left' | 'center' | 'right'

export interface BandTexts {
  left: string
  center: string
  right: string
}

export interface HeaderFooterSettings {
  header: BandTexts
  footer: BandTexts
  fontSize?: number
  family: GenericFamily
  color: string
  fromPage?: number | null
  toPage?: number | null
  startNumber: number
}

export interface HeaderFooterContext {
  title: string
  fileName: string
  date: string
}

export interface PageBandTexts {
  pageIndex: number
  header: BandTexts
  footer: BandTexts
}

/**
 * Replaces the tokens (any letter case) in one pass over the text as the
 * user wrote it: what a token inserts (a title holding "{filename}", say) is
 * never read again.
 */
export function expandTokens(
  text: string,
  page: number,
  last: number,
  context: HeaderFooterContext,
): string {
  return text.replace(/\{(page|pages|date|title|filename)\}/gi, (_, token: string) => {
    switch (token.toLowerCase()) {
      case 'page':
        return String(page)
      case 'pages':
        return String(last)
      case 'date':
        return context.date
      case 'title':
        return context.title
      default:
        return context.fileName
    }
  })
}

/** The 0-based indexes of the settings' page range. */
export function pageRange(
  settings: Pick<HeaderFooterSettings, 'fromPage' | 'toPage'>,
  pageCount: number,
): number[] {
  const from = Math.floor(Number(settings.fromPage))
  const to = Math.floor(Number(settings.toPage))
  const first = Number.isFinite(from) && from > 0 ? from : 1
  const last =
    settings.toPage !== null && Number.isFinite(to) && to > 0 ? Math.min(pageCount, to) : pageCount
  const out: number[] = []
  for (let p = first; p <= last; p++) out.push(p - 1)
  return out
}

function expandBand(
  band: BandTexts,
  page: number,
  last: number,
  ctx: HeaderFooterContext,
): BandTexts {
  return {
    left: expandTokens(band.left, page, last, ctx),
    center: expandTokens(band.center, page, last, ctx),
    right: expandTokens(band.right, page, last, ctx),
  }
}

/** The expanded texts of every page of the range, in page order. */
export function textsFor(
  settings: HeaderFooterSettings,
  pageCount: number,
  context: HeaderFooterContext,
): PageBandTexts[] {
  const range = pageRange(settings, pageCount)
  const start = Math.max(0, Math.floor(Number(settings.startNumber)) || 0)
  const last = start + range.length - 1
  return range.map((pageIndex, i) => ({
    pageIndex,
    header: expandBand(settings.header, start + i, last, context),
    footer: expandBand(settings.footer, start + i, last, context),
  }))
}

/** Six hexadecimal digits (optionally after "#") to a colour; anything else is black. */
export function parseHexColour(text: string): RGB {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text.trim())
  if (!m) return rgb(0, 0, 0)
  return rgb(parseInt(m[1], 16) / 255, parseInt(m[2], 16) / 255, parseInt(m[3], 16) / 255)
}

/**
 * Every text the settings can draw, the document's title, file name and date
 * put in for their tokens (the page numbers are digits): what the fonts must hold.
 */
export function drawnTextOf(settings: HeaderFooterSettings, context: HeaderFooterContext): string {
  return [settings.header, settings.footer]
    .flatMap((band) => PLACES.map((place) => expandTokens(band[place], 1, 1, context)))
    .join('\n')
}

/** The size kept within 6 to 24; 10 when missing or 0. */
export function bandFontSize(size: number | undefined): number {
  const n = Number(size)
  if (!Number.isFinite(n) || n === 0) return 10
  return Math.min(24, Math.max(6, n))
}

/**
 * Draws `text` in the band and place of the page as shown, turned with the
 * page so it reads upright. Nothing for an empty text.
 */
export function drawInBand(
  page: PDFPage,
  text: string,
  band: Band,
  place: Place,
  font: PDFFont,
  size: number,
  colour: RGB = rgb(0, 0, 0),
): void {
  if (!text) return
  const view = pageViewBox(page)
  const own = { width: view.right - view.left, height: view.top - view.bottom }
  const r = quarterTurnOrZero(page.getRotation().angle)
  const { width: W, height: H } = displayedSize(own, r)
  const t = textWidth(font, normaliseDrawnText(text), size)
  const x =
    place === 'left'
      ? BAND_SIDE_MARGIN
      : place === 'right'
        ? W - BAND_SIDE_MARGIN - t
        : W / 2 - t / 2
  const d = band === 'header' ? BAND_EDGE_MARGIN + size : H - BAND_EDGE_MARGIN
  // The baseline's start on the page as shown, carried into user space.
  const start = displayToPage({ x, y: d }, r, own)
  const [X, Y] = recordPointToPdf(view, start.x, start.y)
  drawTextInFonts(page, text, {
    x: X,
    y: Y,
    size,
    font,
    color: colour,
    rotate: r,
  })
}

const PLACES: Place[] = ['left', 'center', 'right']

/** Draws the headers and footers of the settings into a copy of the document. */
export async function applyHeaderFooter(
  bytes: Uint8Array,
  settings: HeaderFooterSettings,
  context: HeaderFooterContext,
): Promise<Uint8Array> {
  const doc = await loadPdfDocument(bytes, { updateMetadata: false })
  const pages = doc.getPages()
  const texts = textsFor(settings, pages.length, context)
  const choice = { generic: settings.family }
  const resolve = await embedFontsForRuns(
    doc,
    texts.flatMap((p) =>
      [p.header, p.footer].flatMap((b) => PLACES.map((place) => ({ text: b[place], choice }))),
    ),
  )
  const font = resolve(choice)
  const colour = parseHexColour(settings.color ?? '')
  const size = bandFontSize(settings.fontSize)
  for (const p of texts)
    for (const band of ['header', 'footer'] as const)
      for (const place of PLACES)
        drawInBand(pages[p.pageIndex], p[band][place], band, place, font, size, colour)
  return saveAsEdited(doc, headerVersion(doc))
}
