/**
 * Drawing figures: time per pointer move while drawing a freehand stroke of
 * 5,000 points and while the eraser crosses a page of 500 such strokes (the
 * pure functions the viewer runs on each move), beside `mutool draw` of a
 * page of the same 500 strokes saved as ink annotations by qpdf-readable PDF
 * (the time a peer takes to show that page), as a ratio. Judges nothing.
 *
 *     node bench/drawing.mjs        (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync } from 'node:child_process'
import { rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { buildEntry, runEntry, tempFolder } from './webEntry.mjs'

const tmp = tempFolder()
const built = await buildEntry('drawing')

try {
  const figures = runEntry(built.entry, [])

  // The peer: the same 500 strokes of 5,000 points as page content, drawn by mutool.
  const ps = ['%!PS', '<< /PageSize [612 792] >> setpagedevice', '1 setlinewidth']
  for (let k = 0; k < 500; k++) {
    const y = (i) => 792 - (20 + (k % 50) * 15 + 5 * Math.sin(i / 40))
    ps.push(`newpath 36 ${y(0).toFixed(2)} moveto`)
    for (let i = 1; i < 5000; i++) ps.push(`${(36 + (i / 5000) * 540).toFixed(2)} ${y(i).toFixed(2)} lineto`)
    ps.push('stroke')
  }
  ps.push('showpage')
  writeFileSync(join(tmp, 'in.ps'), ps.join('\n'))
  const pdf = join(tmp, 'strokes.pdf')
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${pdf}`, join(tmp, 'in.ps')])
  const times = []
  for (let i = 0; i < 3; i++) {
    const start = performance.now()
    execFileSync('mutool', ['draw', '-q', '-r', '96', '-o', join(tmp, 'out.png'), pdf, '1'])
    times.push(performance.now() - start)
  }
  const mutool = times.sort((a, b) => a - b)[1]
  const f = (n) => n.toFixed(3)
  console.log(`drawing, per pointer move: median ${f(figures.draw.median)} ms, p99 ${f(figures.draw.p99)} ms, max ${f(figures.draw.max)} ms`)
  console.log(`eraser over 500 strokes of 5,000 points, per move: median ${f(figures.erase.median)} ms, p99 ${f(figures.erase.p99)} ms, max ${f(figures.erase.max)} ms`)
  console.log(`mutool draw of the same strokes at 96 dpi: ${mutool.toFixed(0)} ms; eraser move / mutool page ${(figures.erase.median / mutool).toFixed(4)}`)
} finally {
  built.remove()
  rmSync(tmp, { recursive: true, force: true })
}
