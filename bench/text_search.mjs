/**
 * Text search and redaction figures on a generated text document of 1,000
 * pages (20 with --short), each beside a peer tool in the same run:
 * - `searchPDF` of a word against `pdfgrep -c -i`;
 * - `findRedactionTargets` with all five kinds of personal details against
 *   `pdftotext` piped to `grep -P` with the same expressions;
 * - applying one mark on each of 100 pages (5 with --short) against
 *   `pdftoppm -r 300 -jpeg` of those pages.
 * Wall time and peak resident size (ours in Node, theirs from /usr/bin/time);
 * prints figures and ratios, judges nothing.
 *
 *     node bench/text_search.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync, spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRequire } from 'node:module'

const short = process.argv.includes('--short')
const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const web = join(root, 'web')
const tmp = mkdtempSync(join(tmpdir(), 'vellumo-bench-'))
const entry = join(web, 'node_modules', '.vellumo-bench-text-search.mjs')
const mb = (n) => (n / 1048576).toFixed(1)

function ours(...args) {
  const out = execFileSync(process.execPath, [entry, ...args], { encoding: 'utf8', maxBuffer: 1 << 26 })
  return JSON.parse(out.trim().split('\n').pop())
}

/** A peer command's wall time and peak resident size (GNU time's %M, the largest process). */
function theirs(program, args) {
  const start = performance.now()
  const r = spawnSync('/usr/bin/time', ['-f', 'peak-rss %M', program, ...args], { cwd: tmp, encoding: 'utf8', maxBuffer: 1 << 26 })
  const ms = performance.now() - start
  const m = /peak-rss (\d+)/.exec(r.stderr ?? '')
  if (!m) throw new Error(`${program} failed: ${r.stderr}`)
  return { ms, maxRssKb: Number(m[1]), out: r.stdout }
}

function line(what, a, b) {
  console.log(
    `${what}: ours ${a.ms.toFixed(0)} ms, ${mb(a.maxRssKb * 1024)} MB peak (${a.note}); peer ${b.ms.toFixed(0)} ms, ${mb(b.maxRssKb * 1024)} MB peak; ` +
      `time ratio ${(a.ms / b.ms).toFixed(1)}x, memory ratio ${(a.maxRssKb / b.maxRssKb).toFixed(1)}x`,
  )
}

// The five kinds' expressions as PCRE (the same text as patterns.ts).
const KINDS = [
  '[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}',
  '(?<![\\d\\w])(?:(?:\\+?1[ .-]?)?\\(?\\d{3}\\)?[ .-]?\\d{3}[ .-]\\d{4}|\\+\\d{1,3}(?:[ .-]?\\(?\\d{1,4}\\)?){2,5})(?![\\d\\w])',
  '(?<![\\d\\w])(?!000|666|9\\d\\d)\\d{3}[- ](?!00)\\d{2}[- ](?!0000)\\d{4}(?![\\d\\w])',
  '(?<![\\d\\w])\\d(?:[ -]?\\d){12,18}(?![\\d\\w])',
  '\\b[A-Z]{2}\\d{2}(?: ?[A-Z0-9]{1,4}){3,8}\\b',
]

try {
  const { build } = await import(createRequire(join(web, 'package.json')).resolve('vite'))
  await build({
    root: web,
    configFile: false,
    logLevel: 'warn',
    build: {
      ssr: join(root, 'bench', 'text_search_entry.ts'),
      outDir: join(tmp, 'dist'),
      emptyOutDir: true,
      target: 'node22',
      rollupOptions: { external: [/^@napi-rs/], output: { entryFileNames: 'entry.mjs' } },
    },
    ssr: { noExternal: [] },
    resolve: { alias: [{ find: /^pdfjs-dist$/, replacement: 'pdfjs-dist/legacy/build/pdf.mjs' }] },
  })
  execFileSync('cp', [join(tmp, 'dist', 'entry.mjs'), entry])

  const pages = short ? 20 : 1000
  const burnt = short ? 5 : 100
  const input = join(tmp, 'text.pdf')
  const lines = [
    '(Secret report number ) show n 5 string cvs show',
    '(Write to jane.example@example.com or call \\(555\\) 123-4567 today.) show',
    '(Her number is 123-45-6789 and her card 4111 1111 1111 1111.) show',
    '(Pay to GB82 WEST 1234 5698 7654 32 before the end of the month.) show',
    '(Order 2024-001234 was sent on 2024-05-06 with the quarterly figures.) show',
  ]
  const body = Array.from({ length: 8 }, (_, k) => lines.map((l, i) => `72 ${740 - (k * 5 + i) * 16} moveto ${l}`).join(' ')).join(' ')
  writeFileSync(join(tmp, 't.ps'), `%!PS\n/Helvetica findfont 11 scalefont setfont\n1 1 ${pages} { /n exch def ${body} showpage } for\n`)
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${input}`, join(tmp, 't.ps')])

  line(`searchPDF on ${pages} pages (vs pdfgrep -c -i)`, ours('search', input), theirs('pdfgrep', ['-c', '-i', 'secret', input]))
  writeFileSync(join(tmp, 'kinds.sh'), `pdftotext "$1" - | grep -P -o '${KINDS.join('|')}' | wc -l\n`)
  line(
    `findRedactionTargets, five kinds, on ${pages} pages (vs pdftotext | grep -P)`,
    ours('targets', input),
    theirs('bash', [join(tmp, 'kinds.sh'), input]),
  )
  line(
    `applying marks on ${burnt} pages (vs pdftoppm -r 300 -jpeg)`,
    ours('apply', input, String(burnt)),
    theirs('pdftoppm', ['-r', '300', '-jpeg', '-f', '1', '-l', String(burnt), input, join(tmp, 'p')]),
  )
} finally {
  rmSync(entry, { force: true })
  rmSync(tmp, { recursive: true, force: true })
}
