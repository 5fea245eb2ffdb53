/**
 * Form-calculation figures: a form of 2,000 text fields with a 500-field
 * chain (each field the one before plus 1) and 100 sums; reading its fields
 * with pdf.js as the viewer does, and recalculating after a change of the
 * chain's first field (every field of the chain and the sums that read it,
 * in dependency order), against `pdftk dump_data_fields` of the same form in
 * the same run. Prints figures; judges nothing.
 *
 *     node bench/form_calculations.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRequire } from 'node:module'

const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const web = join(root, 'web')
const tmp = mkdtempSync(join(tmpdir(), 'vellumo-bench-'))
const entry = join(web, 'node_modules', '.vellumo-form-calc-bench-entry.mjs')
const short = process.argv.includes('--short')
const runs = short ? 1 : 5
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]

try {
  const { build } = await import(createRequire(join(web, 'package.json')).resolve('vite'))
  await build({
    root: web,
    configFile: false,
    logLevel: 'warn',
    build: {
      ssr: join(root, 'bench', 'form_calculations_entry.ts'),
      outDir: join(tmp, 'dist'),
      emptyOutDir: true,
      target: 'node22',
      rollupOptions: { external: [/^pdfjs-dist/, /^pdf-lib/], output: { entryFileNames: 'entry.mjs' } },
    },
    ssr: { noExternal: [] },
  })
  execFileSync('cp', [join(tmp, 'dist', 'entry.mjs'), entry])
  const form = join(tmp, 'form.pdf')
  const f = JSON.parse(execFileSync(process.execPath, [entry, form, String(runs)], { encoding: 'utf8', maxBuffer: 1 << 26 }).trim().split('\n').pop())
  const pdftk = []
  for (let i = 0; i < runs; i++) {
    const start = performance.now()
    execFileSync('pdftk', [form, 'dump_data_fields', 'output', join(tmp, 'fields.txt')])
    pdftk.push(performance.now() - start)
  }
  const p = median(pdftk)
  console.log(`form: ${f.fields} fields, ${f.calculated} calculated; a change of the chain's start set ${f.changed} values`)
  console.log(`reading the fields (pdf.js): ${f.read.toFixed(1)} ms; ratio to pdftk dump_data_fields ${(f.read / p).toFixed(2)}x`)
  console.log(`recalculation after the change: ${f.recalc.toFixed(1)} ms; ratio to pdftk dump_data_fields ${(f.recalc / p).toFixed(3)}x`)
  console.log(`pdftk dump_data_fields: ${p.toFixed(1)} ms`)
} finally {
  rmSync(tmp, { recursive: true, force: true })
  rmSync(entry, { force: true })
}
