/**
 * Printing an XFA form: each laid-out page (with what was typed) drawn off
 * screen for print, pictured at 3 times its size in points (the longer side
 * at most 8000 pixels) by html2canvas's renderer without a frame (the
 * window opens none; see `components/picture.ts`), encoded as JPEG and
 * placed over a page of the same size in a new PDF. Loaded only when printing.
 */
import { createPdf } from '../../document/pdfLib'
import { XfaLayer } from 'pdfjs-dist'
import type { PDFDocumentProxy } from '../../pdfjs'
import { i18n } from '../../i18n'
import { withPictureCopy } from '../../components/picture'

export const PRINT_SCALE = 3
export const MAX_PRINT_SIDE = 8000

/** The picture scale of a page of `width` × `height` points. */
export function printScale(width: number, height: number): number {
  const longer = Math.max(width, height)
  return longer * PRINT_SCALE > MAX_PRINT_SIDE ? MAX_PRINT_SIDE / longer : PRINT_SCALE
}

/** One page pictured for print, with its size in points. */
export async function renderXfaPageForPrint(
  layout: unknown,
  width: number,
  height: number,
  storage: unknown,
): Promise<HTMLCanvasElement> {
  const host = document.createElement('div')
  host.className = 'xfa-print-host'
  Object.assign(host.style, {
    position: 'fixed',
    left: '-100000px',
    top: '0',
    overflow: 'hidden',
    width: `${width}px`,
    height: `${height}px`,
    background: '#fff',
  })
  const inner = document.createElement('div')
  host.append(inner)
  document.body.append(host)
  try {
    XfaLayer.render({
      viewport: { transform: [1, 0, 0, 1, 0, 0] },
      div: inner,
      xfaHtml: layout,
      annotationStorage: storage,
      linkService: {
        addLinkAttributes(link: HTMLAnchorElement, url: string) {
          link.href = url
          link.title = url
        },
      },
      intent: 'print',
    } as unknown as Parameters<typeof XfaLayer.render>[0])
    return await withPictureCopy(host, (copy) => copy.draw(copy.root, printScale(width, height)))
  } finally {
    host.remove()
  }
}

function jpegOf(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) =>
    canvas.toBlob(
      (blob) => {
        if (!blob) reject(new Error('The page picture could not be encoded'))
        else void blob.arrayBuffer().then((b) => resolve(new Uint8Array(b)), reject)
      },
      'image/jpeg',
      0.95,
    ),
  )
}

/**
 * A printable PDF of the form's pages at `indexes` (0-based; every page when
 * none are given); indexes outside the document and pages without a layout
 * are skipped. `progress` hears each page done; `cancelled` stops between pages.
 */
export async function xfaPrintPdf(
  pdf: PDFDocumentProxy,
  indexes?: number[],
  progress?: (done: number, total: number) => void,
  cancelled?: () => boolean,
): Promise<Uint8Array> {
  const wanted = indexes?.length ? indexes : [...Array(pdf.numPages).keys()]
  const out = await createPdf()
  let added = 0
  for (const [n, index] of wanted.entries()) {
    if (cancelled?.()) throw new Error('cancelled')
    if (index < 0 || index >= pdf.numPages) continue
    const page = await pdf.getPage(index + 1)
    const layout = await page.getXfa()
    if (!layout) continue
    const { width, height } = page.getViewport({ scale: 1 })
    const canvas = await renderXfaPageForPrint(layout, width, height, pdf.annotationStorage)
    const image = await out.embedJpg(await jpegOf(canvas))
    canvas.width = 0
    canvas.height = 0
    out.addPage([width, height]).drawImage(image, { x: 0, y: 0, width, height })
    added++
    progress?.(n + 1, wanted.length)
  }
  if (added === 0) throw new Error(i18n.global.t('xfa.noPagesToPrint'))
  return out.save()
}
