/**
 * Sheets as picture pages, drawn by the web view: each sheet as a table in an
 * off-screen block, pictured (picture.ts) in chunks of rows (so a sheet of
 * 20,000 rows stays within a canvas), each chunk cut into Letter pages. Cell
 * texts go in as text nodes.
 */
import { createPdf } from '../../document/pdfLib'
import { LIMITS, tooLarge } from './builtinConverter'
import { PageWorkError } from './errors'
import { OFF_SCREEN, withPictureCopy } from '../../components/picture'

const tooLargeToRender = () =>
  new PageWorkError('sheetTooLarge', 'The spreadsheet was too large to render')

/** Rows rendered at a time: about 26 px each, well inside the largest canvas. */
export const ROWS_PER_CHUNK = 200

function block(name: string, rows: readonly string[][]): HTMLElement {
  const outer = document.createElement('div')
  outer.style.cssText = OFF_SCREEN
  const inner = document.createElement('div')
  inner.style.cssText = 'display:inline-block;padding:16px;background:#fff;color:#000'
  if (name) {
    const title = document.createElement('div')
    title.style.cssText = 'font:bold 16px sans-serif;margin-bottom:8px'
    title.textContent = name
    inner.appendChild(title)
  }
  const table = document.createElement('table')
  table.style.cssText = 'border-collapse:collapse;font:12px sans-serif'
  for (const row of rows) {
    const tr = document.createElement('tr')
    for (const text of row) {
      const td = document.createElement('td')
      td.style.cssText =
        'border:1px solid #bbb;padding:3px 8px;white-space:pre;max-width:480px;overflow:hidden;text-overflow:ellipsis'
      td.textContent = text
      tr.appendChild(td)
    }
    table.appendChild(tr)
  }
  inner.appendChild(table)
  outer.appendChild(inner)
  return outer
}

function jpegOf(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) =>
    canvas.toBlob(
      (blob) =>
        blob
          ? blob.arrayBuffer().then((b) => resolve(new Uint8Array(b)), reject)
          : reject(tooLargeToRender()),
      'image/jpeg',
      0.92,
    ),
  )
}

export async function renderSheetsToPdf(
  sheets: ReadonlyArray<{ name: string; rows: string[][] }>,
): Promise<Uint8Array> {
  const doc = await createPdf()
  for (const sheet of sheets) {
    for (let first = 0; first < sheet.rows.length; first += ROWS_PER_CHUNK) {
      const element = block(
        first === 0 ? sheet.name : '',
        sheet.rows.slice(first, first + ROWS_PER_CHUNK),
      )
      document.body.appendChild(element)
      try {
        const content = element.firstElementChild as HTMLElement
        const width = content.offsetWidth
        const h = Math.max(width, content.offsetHeight)
        if (h > LIMITS.renderedSide)
          throw tooLarge('rendered size in pixels', Math.round(h), LIMITS.renderedSide)
        let scale = Math.min(3, Math.max(1, 1600 / Math.max(width, 1)))
        if (h * scale > LIMITS.renderedSide) scale = LIMITS.renderedSide / h
        const canvas = await withPictureCopy(element, (copy) =>
          copy.draw(copy.root.firstElementChild as HTMLElement, scale),
        )
        if (!canvas.width || !canvas.height) throw tooLargeToRender()
        const [pw, ph] = canvas.width > 1.2 * canvas.height ? [792, 612] : [612, 792]
        const sliceHeight = Math.max(1, Math.floor((canvas.width * ph) / pw))
        const slices = Math.ceil(canvas.height / sliceHeight)
        if (doc.getPageCount() + slices > LIMITS.pages)
          throw tooLarge('pages', doc.getPageCount() + slices, LIMITS.pages)
        for (let top = 0; top < canvas.height; top += sliceHeight) {
          const slice = document.createElement('canvas')
          slice.width = canvas.width
          slice.height = sliceHeight
          const ctx = slice.getContext('2d')!
          ctx.fillStyle = '#ffffff'
          ctx.fillRect(0, 0, slice.width, slice.height)
          ctx.drawImage(canvas, 0, -top)
          const image = await doc.embedJpg(await jpegOf(slice))
          doc.addPage([pw, ph]).drawImage(image, { x: 0, y: 0, width: pw, height: ph })
        }
      } finally {
        element.remove()
      }
    }
  }
  return doc.save()
}
