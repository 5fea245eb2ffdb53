/**
 * Sidebar thumbnail figures for a 1,000-page document made by Ghostscript: the
 * time to the thumbnails of the first screen, and to those of every page (a
 * full scroll), made by the sidebar's thumbnail maker with pdf.js, against
 * `pdftoppm -scale-to 150 -jpeg` of the same pages in the same run (ratios).
 * Both sides are whole processes that read the file and write every
 * thumbnail to a file (ours: the sidebar's code in Node, not in the program's
 * web view): the first screen is ours from the process's start to its fourth
 * thumbnail, beside pdftoppm of those four pages; the full scroll the whole
 * process beside pdftoppm of every page. The sides alternate; medians of five
 * runs, with the load. Prints figures; judges nothing.
 *
 *     node bench/thumbnails.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRequire } from 'node:module'

const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const web = join(root, 'web')
const tmp = mkdtempSync(join(tmpdir(), 'vellumo-bench-'))
const entry = join(web, 'node_modules', '.vellumo-thumbnail-bench-entry.mjs')
const short = process.argv.includes('--short')
const pageCount = short ? 40 : 1000
const firstScreen = 4
const runs = short ? 1 : 5
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]

const timed = (run) => {
  const start = performance.now()
  run()
  return performance.now() - start
}

try {
  const { build } = await import(createRequire(join(web, 'package.json')).resolve('vite'))
  await build({
    root: web,
    configFile: false,
    logLevel: 'warn',
    build: {
      ssr: join(root, 'bench', 'thumbnails_entry.ts'),
      outDir: join(tmp, 'dist'),
      emptyOutDir: true,
      target: 'node22',
      rollupOptions: {
        external: (id) => /^(pdfjs-dist\/legacy|@napi-rs\/canvas)/.test(id),
        output: { entryFileNames: 'entry.mjs' },
      },
    },
    ssr: { noExternal: [] },
    resolve: { alias: [{ find: /^pdfjs-dist$/, replacement: 'pdfjs-dist/legacy/build/pdf.mjs' }] },
  })
  execFileSync('cp', [join(tmp, 'dist', 'entry.mjs'), entry])

  // Pages with a heading, a frame and a few lines of text.
  const input = join(tmp, 'pages.pdf')
  writeFileSync(
    join(tmp, 'pages.ps'),
    '%!PS\n<< /PageSize [612 792] >> setpagedevice\n' +
      `1 1 ${pageCount} { /n exch def /Helvetica findfont 24 scalefont setfont 72 700 moveto (Page ) show n 5 string cvs show\n` +
      '/Helvetica findfont 11 scalefont setfont 1 1 30 { 14 mul 100 add 72 exch moveto (A line of body text on the page.) show } for\n' +
      '72 72 468 400 rectstroke showpage } for\n',
  )
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${input}`, join(tmp, 'pages.ps')])

  const thumbs = join(tmp, 'thumbs')
  mkdirSync(thumbs)
  const ours = () => {
    const all = timed(() => {
      ours.last = JSON.parse(
        execFileSync(process.execPath, [entry, input, String(pageCount), String(firstScreen), thumbs], {
          encoding: 'utf8',
          maxBuffer: 1 << 26,
        })
          .trim()
          .split('\n')
          .pop(),
      )
    })
    return { first: ours.last.first, all }
  }
  const peer = (last) =>
    timed(() =>
      execFileSync('pdftoppm', ['-f', '1', '-l', String(last), '-scale-to', '150', '-jpeg', input, join(tmp, 'p')]),
    )
  const mine = []
  const theirs = []
  for (let r = 0; r < runs; r++) {
    const sides = [() => mine.push(ours()), () => theirs.push({ first: peer(firstScreen), all: peer(pageCount) })]
    for (const side of r % 2 ? sides.reverse() : sides) side()
  }
  const [oFirst, oAll, pFirst, pAll] = [mine, theirs].flatMap((xs) => [median(xs.map((x) => x.first)), median(xs.map((x) => x.all))])
  console.log(
    `document: ${ours.last.pages} pages; first screen: ${firstScreen} thumbnails; whole processes, median of ${runs} alternating; load average ${loadavg()[0].toFixed(1)}`,
  )
  console.log(
    `first screen: ours ${oFirst.toFixed(0)} ms, pdftoppm -scale-to 150 ${pFirst.toFixed(0)} ms; ratio ${(oFirst / pFirst).toFixed(2)}x`,
  )
  console.log(
    `full scroll (every page): ours ${oAll.toFixed(0)} ms, pdftoppm -scale-to 150 ${pAll.toFixed(0)} ms; ratio ${(oAll / pAll).toFixed(2)}x`,
  )
} finally {
  rmSync(entry, { force: true })
  rmSync(tmp, { recursive: true, force: true })
}
