/**
 * The part of the paragraph benchmark that runs in Node: reads a page's text
 * runs with pdf.js as the viewer keeps them and times `detectParagraphs` over
 * them. Built for Node by paragraphs.mjs; run as `node entry.mjs IN.pdf RUNS`.
 */
import { readFileSync } from 'node:fs'
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs'
import { textItemsOf } from '../web/src/viewer/viewCache'
import { detectParagraphs } from '../web/src/features/paragraphs/layout'

const [input, runsText] = process.argv.slice(2)
const runs = Number(runsText) || 3
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]

const pdf = await getDocument({ data: new Uint8Array(readFileSync(input)), verbosity: 0 }).promise
const page = await pdf.getPage(1)
const items = textItemsOf((await page.getTextContent()).items)
const times: number[] = []
let paragraphs = 0
for (let i = 0; i < runs; i++) {
  const start = performance.now()
  paragraphs = detectParagraphs(items).length
  times.push(performance.now() - start)
}
console.log(JSON.stringify({ runs: items.length, paragraphs, detect: median(times), worst: Math.max(...times) }))
await pdf.cleanup()
