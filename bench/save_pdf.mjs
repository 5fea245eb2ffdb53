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
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRequire } from 'node:module'

const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const web = join(root, 'web')
const tmp = mkdtempSync(join(tmpdir(), 'vellumo-bench-'))
// Node resolves pdf-lib and pdf.js from the web project's modules, so the
// built entry runs from there.
const entry = join(web, 'node_modules', '.vellumo-bench-entry.mjs')
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]

try {
  // The document core, built for Node with the web project's own Vite.
  const { build } = await import(createRequire(join(web, 'package.json')).resolve('vite'))
  await build({
    root: web,
    configFile: false,
    logLevel: 'warn',
    build: {
      ssr: join(root, 'bench', 'save_pdf_entry.ts'),
      outDir: join(tmp, 'dist'),
      emptyOutDir: true,
      target: 'node22',
      rollupOptions: { output: { entryFileNames: 'entry.mjs' } },
    },
    ssr: { noExternal: [] },
    // Node takes pdf.js's legacy build, as the tests do (vite.config.ts).
    resolve: { alias: [{ find: /^pdfjs-dist$/, replacement: 'pdfjs-dist/legacy/build/pdf.mjs' }] },
  })
  execFileSync('cp', [join(tmp, 'dist', 'entry.mjs'), entry])

  const input = join(tmp, 'in.pdf')
  writeFileSync(
    join(tmp, 'in.ps'),
    '%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica findfont 11 scalefont setfont\n' +
      '1 1 500 { /n exch def 1 1 60 { 12 mul 30 add 72 exch moveto (Page text line for page ) show n 4 string cvs show } for showpage } for\n',
  )
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${input}`, join(tmp, 'in.ps')])

  const saved = join(tmp, 'saved.pdf')
  const figures = JSON.parse(execFileSync(process.execPath, [entry, input, saved, '3'], { encoding: 'utf8', maxBuffer: 1 << 26 }).trim().split('\n').pop())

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
  rmSync(entry, { force: true })
  rmSync(tmp, { recursive: true, force: true })
}
