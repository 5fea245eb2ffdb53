/**
 * The part of the text-layer benchmark that runs in Node: reads a page's text
 * runs with pdf.js as the viewer does, then times laying out their spans and
 * lines, and the work of one pointer move of a drag selection. Built for Node
 * by text_layer.mjs; run as `node entry.mjs IN.pdf RUNS`.
 */
import { readFileSync } from 'node:fs'
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs'
import { textItemsOf } from '../web/src/viewer/viewCache'
import {
  caretPosition,
  findLineAt,
  linesBetween,
  runBox,
  textLines,
} from '../web/src/viewer/text/textGeometry'
import type { PageFrame } from '../web/src/viewer/pageFrame'

const [input, runsText] = process.argv.slice(2)
const runs = Number(runsText) || 3
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]

const pdf = await getDocument({ data: new Uint8Array(readFileSync(input)), verbosity: 0 }).promise
const page = await pdf.getPage(1)
const vp = page.getViewport({ scale: 1 })
const frame: PageFrame = { width: vp.width, height: vp.height, offsetX: vp.viewBox[0], offsetY: vp.viewBox[1] }

const readTimes: number[] = []
let items = textItemsOf((await page.getTextContent()).items)
for (let i = 0; i < runs; i++) {
  const start = performance.now()
  items = textItemsOf((await page.getTextContent()).items)
  readTimes.push(performance.now() - start)
}

const layoutTimes: number[] = []
let lineCount = 0
for (let i = 0; i < runs; i++) {
  const start = performance.now()
  const boxes = items.map((item) => runBox(item, frame))
  lineCount = textLines(items, frame).length
  layoutTimes.push(performance.now() - start)
  if (boxes.length !== items.length) throw new Error('lost spans')
}

// One drag: from the first line down the page, 100 pointer moves; each move
// reads the lines again (as the viewer does) and finds both carets.
const moveTimes: number[] = []
const anchor = textLines(items, frame)[0]
for (let k = 1; k <= 100; k++) {
  const y = anchor.y + (k / 100) * (frame.height - 100)
  const x = 72 + (k % 10) * 40
  const start = performance.now()
  const lines = textLines(items, frame)
  const line = findLineAt(lines, y, anchor.y, x) ?? anchor
  const between = linesBetween(lines, anchor.y, line.y, anchor.minX, anchor.maxX)
  caretPosition(items, frame, anchor.y, anchor.minX)
  caretPosition(items, frame, line.y, x)
  moveTimes.push(performance.now() - start)
  if (between.length === 0) throw new Error('no lines')
}

console.log(
  JSON.stringify({
    runs: items.length,
    lines: lineCount,
    read: median(readTimes),
    layout: median(layoutTimes),
    move: median(moveTimes),
    moveMax: Math.max(...moveTimes),
  }),
)
