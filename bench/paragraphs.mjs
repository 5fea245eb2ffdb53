/**
 * Paragraph detection on a dense page: two columns of 6 pt words, each word
 * its own text run (some 5,000 runs), in paragraphs of 4 to 9 lines, made by
 * Ghostscript. Times `detectParagraphs` over the page's runs as the viewer
 * holds them, against `pdftotext -bbox-layout` of the same page (whole
 * process) in the same run. Prints figures; judges nothing.
 *
 *     node bench/paragraphs.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync } from 'node:child_process'
import { rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { buildEntry, median, runEntry, short, tempFolder } from './webEntry.mjs'

const tmp = tempFolder()
const runs = short ? 1 : 5
const built = await buildEntry('paragraphs', { external: [/^pdfjs-dist/] })

try {

  // Two columns of 100 lines, 15 words a line in alternate fonts (so that each
  // word is a text run of its own); a paragraph ends every 4 to 9 lines with a
  // short line and a larger drop.
  const input = join(tmp, 'dense.pdf')
  writeFileSync(
    join(tmp, 'dense.ps'),
    '%!PS\n<< /PageSize [612 792] >> setpagedevice /F1 /Times-Roman findfont 6 scalefont def /F2 /Times-Italic findfont 6 scalefont def\n' +
      // Column by column, so that pdfwrite does not join a line's two halves into one run.
      '0 1 1 { /c exch def /y 760 def /n 0 def\n' +
      '  0 1 99 { /r exch def\n' +
      '    /n n 1 add def /last n 4 r 6 mod add ge def\n' +
      '    0 1 last { 5 } { 14 } ifelse { /w exch def w 2 mod 0 eq { F1 } { F2 } ifelse setfont 40 c 280 mul add w 16 mul add y moveto (lorem) show } for\n' +
      '    /y y last { 11 } { 7 } ifelse sub def last { /n 0 def } if\n' +
      '  } for\n' +
      '} for showpage\n',
  )
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${input}`, join(tmp, 'dense.ps')])

  const f = runEntry(built.entry, [input, String(runs)])
  const poppler = []
  for (let i = 0; i < runs; i++) {
    const start = performance.now()
    execFileSync('pdftotext', ['-f', '1', '-l', '1', '-bbox-layout', input, join(tmp, 'out.html')])
    poppler.push(performance.now() - start)
  }
  const p = median(poppler)
  console.log(`page: ${f.runs} text runs in ${f.paragraphs} paragraphs`)
  console.log(`detectParagraphs: median ${f.detect.toFixed(1)} ms, worst ${f.worst.toFixed(1)} ms; ratio to pdftotext -bbox-layout ${(f.detect / p).toFixed(2)}x`)
  console.log(`pdftotext -bbox-layout of the page (whole process): median ${p.toFixed(1)} ms`)
} finally {
  built.remove()
  rmSync(tmp, { recursive: true, force: true })
}
