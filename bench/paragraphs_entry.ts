/**
 * The part of the paragraph benchmark that runs in Node: reads a page's text
 * runs with pdf.js as the viewer keeps them and times `detectParagraphs` over
 * them. Built for Node by paragraphs.mjs; run as `node entry.mjs IN.pdf RUNS`.
 */
import { readFileSync } from 'node:fs'
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs'
import type { TextItem } from '../web/src/viewer/viewCache'
import { detectParagraphs } from '../web/src/features/paragraphs/layout'

/** The runs as the viewer keeps them (viewer/render.ts, which needs the page's pdf.js set-up). */
function textItemsOf(raw: unknown[]): TextItem[] {
  const out: TextItem[] = []
  for (const r of raw as Array<{ str?: string; transform?: number[]; width?: number; height?: number; fontName?: string }>) {
    if (!r.str) continue
    const transform = r.transform ?? [1, 0, 0, 1, 0, 0]
    const fs = Math.abs(transform[0]) || 12
    const h = r.height ?? 0
    out.push({ str: r.str, transform, width: r.width ?? 0, height: h > 0 && h < 3 * fs ? h : fs, fontName: r.fontName ?? '' })
  }
  return out
}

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
