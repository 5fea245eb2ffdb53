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
import { execFileSync } from 'node:child_process'
import { rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { buildEntry, peer, ratioLine as line, runEntry, short, tempFolder } from './webEntry.mjs'

const tmp = tempFolder()
const built = await buildEntry('text_search', { external: [/^@napi-rs/], legacyPdfjs: true })
const ours = (...args) => runEntry(built.entry, args)
const theirs = (program, args) => peer(program, args, { cwd: tmp })

// The five kinds' expressions as PCRE (the same text as patterns.ts).
const KINDS = [
  '[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}',
  '(?<![\\d\\w])(?:(?:\\+?1[ .-]?)?\\(?\\d{3}\\)?[ .-]?\\d{3}[ .-]\\d{4}|\\+\\d{1,3}(?:[ .-]?\\(?\\d{1,4}\\)?){2,5})(?![\\d\\w])',
  '(?<![\\d\\w])(?!000|666|9\\d\\d)\\d{3}[- ](?!00)\\d{2}[- ](?!0000)\\d{4}(?![\\d\\w])',
  '(?<![\\d\\w])\\d(?:[ -]?\\d){12,18}(?![\\d\\w])',
  '\\b[A-Z]{2}\\d{2}(?: ?[A-Z0-9]{1,4}){3,8}\\b',
]

try {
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
  built.remove()
  rmSync(tmp, { recursive: true, force: true })
}
