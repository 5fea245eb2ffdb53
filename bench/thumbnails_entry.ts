/**
 * The part of the thumbnail benchmark that runs in Node: the sidebar's own
 * `ThumbnailMaker` (its queue and its two renders at a time) drawing pages
 * with pdf.js at the sidebar's scale and encoding them as JPEG, as the web
 * view does, on a Node canvas. Built for Node by thumbnails.mjs; run as
 * `node entry.mjs IN.pdf PAGES FIRST_SCREEN`. Prints {first, all, pages} (ms) as JSON.
 *
 * In Node pdf.js parses on this thread with its worker's code, which it loads
 * on the first document opened. In the program that code runs in the shared
 * worker, which has opened the viewer's document (the one the sidebar borrows)
 * before the sidebar asks for a thumbnail; so it is loaded here before the
 * clock starts: the figures hold the document's opening and its pages, not the
 * loading of pdf.js itself.
 */
import { readFileSync } from 'node:fs'
import { createCanvas } from '@napi-rs/canvas'
import { getDocument, type PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs'
import { THUMBNAIL_SCALE, ThumbnailMaker } from '../web/src/features/sidebar/thumbnails'

const [input, pagesText, firstText] = process.argv.slice(2)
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
  page.cleanup()
  return `data:image/jpeg;base64,${jpeg.toString('base64')}`
}

const start = performance.now()
let first = 0
await new Promise<void>((done) => {
  const maker = new ThumbnailMaker(
    () => bytes,
    (made) => {
      if (!first && [...Array(firstScreen).keys()].every((i) => made.has(i))) first = performance.now() - start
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
const all = performance.now() - start
console.log(JSON.stringify({ first, all, pages }))
