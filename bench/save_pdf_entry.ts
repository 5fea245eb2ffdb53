/**
 * The part of the savePDF benchmark that runs in Node: makes 1,000 annotation
 * records of every type over the pages of a document and times savePDF on it.
 * Built for Node by save_pdf.mjs; run as `node entry.mjs IN.pdf OUT.pdf RUNS`.
 */
import { readFileSync, writeFileSync } from 'node:fs'
import { execFileSync } from 'node:child_process'
import { readFontAsset } from '../web/fontAssets'
import {
  ANNOTATION_TYPES,
  loadPDFDocument,
  savePDF,
  setFontFileLoader,
  type AnnotationRecord,
} from '../web/src/document/index'

setFontFileLoader(async (file) => readFontAsset(file))

const [input, output, runsText] = process.argv.slice(2)
const runs = Number(runsText) || 3

function picture(format: string): string {
  const bytes = execFileSync('convert', ['-size', '64x32', 'gradient:#204080-#c0e0ff', `${format}:-`])
  return `data:image/${format === 'jpg' ? 'jpeg' : format};base64,${bytes.toString('base64')}`
}

function records(pageCount: number): Map<number, AnnotationRecord[]> {
  const png = picture('png')
  const jpeg = picture('jpg')
  const when = new Date()
  const byPage = new Map<number, AnnotationRecord[]>()
  for (let i = 0; i < 1000; i++) {
    const type = ANNOTATION_TYPES[i % ANNOTATION_TYPES.length]
    const pageNumber = 1 + ((i * 7) % pageCount)
    const y = 40 + (i % 12) * 55
    const r: AnnotationRecord = {
      id: `bench-${i}`,
      type,
      pageNumber,
      x: 60,
      y,
      width: type === 'comment' ? 24 : 180,
      height: type === 'comment' ? 24 : 30,
      color: '#2050a0',
      opacity: 0.9,
      content: i % 50 === 0 ? `Καλημέρα κόσμε ${i}` : `Annotation number ${i} with some words to wrap`,
      fontSize: 12,
      fontFamily: 'Arial',
      strokeWidth: 2,
      createdAt: when,
      updatedAt: when,
    }
    if (type === 'freehand' || type === 'measure')
      r.points = Array.from({ length: 40 }, (_, k) => ({ x: 60 + k * 4, y: y + 10 + 8 * Math.sin(k / 3) }))
    if (type === 'measure') {
      r.points = r.points!.slice(0, 2)
      r.measure = { kind: 'distance', scale: { paper: 1, paperUnit: 'mm', real: 0.1, realUnit: 'm' } }
      r.content = '6.35 m'
    }
    if (type === 'image' || type === 'signature') r.imageData = png
    if (type === 'stamp') r.imageData = jpeg
    if (type === 'link') r.linkUrl = 'https://example.org/'
    if (type === 'comment') r.comment = `Note ${i}`
    if (type === 'formfield') {
      r.fieldType = (['text', 'checkbox', 'dropdown', 'radio', 'signature'] as const)[(i >> 4) % 5]
      r.fieldName = `field_${i}`
      r.fieldOptions = ['One', 'Two']
    }
    if (!byPage.has(pageNumber)) byPage.set(pageNumber, [])
    byPage.get(pageNumber)!.push(r)
  }
  return new Map([...byPage.entries()].sort((a, b) => a[0] - b[0]))
}

let peakHeap = 0
const sample = () => (peakHeap = Math.max(peakHeap, process.memoryUsage().heapUsed))
const sampler = setInterval(sample, 2)

const bytes = new Uint8Array(readFileSync(input))
const doc = await loadPDFDocument(bytes, 'bench.pdf')
const annotations = records(doc.pageCount)
for (const [page, list] of annotations) doc.pages[page - 1].annotations = list
const heapBefore = process.memoryUsage().heapUsed
peakHeap = heapBefore
const times: number[] = []
let out = new Uint8Array()
for (let run = 0; run < runs; run++) {
  const start = performance.now()
  out = await savePDF(doc.data, doc.pages, annotations, doc.outline)
  times.push(performance.now() - start)
  sample()
}
clearInterval(sampler)
writeFileSync(output, out)
console.log(
  JSON.stringify({
    pages: doc.pageCount,
    records: [...annotations.values()].reduce((n, l) => n + l.length, 0),
    times,
    heapBefore,
    peakHeap,
    maxRssKb: process.resourceUsage().maxRSS,
    inBytes: bytes.length,
    outBytes: out.length,
  }),
)
