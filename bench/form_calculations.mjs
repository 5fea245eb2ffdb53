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
import { rmSync } from 'node:fs'
import { join } from 'node:path'
import { buildEntry, median, runEntry, short, tempFolder } from './webEntry.mjs'

const tmp = tempFolder()
const runs = short ? 1 : 5
const built = await buildEntry('form_calculations', { external: [/^pdfjs-dist/, /^pdf-lib/] })

try {
  const form = join(tmp, 'form.pdf')
  const f = runEntry(built.entry, [form, String(runs)])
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
  built.remove()
}
