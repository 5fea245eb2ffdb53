/**
 * The part of the text search benchmark that runs in Node: one operation on
 * one file, timed, with the process's peak resident size. Built for Node by
 * text_search.mjs; run as `node entry.mjs OP IN [PAGES]`.
 */
import { readFileSync } from 'node:fs'
import { createCanvas } from '@napi-rs/canvas'
import { openPdfJs, closePdfJs } from '../web/src/document/index'
import { searchPDF } from '../web/src/features/text/pageText'
import { PATTERN_NAMES } from '../web/src/features/text/patterns'
import { findRedactionTargets } from '../web/src/features/redaction/redactionTargets'
import { applyRedactions, setPageBurner } from '../web/src/features/redaction/applyRedactions'

// The window burns pages on the web view's canvas; here pdf.js draws on
// @napi-rs/canvas at the same 300 dpi and the same JPEG quality.
setPageBurner(async (source) => {
  const doc = await openPdfJs(source)
  return {
    async burn(index, areas) {
      const page = await doc.getPage(index + 1)
      const shown = page.getViewport({ scale: 1, rotation: 0 })
      const scale = 300 / 72
      const viewport = page.getViewport({ scale, rotation: 0 })
      const canvas = createCanvas(Math.floor(viewport.width), Math.floor(viewport.height))
      const context = canvas.getContext('2d')
      context.fillStyle = '#ffffff'
      context.fillRect(0, 0, canvas.width, canvas.height)
      await page.render({ canvas: canvas as never, canvasContext: context as never, viewport }).promise
      context.fillStyle = '#000000'
      for (const a of areas) context.fillRect(a.x * scale, a.y * scale, a.width * scale, a.height * scale)
      const jpeg = new Uint8Array(await canvas.encode('jpeg', 92))
      page.cleanup()
      return { jpeg, width: shown.width, height: shown.height }
    },
    close: () => closePdfJs(doc),
  }
})

const [op, input, pagesText] = process.argv.slice(2)
const bytes = new Uint8Array(readFileSync(input))
const start = performance.now()
let note = ''
if (op === 'search') {
  note = `${(await searchPDF(bytes, 'secret')).length} hits`
} else if (op === 'targets') {
  const { hits } = await findRedactionTargets(bytes, { kinds: PATTERN_NAMES, wholeWords: true })
  note = `${hits.length} hits`
} else if (op === 'apply') {
  const marks = new Map<number, Array<{ x: number; y: number; width: number; height: number }>>()
  for (let n = 1; n <= Number(pagesText); n++) marks.set(n, [{ x: 60, y: 60, width: 300, height: 40 }])
  note = `${(await applyRedactions(bytes, marks)).length} bytes`
} else throw new Error(`unknown operation ${op}`)
const ms = performance.now() - start
console.log(JSON.stringify({ ms, maxRssKb: Math.round(process.resourceUsage().maxRSS), note }))
