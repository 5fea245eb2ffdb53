/**
 * Document tools figures, each beside a peer tool in the same run:
 * - Bates numbers on 1,000 pages against `qpdf --overlay` of a one-page label
 *   PDF onto the same file;
 * - checking the signature of a 100 MB signed file against `pdfsig -no-ocsp`;
 * - signing that 100 MB file against `pdfsig -add-signature` (NSS database made
 *   for the run).
 * Each side is a whole process from reading its input to writing its output,
 * timed by /usr/bin/time (wall time and peak resident size), ours being the
 * program's own code in Node (not in the program's web view); the sides
 * alternate, medians of five runs, with the load. The signature check runs
 * twice over: with the digest of the signed ranges made in the script, and
 * made by the back end's command (vellumo-invoke from VELLUMO_BUILD_DIR, or
 * build/; left out when it is not built). The large file is one page with an
 * attachment of random bytes (qpdf). Prints figures and ratios, judges nothing.
 *
 *     node bench/document_tools.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync } from 'node:child_process'
import { existsSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { alternate, buildEntry, fairLine as line, mb, peer, root, runWhole, short, tempFolder } from './webEntry.mjs'

const tmp = tempFolder()
const built = await buildEntry('document_tools', { legacyPdfjs: true })
const invoke = join(process.env.VELLUMO_BUILD_DIR ?? join(root, 'build'), 'vellumo-invoke')
process.env.VELLUMO_INVOKE = invoke
const ours = (...args) => () => runWhole(built.entry, args)
const theirs = (program, args) => () => peer(program, args, { cwd: tmp })

try {
  // 1. Bates on 1,000 pages (100 with --short).
  const pages = short ? 100 : 1000
  const input = join(tmp, 'pages.pdf')
  writeFileSync(join(tmp, 'p.ps'), `%!PS\n/Helvetica findfont 14 scalefont setfont\n1 1 ${pages} { 72 700 moveto (Page ) show 5 string cvs show showpage } for\n`)
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${input}`, join(tmp, 'p.ps')])
  writeFileSync(join(tmp, 'l.ps'), '%!PS\n/Helvetica findfont 10 scalefont setfont\n520 20 moveto (ACME-000001) show showpage\n')
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', `-sOutputFile=${join(tmp, 'label.pdf')}`, join(tmp, 'l.ps')])
  const [bates, overlay] = alternate(
    ours('bates', input, join(tmp, 'bates.pdf')),
    theirs('qpdf', [input, '--overlay', join(tmp, 'label.pdf'), '--repeat=1', '--', join(tmp, 'overlay.pdf')]),
  )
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

  const [signed, pdfsigSign] = alternate(
    ours('sign', join(tmp, 'big.pdf'), join(tmp, 'signed.pdf'), join(tmp, 'b.p12'), 'pw'),
    theirs('pdfsig', ['-nssdir', `sql:${tmp}`, '-add-signature', '-nick', 'bench', join(tmp, 'big.pdf'), join(tmp, 'nss-signed.pdf')]),
  )
  line(`signing ${size} MB (vs pdfsig -add-signature)`, signed, pdfsigSign)

  const native = existsSync(invoke)
  const checking = [
    ours('check', join(tmp, 'signed.pdf')),
    theirs('pdfsig', ['-nssdir', `sql:${tmp}`, '-no-ocsp', join(tmp, 'signed.pdf')]),
    ...(native ? [ours('check-native', join(tmp, 'signed.pdf'))] : []),
  ]
  const [check, pdfsigCheck, checkNative] = alternate(...checking)
  line(`checking ${size} MB signed, digest in the script (vs pdfsig -no-ocsp)`, check, pdfsigCheck)
  if (checkNative) line(`checking ${size} MB signed, digest by the back end (vs pdfsig -no-ocsp)`, checkNative, pdfsigCheck)
  else console.log(`checking with the back end's digest left out: ${invoke} is not built`)
} finally {
  built.remove()
  rmSync(tmp, { recursive: true, force: true })
}
