/**
 * The part of the drawing benchmark that runs in Node: time per pointer move
 * of a 5,000-point freehand stroke being drawn, and of the eraser moving over
 * a page of 500 such strokes. Built for Node by drawing.mjs.
 */
import type { AnnotationRecord, Point } from '../web/src/document/records'
import { eraseAt } from '../web/src/features/drawing/eraser'
import { extendStroke } from '../web/src/features/drawing/shapes'

const POINTS = 5000
const STROKES = 500
const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b)
  return { median: s[Math.floor(s.length / 2)], p99: s[Math.floor(s.length * 0.99)], max: s[s.length - 1] }
}

// A wavy stroke across the page.
const stroke = (k: number): Point[] =>
  Array.from({ length: POINTS }, (_, i) => ({
    x: 36 + (i / POINTS) * 540,
    y: 20 + (k % 50) * 15 + 5 * Math.sin(i / 40),
  }))

const drawTimes: number[] = []
let pts: Point[] = []
const line = stroke(0)
for (const p of line) {
  const start = performance.now()
  pts = extendStroke(pts, p, false)
  drawTimes.push(performance.now() - start)
}

const now = new Date()
const records: AnnotationRecord[] = Array.from({ length: STROKES }, (_, k) => {
  const points = stroke(k)
  return {
    id: `s${k}`,
    type: 'freehand',
    pageNumber: 1,
    x: 36,
    y: 0,
    width: 540,
    height: 792,
    color: '#000',
    opacity: 1,
    content: '',
    fontSize: 0,
    fontFamily: '',
    strokeWidth: 2,
    createdAt: now,
    updatedAt: now,
    points,
  }
})
const eraseTimes: number[] = []
for (let i = 0; i < 200; i++) {
  const p = { x: 36 + i * 2.7, y: 400 }
  const start = performance.now()
  eraseAt(records, p, () => false)
  eraseTimes.push(performance.now() - start)
}
console.log(JSON.stringify({ draw: stats(drawTimes), erase: stats(eraseTimes) }))
