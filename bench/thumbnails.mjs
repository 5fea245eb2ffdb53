/**
 * Sidebar thumbnail figures for a 1,000-page document made by Ghostscript: the
 * time to the thumbnails of the first screen, and to those of every page (a
 * full scroll), made by the sidebar's thumbnail maker with pdf.js, against
 * `pdftoppm -scale-to 150 -jpeg` of the same pages in the same run (ratios).
 * Prints figures; judges nothing.
 *
 *     node bench/thumbnails.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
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

  const ours = JSON.parse(
    execFileSync(process.execPath, [entry, input, String(pageCount), String(firstScreen)], { encoding: 'utf8', maxBuffer: 1 << 26 })
      .trim()
      .split('\n')
      .pop(),
  )
  const peer = (last) =>
    timed(() =>
      execFileSync('pdftoppm', ['-f', '1', '-l', String(last), '-scale-to', '150', '-jpeg', input, join(tmp, 'p')]),
    )
  const peerFirst = peer(firstScreen)
  const peerAll = peer(ours.pages)
  console.log(`document: ${ours.pages} pages; first screen: ${firstScreen} thumbnails`)
  console.log(
    `first screen: ours ${ours.first.toFixed(0)} ms, pdftoppm -scale-to 150 ${peerFirst.toFixed(0)} ms; ratio ${(ours.first / peerFirst).toFixed(2)}x`,
  )
  console.log(
    `full scroll (every page): ours ${ours.all.toFixed(0)} ms, pdftoppm -scale-to 150 ${peerAll.toFixed(0)} ms; ratio ${(ours.all / peerAll).toFixed(2)}x`,
  )
} finally {
  rmSync(entry, { force: true })
  rmSync(tmp, { recursive: true, force: true })
}
