/**
 * Text-layer figures for a page of 10,000 text runs made by Ghostscript:
 * reading its runs with pdf.js, laying out their spans and lines, and the
 * work of one pointer move of a drag selection (lines, the line under the
 * pointer, the lines between, two carets), against `pdftotext -bbox-layout`
 * of the same page in the same run. Prints figures; judges nothing.
 *
 *     node bench/text_layer.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync } from 'node:child_process'
import { rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { buildEntry, median, runEntry, short, tempFolder } from './webEntry.mjs'

const tmp = tempFolder()
const runs = short ? 1 : 5
const built = await buildEntry('text_layer', { external: [/^pdfjs-dist/] })

try {

  // 125 lines of 80 separately placed words: 10,000 runs.
  const input = join(tmp, 'runs.pdf')
  writeFileSync(
    join(tmp, 'runs.ps'),
    '%!PS\n<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 4 scalefont setfont\n' +
      '0 1 124 { /r exch def 0 1 79 { /c exch def c 7 mul 30 add 760 r 5.8 mul sub moveto (x) show } for } for showpage\n',
  )
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${input}`, join(tmp, 'runs.ps')])

  const f = runEntry(built.entry, [input, String(runs)])
  const poppler = []
  for (let i = 0; i < runs; i++) {
    const start = performance.now()
    execFileSync('pdftotext', ['-f', '1', '-l', '1', '-bbox-layout', input, join(tmp, 'out.html')])
    poppler.push(performance.now() - start)
  }
  const p = median(poppler)
  console.log(`page: ${f.runs} text runs in ${f.lines} lines`)
  console.log(`reading the runs (pdf.js): ${f.read.toFixed(1)} ms; ratio to pdftotext -bbox-layout ${(f.read / p).toFixed(2)}x`)
  console.log(`span and line layout: ${f.layout.toFixed(1)} ms; ratio ${(f.layout / p).toFixed(2)}x`)
  console.log(`one pointer move of a drag: median ${f.move.toFixed(2)} ms, worst ${f.moveMax.toFixed(2)} ms; ratio ${(f.move / p).toFixed(3)}x`)
  console.log(`pdftotext -bbox-layout of the page (whole process): median ${p.toFixed(1)} ms`)
} finally {
  built.remove()
  rmSync(tmp, { recursive: true, force: true })
}
