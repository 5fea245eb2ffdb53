/**
 * The part of the thumbnail benchmark that runs in Node: the sidebar's own
 * `ThumbnailMaker` (its queue and its two renders at a time) drawing pages
 * with pdf.js at the sidebar's scale and encoding them as JPEG, as the web
 * view does, on a Node canvas, each written to a file of OUT as pdftoppm
 * writes its own. Built for Node by thumbnails.mjs; run as
 * `node entry.mjs IN.pdf PAGES FIRST_SCREEN OUT`. Prints {first, pages} as
 * JSON, `first` counted from the start of the process (Node's time origin),
 * as the peer's first screen is a whole process; thumbnails.mjs times the
 * full scroll as the whole process. pdf.js's worker code (which pdf.js runs
 * on this thread in Node) is loaded inside that time, as pdftoppm loads its
 * own libraries inside its.
 */
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { createCanvas } from '@napi-rs/canvas'
import { getDocument, type PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs'
import { THUMBNAIL_SCALE, ThumbnailMaker } from '../web/src/features/sidebar/thumbnails'

const [input, pagesText, firstText, out] = process.argv.slice(2)
const pages = Number(pagesText)
const firstScreen = Number(firstText) || 4
const bytes = new Uint8Array(readFileSync(input))
;(globalThis as { pdfjsWorker?: unknown }).pdfjsWorker = await import(
  'pdfjs-dist/legacy/build/pdf.worker.mjs'
)

async function draw(pdf: PDFDocumentProxy, index: number, rotation: number): Promise<string> {
  const page = await pdf.getPage(index + 1)
  const viewport = page.getViewport({ scale: THUMBNAIL_SCALE, rotation })
  const canvas = createCanvas(Math.max(1, Math.floor(viewport.width)), Math.max(1, Math.floor(viewport.height)))
  const ctx = canvas.getContext('2d')
  ctx.fillStyle = '#fff'
  ctx.fillRect(0, 0, canvas.width, canvas.height)
  await page.render({ canvas: canvas as never, canvasContext: ctx as never, viewport }).promise
  const jpeg = await canvas.encode('jpeg', 70)
  writeFileSync(join(out, `t-${index + 1}.jpg`), jpeg)
  page.cleanup()
  return `data:image/jpeg;base64,${jpeg.toString('base64')}`
}

let first = 0
await new Promise<void>((done) => {
  const maker = new ThumbnailMaker(
    () => bytes,
    (made) => {
      if (!first && [...Array(firstScreen).keys()].every((i) => made.has(i))) first = performance.now()
      if (made.size === pages) {
        maker.dispose()
        done()
      }
    },
    draw,
    (b) => getDocument({ data: b.slice(), verbosity: 0, isEvalSupported: false }).promise,
  )
  // The first screen is asked for first; scrolling asks for the rest in page order.
  for (let i = 0; i < pages; i++) maker.request(i, 0)
})
console.log(JSON.stringify({ first, pages }))
// The operation is over once its output is written: what pdf.js or a library left
// pending (a timer of a fake worker) would keep the process, and its figure, alive.
process.exit(0)
