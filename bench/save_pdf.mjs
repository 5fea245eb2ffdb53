/**
 * savePDF figures: a 500-page document made by Ghostscript carrying 1,000
 * annotation records of every type, saved by the document core in Node: wall
 * time (each of three runs), peak JS heap (sampled every 2 ms) and the
 * process's peak resident size, against `qpdf in.pdf out.pdf` rewriting the
 * same input file. Prints figures; judges nothing.
 *
 *     node bench/save_pdf.mjs        (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync } from 'node:child_process'
import { rmSync, statSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { buildEntry, median, runEntry, tempFolder } from './webEntry.mjs'

const tmp = tempFolder()
const built = await buildEntry('save_pdf', { legacyPdfjs: true })

try {

  const input = join(tmp, 'in.pdf')
  writeFileSync(
    join(tmp, 'in.ps'),
    '%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica findfont 11 scalefont setfont\n' +
      '1 1 500 { /n exch def 1 1 60 { 12 mul 30 add 72 exch moveto (Page text line for page ) show n 4 string cvs show } for showpage } for\n',
  )
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${input}`, join(tmp, 'in.ps')])

  const saved = join(tmp, 'saved.pdf')
  const figures = runEntry(built.entry, [input, saved, '3'])

  const qpdfTimes = []
  for (let i = 0; i < 3; i++) {
    const start = performance.now()
    execFileSync('qpdf', [input, join(tmp, 'qpdf.pdf')])
    qpdfTimes.push(performance.now() - start)
  }
  const savedQpdf = []
  for (let i = 0; i < 3; i++) {
    const start = performance.now()
    execFileSync('qpdf', [saved, join(tmp, 'qpdf-saved.pdf')])
    savedQpdf.push(performance.now() - start)
  }

  const mb = (n) => (n / 1048576).toFixed(1)
  const save = median(figures.times)
  console.log(`input: ${figures.pages} pages, ${mb(figures.inBytes)} MB; ${figures.records} records of ${16} types`)
  console.log(`savePDF: ${figures.times.map((t) => t.toFixed(0)).join(' / ')} ms (median ${save.toFixed(0)} ms); output ${mb(statSync(saved).size)} MB`)
  console.log(`peak JS heap during the saves: ${mb(figures.peakHeap)} MB (${mb(figures.heapBefore)} MB before); peak RSS ${mb(figures.maxRssKb * 1024)} MB`)
  console.log(`qpdf in.pdf out.pdf: median ${median(qpdfTimes).toFixed(0)} ms; ratio savePDF / qpdf ${(save / median(qpdfTimes)).toFixed(1)}x`)
  console.log(`qpdf on the saved file: median ${median(savedQpdf).toFixed(0)} ms; ratio ${(save / median(savedQpdf)).toFixed(1)}x`)
} finally {
  built.remove()
  rmSync(tmp, { recursive: true, force: true })
}
