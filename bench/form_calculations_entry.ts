/**
 * The part of the form-calculation benchmark that runs in Node: makes a form
 * of 2,000 text fields on 10 pages, 500 of them a chain (each the one before
 * plus 1) and 100 sums, reads its fields with pdf.js as the viewer does, and
 * times the recalculation after a change of the chain's first field. Built
 * for Node by form_calculations.mjs; run as `node entry.mjs OUT.pdf RUNS`.
 */
import { writeFileSync } from 'node:fs'
import { PDFDocument, PDFName, PDFString } from 'pdf-lib'
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs'
import type { FormFieldRecord } from '../web/src/document/records'
import { readPageFields } from '../web/src/viewer/forms/readFields'
import { runCalculations } from '../web/src/viewer/forms/calculations'

const [out, runsText] = process.argv.slice(2)
const runs = Number(runsText) || 1
const PAGES = 10
const PER_PAGE = 200
const CHAIN = 500
const SUMS = 100

const doc = await PDFDocument.create()
const form = doc.getForm()
let n = 0
for (let p = 0; p < PAGES; p++) {
  const page = doc.addPage([612, 792])
  for (let i = 0; i < PER_PAGE; i++, n++) {
    const name = n < CHAIN ? `c${n}` : `f${n}`
    const field = form.createTextField(name)
    field.addToPage(page, { x: 20 + (i % 10) * 58, y: 20 + Math.floor(i / 10) * 37, width: 54, height: 14 })
    let script: string | null = null
    if (n > 0 && n < CHAIN) script = `event.value = this.getField("c${n - 1}").value + 1;`
    else if (n >= CHAIN && n < CHAIN + SUMS)
      script = `AFSimple_Calculate("SUM", new Array ("c${n - CHAIN}", "f${n + SUMS}"));`
    if (script)
      field.acroField.dict.set(
        PDFName.of('AA'),
        doc.context.obj({ C: { S: 'JavaScript', JS: PDFString.of(script) } }),
      )
  }
}
writeFileSync(out, await doc.save({ updateFieldAppearances: false }))

const pdf = await getDocument({ data: await doc.save({ updateFieldAppearances: false }), verbosity: 0 }).promise
const readStart = performance.now()
const fields: FormFieldRecord[] = []
for (let p = 0; p < PAGES; p++) {
  const page = await pdf.getPage(p + 1)
  const viewport = page.getViewport({ scale: 1 })
  fields.push(...readPageFields(await page.getAnnotations(), viewport, 1, p))
}
const read = performance.now() - readStart

const times: number[] = []
let changed = 0
for (let r = 0; r < runs; r++) {
  const values: Record<string, unknown> = Object.fromEntries(fields.map((f) => [f.id, '']))
  values[fields.find((f) => f.name === 'c0')!.id] = String(r + 1)
  changed = 0
  const start = performance.now()
  runCalculations({
    fields,
    value: (id) => values[id],
    set: (f, text) => {
      values[f.id] = text
      changed++
    },
    changedName: 'c0',
  })
  times.push(performance.now() - start)
}
const median = [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)]
console.log(JSON.stringify({ fields: fields.length, calculated: fields.filter((f) => f.calculationScript).length, changed, read, recalc: median }))
