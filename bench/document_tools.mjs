/**
 * Document tools figures, each beside a peer tool in the same run:
 * - Bates numbers on 1,000 pages against `qpdf --overlay` of a one-page label
 *   PDF onto the same file;
 * - checking the signature of a 100 MB signed file against `pdfsig -no-ocsp`;
 * - signing that 100 MB file against `pdfsig -add-signature` (NSS database made
 *   for the run).
 * Wall time and peak resident size (ours in Node, theirs from /usr/bin/time);
 * the large file is one page with an attachment of random bytes (qpdf).
 * prints figures and ratios, judges nothing.
 *
 *     node bench/document_tools.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync, spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRequire } from 'node:module'

const short = process.argv.includes('--short')
const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const web = join(root, 'web')
const tmp = mkdtempSync(join(tmpdir(), 'vellumo-bench-'))
const entry = join(web, 'node_modules', '.vellumo-bench-tools.mjs')
const mb = (n) => (n / 1048576).toFixed(1)

function ours(...args) {
  const out = execFileSync(process.execPath, [entry, ...args], { encoding: 'utf8', maxBuffer: 1 << 26 })
  return JSON.parse(out.trim().split('\n').pop())
}

/** A peer program's wall time and peak resident size (GNU time's %M). */
function theirs(program, args) {
  const start = performance.now()
  const r = spawnSync('/usr/bin/time', ['-f', 'peak-rss %M', program, ...args], { cwd: tmp, encoding: 'utf8' })
  const ms = performance.now() - start
  const m = /peak-rss (\d+)/.exec(r.stderr ?? '')
  if (!m) throw new Error(`${program} failed: ${r.stderr}`)
  return { ms, maxRssKb: Number(m[1]) }
}

function line(what, a, b) {
  console.log(
    `${what}: ours ${a.ms.toFixed(0)} ms, ${mb(a.maxRssKb * 1024)} MB peak; peer ${b.ms.toFixed(0)} ms, ${mb(b.maxRssKb * 1024)} MB peak; ` +
      `time ratio ${(a.ms / b.ms).toFixed(1)}x, memory ratio ${(a.maxRssKb / b.maxRssKb).toFixed(1)}x`,
  )
}

try {
  const { build } = await import(createRequire(join(web, 'package.json')).resolve('vite'))
  await build({
    root: web,
    configFile: false,
    logLevel: 'warn',
    build: {
      ssr: join(root, 'bench', 'document_tools_entry.ts'),
      outDir: join(tmp, 'dist'),
      emptyOutDir: true,
      target: 'node22',
      rollupOptions: { output: { entryFileNames: 'entry.mjs' } },
    },
    ssr: { noExternal: [] },
    resolve: { alias: [{ find: /^pdfjs-dist$/, replacement: 'pdfjs-dist/legacy/build/pdf.mjs' }] },
  })
  execFileSync('cp', [join(tmp, 'dist', 'entry.mjs'), entry])

  // 1. Bates on 1,000 pages (100 with --short).
  const pages = short ? 100 : 1000
  const input = join(tmp, 'pages.pdf')
  writeFileSync(join(tmp, 'p.ps'), `%!PS\n/Helvetica findfont 14 scalefont setfont\n1 1 ${pages} { 72 700 moveto (Page ) show 5 string cvs show showpage } for\n`)
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${input}`, join(tmp, 'p.ps')])
  writeFileSync(join(tmp, 'l.ps'), '%!PS\n/Helvetica findfont 10 scalefont setfont\n520 20 moveto (ACME-000001) show showpage\n')
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${join(tmp, 'label.pdf')}`, join(tmp, 'l.ps')])
  const bates = ours('bates', input, join(tmp, 'bates.pdf'))
  const overlay = theirs('qpdf', [input, '--overlay', join(tmp, 'label.pdf'), '--repeat=1', '--', join(tmp, 'overlay.pdf')])
  line(`Bates on ${pages} pages (vs qpdf --overlay)`, bates, overlay)

  // 2. A 100 MB file (10 MB with --short).
  const size = short ? 10 : 100
  writeFileSync(join(tmp, 'noise.bin'), execFileSync('head', ['-c', String(size * 1048576), '/dev/urandom'], { maxBuffer: 1 << 28 }))
  execFileSync('qpdf', [join(tmp, 'label.pdf'), '--add-attachment', join(tmp, 'noise.bin'), '--', join(tmp, 'big.pdf')])
  console.log(`large file: ${mb(statSync(join(tmp, 'big.pdf')).size)} MB`)

  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'k.pem', '-out', 'c.pem', '-subj', '/CN=Bench', '-days', '2'], { cwd: tmp, stdio: 'ignore' })
  execFileSync('openssl', ['pkcs12', '-export', '-inkey', 'k.pem', '-in', 'c.pem', '-name', 'bench', '-out', 'b.p12', '-passout', 'pass:pw'], { cwd: tmp })
  execFileSync('certutil', ['-N', '-d', `sql:${tmp}`, '--empty-password'])
  execFileSync('pk12util', ['-i', 'b.p12', '-d', `sql:${tmp}`, '-W', 'pw'], { cwd: tmp, stdio: 'ignore' })

  const signed = ours('sign', join(tmp, 'big.pdf'), join(tmp, 'signed.pdf'), join(tmp, 'b.p12'), 'pw')
  const pdfsigSign = theirs('pdfsig', ['-nssdir', `sql:${tmp}`, '-add-signature', '-nick', 'bench', join(tmp, 'big.pdf'), join(tmp, 'nss-signed.pdf')])
  line(`signing ${size} MB (vs pdfsig -add-signature)`, signed, pdfsigSign)

  const check = ours('check', join(tmp, 'signed.pdf'))
  const pdfsigCheck = theirs('pdfsig', ['-nssdir', `sql:${tmp}`, '-no-ocsp', join(tmp, 'signed.pdf')])
  line(`checking ${size} MB signed (vs pdfsig -no-ocsp) [${check.note}]`, check, pdfsigCheck)
} finally {
  rmSync(entry, { force: true })
  rmSync(tmp, { recursive: true, force: true })
}
